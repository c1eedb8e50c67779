/*
 * Stores card payments in online_payments and the bills each one covers in online_payment_bills,
 * and reads them back. create inserts the payment row, then one link row per bill id under the new
 * id. find rebuilds the row with its bill ids in ascending order. pending_on_bill reaches a
 * payment through those link rows. settle moves it out of 'pending' at most once, and
 * link_apartment_payment then records the apartment payment that was booked.
 */
#include "store/online_payments_repository.h"

namespace dv::store {

std::int64_t OnlinePaymentsRepository::create(const CardPaymentRow& row) {
  auto st = m_db.prepare(
      "INSERT INTO online_payments (tenant_id, apartment_id, user_id, amount_bani, status, page_token, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.user_id).bind(4, row.amount_bani);
  st.bind(5, row.status).bind(6, row.page_token).bind(7, row.created_at);
  st.run();
  // Read right after the payment insert: the bill inserts below would change last_insert_id.
  const auto id = m_db.last_insert_id();
  for (auto bill : row.bill_ids) {
    // A link row that breaks a table constraint is skipped instead of failing, and the remaining
    // bills are still linked.
    auto b = m_db.prepare("INSERT OR IGNORE INTO online_payment_bills (payment_id, bill_id) VALUES (?, ?)");
    b.bind(1, id).bind(2, bill);
    b.run();
  }
  return id;
}

std::optional<CardPaymentRow> OnlinePaymentsRepository::find(std::int64_t id) {
  auto st = m_db.prepare(
      "SELECT id, tenant_id, apartment_id, user_id, amount_bani, status, page_token, created_at, settled_at, "
      "apartment_payment_id FROM online_payments WHERE id = ?");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  CardPaymentRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.apartment_id = st.integer(2);
  r.user_id = st.integer(3);
  r.amount_bani = st.integer(4);
  r.status = st.text(5);
  r.page_token = st.text(6);
  r.created_at = st.integer(7);
  // Both stay empty until settle and link_apartment_payment fill them.
  r.settled_at = st.opt_integer(8);
  r.apartment_payment_id = st.opt_integer(9);
  // Bill ids come back sorted, not in the order create received them.
  auto b = m_db.prepare("SELECT bill_id FROM online_payment_bills WHERE payment_id = ? ORDER BY bill_id");
  b.bind(1, id);
  while (b.step()) r.bill_ids.push_back(b.integer(0));
  return r;
}

std::optional<std::int64_t> OnlinePaymentsRepository::pending_on_bill(std::int64_t bill_id, std::int64_t since) {
  auto st = m_db.prepare(
      "SELECT p.id FROM online_payments p JOIN online_payment_bills b ON b.payment_id = p.id "
      "WHERE b.bill_id = ? AND p.status = 'pending' AND p.created_at >= ? ORDER BY p.id DESC LIMIT 1");
  // since is inclusive: with since = 1000, a pending payment created at 1000 still matches. When
  // several match, the highest id wins.
  st.bind(1, bill_id).bind(2, since);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

bool OnlinePaymentsRepository::settle(std::int64_t id, const std::string& status, std::int64_t now) {
  // The status = 'pending' condition makes this a compare-and-set: a second call for the same id
  // matches no row, so changes() is 0 and nothing is overwritten.
  auto st = m_db.prepare("UPDATE online_payments SET status = ?, settled_at = ? WHERE id = ? AND status = 'pending'");
  st.bind(1, status).bind(2, now).bind(3, id);
  st.run();
  // An unknown id also gives false, the same as a payment that is already settled.
  return m_db.changes() == 1;
}

void OnlinePaymentsRepository::link_apartment_payment(std::int64_t id, std::int64_t apartment_payment_id) {
  // No status or previous-value check: a second call replaces the earlier link.
  auto st = m_db.prepare("UPDATE online_payments SET apartment_payment_id = ? WHERE id = ?");
  st.bind(1, apartment_payment_id).bind(2, id);
  st.run();
}

}  // namespace dv::store
