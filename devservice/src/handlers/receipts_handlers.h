// Receipts: the collection recorded once with its numbered receipts, the listing and one receipt with
// its PDF, the cancellation, an apartment's debt by kind, the series' next numbers and the fund types.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// receipts.cpp
Reply apartment_debt_breakdown(Service&, const Request&);
Reply receipts_next_number(Service&, const Request&);
Reply issue_receipts(Service&, const Request&);
Reply list_receipts(Service&, const Request&);
Reply show_receipt(Service&, const Request&);
void receipt_pdf(Service&, const Request&, Response&);
Reply cancel_receipt(Service&, const Request&);
Reply list_fund_types(Service&, const Request&);

}  // namespace dv::handlers
