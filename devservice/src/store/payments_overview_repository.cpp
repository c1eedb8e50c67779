/*
 * Reads the two lists behind an apartment's payments overview. payments first collects confirmed
 * apartment payments in date order, each joined to the issued receipt that made it. It then
 * appends one entry per fund item of issued receipts that are tied to no payment, also in date
 * order. The combined vector is therefore not sorted as a whole. allocations returns how each
 * confirmed payment was split across the parts of the bills it paid.
 */
#include "store/payments_overview_repository.h"

namespace dv::store {

namespace po = domain::payments_overview;

std::vector<po::Payment> PaymentsOverviewRepository::payments(std::int64_t tenant_id, std::int64_t apartment_id) {
  std::vector<po::Payment> out;
  // A payment made by a receipt takes the receipt's number and method; a receipt only ever makes one.
  auto st = m_db.prepare(
      "SELECT p.id, p.paid_on, p.amount_bani, COALESCE(r.payment_method, p.method), r.receipt_number "
      "FROM apartment_payments p LEFT JOIN receipts r ON r.payment_id = p.id AND r.status = 'issued' "
      "WHERE p.tenant_id = ? AND p.apartment_id = ? AND p.status = 'confirmed' ORDER BY p.paid_on, p.id");
  // COALESCE takes the receipt's method when an issued receipt exists and falls back to the
  // payment's own method otherwise. Without a receipt, receipt_number reads as empty.
  st.bind(1, tenant_id).bind(2, apartment_id);
  while (st.step()) {
    po::Payment p;
    p.payment_id = st.integer(0);
    p.date = st.text(1);
    p.amount = st.integer(2);
    p.method = st.text(3);
    p.receipt_number = st.opt_text(4);
    out.push_back(std::move(p));
  }
  // Receipts for the association's own funds settle no list: their items name the fund.
  auto funds = m_db.prepare(
      "SELECT r.receipt_date, i.amount_bani, r.payment_method, r.receipt_number, substr(i.category, 6) "
      "FROM receipts r JOIN receipt_items i ON i.receipt_id = r.id "
      "WHERE r.tenant_id = ? AND r.apartment_id = ? AND r.status = 'issued' AND r.payment_id IS NULL "
      "AND i.category LIKE 'fond\\_%' ESCAPE '\\' AND i.category NOT IN ('fond_rulment', 'fond_reparatii') "
      "ORDER BY r.receipt_date, r.id, i.sort_order");
  // substr(category, 6) drops the five-character 'fond_' prefix, so 'fond_x' gives fund_key 'x'.
  // The ESCAPE clause makes the underscore in the LIKE pattern literal, and the two listed fund
  // categories are left out.
  funds.bind(1, tenant_id).bind(2, apartment_id);
  while (funds.step()) {
    po::Payment p;
    p.date = funds.text(0);
    p.amount = funds.integer(1);
    p.method = funds.text(2);
    p.receipt_number = funds.text(3);
    p.fund_key = funds.text(4);
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<po::Allocation> PaymentsOverviewRepository::allocations(std::int64_t tenant_id,
                                                                     std::int64_t apartment_id) {
  std::vector<po::Allocation> out;
  // Only allocations of confirmed payments are read, matching the payments listed above. They are
  // ordered by allocation id.
  auto st = m_db.prepare(
      "SELECT a.payment_id, a.bill_id, a.maintenance_bani, a.arrears_bani, a.penalties_bani, a.rolling_bani, "
      "a.repair_bani FROM bill_allocations a JOIN apartment_payments p ON p.id = a.payment_id "
      "WHERE p.tenant_id = ? AND p.apartment_id = ? AND p.status = 'confirmed' ORDER BY a.id");
  st.bind(1, tenant_id).bind(2, apartment_id);
  // Braced initialization fills the Allocation members in declaration order, so the column order
  // of the SELECT must follow it.
  while (st.step())
    out.push_back({st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.integer(4), st.integer(5),
                   st.integer(6)});
  return out;
}

}  // namespace dv::store
