// The administration's side of readings: what a consumption convention carries beyond its rule (the
// reason, the approving decision, its author, the journal of its changes) and the review's verdict on
// a resident's submitted index.
#pragma once

namespace dv::store {

extern const char* const kReadingReviewMigration;

}  // namespace dv::store
