// The cash book and the bank books: a date range's cash entries and totals, a cash operation recorded
// by hand (optionally paying a provider invoice), and one bank account's movements with the balance
// after each, recorded by hand too.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// cash_register.cpp
Reply list_cash_register(Service&, const Request&);
Reply cash_register_summary(Service&, const Request&);
Reply add_cash_operation(Service&, const Request&);

// bank_accounts_transactions.cpp
Reply list_bank_transactions(Service&, const Request&);
Reply add_bank_transaction(Service&, const Request&);

}  // namespace dv::handlers
