// The month's bills: generation and deletion, their checks, the register for staff and residents and
// a bill's PDF; the small reads the generation screen needs; penalties.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// bills.cpp
Reply generate_bills(Service&, const Request&);
Reply delete_bills_period(Service&, const Request&);
Reply bills_generation_status(Service&, const Request&);
Reply bills_generation_checks(Service&, const Request&);
Reply list_all_bills(Service&, const Request&);
Reply list_my_bills(Service&, const Request&);
Reply show_bill(Service&, const Request&);
void bill_pdf(Service&, const Request&, Response&);

// billing_month.cpp
Reply readings_progress(Service&, const Request&);
Reply list_accounting_periods(Service&, const Request&);
Reply monthly_info(Service&, const Request&);
Reply list_employees(Service&, const Request&);
Reply list_payroll(Service&, const Request&);
Reply online_payments_available(Service&, const Request&);

// penalties.cpp
Reply list_penalties(Service&, const Request&);
Reply preview_penalties(Service&, const Request&);
Reply preview_penalties_page(Service&, const Request&);
Reply calculate_penalties(Service&, const Request&);
Reply waive_penalties(Service&, const Request&);

}  // namespace dv::handlers
