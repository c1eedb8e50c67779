#include "store/online_payments_migrations.h"

namespace dv::store {

// A card payment keeps the amount fixed when it started: that amount, never one carried by the
// processor's notification, is what its confirmation books. `page_token` is the random part of the
// stand-in card page's address and of what the notification signs. `apartment_payment_id` is the
// apartment payment the confirmation wrote, so the books find it.
const char* const kOnlinePaymentsMigration = R"SQL(
CREATE TABLE online_payments (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  amount_bani INTEGER NOT NULL CHECK (amount_bani > 0),
  status TEXT NOT NULL DEFAULT 'pending',
  page_token TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  settled_at INTEGER,
  apartment_payment_id INTEGER
);
CREATE INDEX online_payments_apartment ON online_payments(apartment_id, status);

CREATE TABLE online_payment_bills (
  payment_id INTEGER NOT NULL REFERENCES online_payments(id) ON DELETE CASCADE,
  bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE,
  PRIMARY KEY (payment_id, bill_id)
);
CREATE INDEX online_payment_bills_bill ON online_payment_bills(bill_id);
)SQL";

}  // namespace dv::store
