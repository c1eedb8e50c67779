// Card payments started from the application (start, the stand-in processor's page and its server
// notification, the status for the payer) and the residents' own paperless-slip choice.
#pragma once

#include <nlohmann/json.hpp>

#include "handlers/handlers.h"
#include "store/database.h"

namespace dv::handlers {

// online_payments.cpp
Reply initiate_online_payment(Service&, const Request&);
Reply show_online_payment(Service&, const Request&);
Reply online_payment_notification(Service&, const Request&);
void online_payment_page(Service&, const Request&, Response&);
// {"payment_id": id} when a card payment still waits for the bank on the bill, else null.
nlohmann::json pending_payment_of_bill(store::Database& db, std::int64_t bill_id, std::int64_t now);

// resident_paperless.cpp
Reply my_paperless(Service&, const Request&);
Reply set_my_paperless(Service&, const Request&);

}  // namespace dv::handlers
