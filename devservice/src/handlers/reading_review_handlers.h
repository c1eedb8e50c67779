// Entry points of the administration's review of submitted readings (reading_review.cpp).
#pragma once

#include "handlers/handlers.h"
#include "http/access.h"
#include "store/readings_submissions_repository.h"

namespace dv::handlers {

Reply reading_review_summary(Service&, const Request&);
Reply reading_review_submissions(Service&, const Request&);
Reply verify_reading_submission(Service&, const Request&);
Reply reject_reading_submission(Service&, const Request&);
Reply bulk_verify_readings(Service&, const Request&);
Reply bulk_reject_readings(Service&, const Request&);
Reply reading_review_missing(Service&, const Request&);
Reply remind_missing_readings(Service&, const Request&);
void reading_submission_photo(Service&, const Request&, Response&);
Reply list_convention_proposals(Service&, const Request&);
Reply approve_convention_proposal(Service&, const Request&);
Reply reject_convention_proposal(Service&, const Request&);
Reply show_reading_window(Service&, const Request&);
Reply update_reading_window(Service&, const Request&);

namespace review {
// With the association's automatic acceptance on, a submission that passes every rule, declares no
// reset, and whose photo reads the written index within the tolerance becomes the meter's reading
// of the month at once, marked as accepted without review. True when it did.
bool accept_if_clean(Service& service, const http::Caller& caller, const store::SubmissionRow& s);
}  // namespace review

}  // namespace dv::handlers
