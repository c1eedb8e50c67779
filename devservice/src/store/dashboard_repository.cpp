/*
 * Reads the figures an association's dashboard shows: active units with their balances, the
 * charges of units in debt, monthly sums of the account sheets, what is owed to suppliers and
 * spent per month or category, the bank balance, and a resident's unread announcements and
 * apartments. Each method is one query. Sheet sums join apartment_ledger to apartments so that
 * inactive units drop out. Month keys are "YYYY-MM" strings, cut from entry_date or built from
 * year and month, so the std::map keys sort chronologically.
 */
#include "store/dashboard_repository.h"

namespace dv::store {

std::vector<UnitBalanceRow> DashboardRepository::active_units(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "SELECT id, number, balance_bani, person_count FROM apartments WHERE tenant_id = ? AND is_active = 1 ORDER BY id");
  st.bind(1, tenant_id);
  std::vector<UnitBalanceRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.text(1), st.integer(2), st.integer(3)});
  return rows;
}

std::vector<UnitChargeRow> DashboardRepository::debtor_charges(std::int64_t tenant_id) {
  // Only charges (debit > 0) of active units whose balance is above zero, sorted per apartment
  // oldest first, so each debtor's charges can be walked in date order.
  auto st = m_db.prepare(
      "SELECT l.apartment_id, l.id, l.entry_date, l.description, l.debit_bani FROM apartment_ledger l "
      "JOIN apartments a ON a.id = l.apartment_id "
      "WHERE l.tenant_id = ? AND a.is_active = 1 AND a.balance_bani > 0 AND l.debit_bani > 0 "
      "ORDER BY l.apartment_id, l.entry_date, l.id");
  st.bind(1, tenant_id);
  std::vector<UnitChargeRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.integer(1), st.text(2), st.text(3), st.integer(4)});
  return rows;
}

std::map<std::string, MonthSumsRow> DashboardRepository::month_sums(std::int64_t tenant_id,
                                                                    const std::string& from_date) {
  // The first seven characters of entry_date are the month key. The third sum keeps only credits
  // whose description starts with "Chitanța". Example: a month with debits 1000 and credits 400,
  // 300 of them receipts, gives {1000, 400, 300}. from_date is inclusive.
  auto st = m_db.prepare(
      "SELECT substr(l.entry_date, 1, 7) AS month, SUM(l.debit_bani), SUM(l.credit_bani), "
      "SUM(CASE WHEN l.description LIKE 'Chitanța%' THEN l.credit_bani ELSE 0 END) "
      "FROM apartment_ledger l JOIN apartments a ON a.id = l.apartment_id "
      "WHERE l.tenant_id = ? AND l.entry_date >= ? AND a.is_active = 1 GROUP BY month");
  st.bind(1, tenant_id).bind(2, from_date);
  std::map<std::string, MonthSumsRow> rows;
  while (st.step()) rows[st.text(0)] = {st.integer(1), st.integer(2), st.integer(3)};
  return rows;
}

std::map<std::int64_t, std::map<std::string, std::int64_t>> DashboardRepository::net_movements_after(
    std::int64_t tenant_id, const std::string& after_date) {
  // after_date is exclusive here. Each value is debits less credits of one apartment in one month,
  // so a positive number means more was charged than paid.
  auto st = m_db.prepare(
      "SELECT l.apartment_id, substr(l.entry_date, 1, 7) AS month, SUM(l.debit_bani - l.credit_bani) "
      "FROM apartment_ledger l JOIN apartments a ON a.id = l.apartment_id "
      "WHERE l.tenant_id = ? AND l.entry_date > ? AND a.is_active = 1 GROUP BY l.apartment_id, month");
  st.bind(1, tenant_id).bind(2, after_date);
  std::map<std::int64_t, std::map<std::string, std::int64_t>> rows;
  while (st.step()) rows[st.integer(0)][st.text(1)] = st.integer(2);
  return rows;
}

std::vector<SheetEntryRow> DashboardRepository::sheet(std::int64_t tenant_id, std::int64_t apartment_id) {
  // The whole sheet of one apartment, oldest first by date then id, with no filter on whether the
  // unit is active.
  auto st = m_db.prepare(
      "SELECT id, entry_date, description, debit_bani, credit_bani FROM apartment_ledger "
      "WHERE tenant_id = ? AND apartment_id = ? ORDER BY entry_date, id");
  st.bind(1, tenant_id).bind(2, apartment_id);
  std::vector<SheetEntryRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.text(1), st.text(2), st.integer(3), st.integer(4)});
  return rows;
}

std::int64_t DashboardRepository::supplier_debt(std::int64_t tenant_id) {
  // Remaining amounts of non-cancelled RON invoices. The < filter drops overpaid invoices, so they
  // never reduce the debt. Example: total 1000, paid 400 adds 600.
  auto st = m_db.prepare(
      "SELECT COALESCE(SUM(amount_total_bani - amount_paid_bani), 0) FROM provider_invoices "
      "WHERE tenant_id = ? AND status <> 'cancelled' AND currency = 'RON' AND amount_paid_bani < amount_total_bani");
  st.bind(1, tenant_id);
  st.step();
  return st.integer(0);
}

std::int64_t DashboardRepository::overdue_supplier_invoices(std::int64_t tenant_id, const std::string& today) {
  // Invoices with a NULL or empty due date never count. The text comparison is strict, so an
  // invoice due on `today` is not yet overdue.
  auto st = m_db.prepare(
      "SELECT COUNT(*) FROM provider_invoices WHERE tenant_id = ? AND status <> 'cancelled' "
      "AND amount_paid_bani < amount_total_bani AND due_date IS NOT NULL AND due_date <> '' AND due_date < ?");
  st.bind(1, tenant_id).bind(2, today);
  st.step();
  return st.integer(0);
}

std::map<std::string, std::int64_t> DashboardRepository::expenses_by_month(std::int64_t tenant_id,
                                                                           const std::string& from_month,
                                                                           const std::string& to_month) {
  // printf zero-pads year and month into the key, compared as text with both bounds inclusive;
  // invoices fall in the month of their period, not their issue date.
  auto st = m_db.prepare(
      "SELECT printf('%04d-%02d', year, month) AS m, SUM(amount_total_bani) FROM provider_invoices "
      "WHERE tenant_id = ? AND status <> 'cancelled' AND currency = 'RON' "
      "AND printf('%04d-%02d', year, month) BETWEEN ? AND ? GROUP BY m");
  st.bind(1, tenant_id).bind(2, from_month).bind(3, to_month);
  std::map<std::string, std::int64_t> rows;
  while (st.step()) rows[st.text(0)] = st.integer(1);
  return rows;
}

std::vector<CategoryTotalRow> DashboardRepository::expenses_by_category(std::int64_t tenant_id, int year) {
  // Invoices without a category form one group whose id and name are NULL; ties on the total are
  // ordered by category id.
  auto st = m_db.prepare(
      "SELECT i.expense_category_id, c.name, SUM(i.amount_total_bani) AS total FROM provider_invoices i "
      "LEFT JOIN expense_categories c ON c.id = i.expense_category_id "
      "WHERE i.tenant_id = ? AND i.year = ? AND i.status <> 'cancelled' AND i.currency = 'RON' "
      "GROUP BY i.expense_category_id ORDER BY total DESC, i.expense_category_id");
  st.bind(1, tenant_id).bind(2, year);
  std::vector<CategoryTotalRow> rows;
  while (st.step()) {
    CategoryTotalRow r;
    // A NULL category leaves id and name at their defaults in CategoryTotalRow.
    if (!st.is_null(0)) r.id = st.integer(0);
    if (!st.is_null(1)) r.name = st.text(1);
    r.total_bani = st.integer(2);
    rows.push_back(r);
  }
  return rows;
}

std::optional<std::int64_t> DashboardRepository::bank_balance(std::int64_t tenant_id) {
  // COUNT counts active RON accounts; each adds its opening balance plus the sum of its signed
  // movements. Example: opening 5000 with movements +2000 and −1500 gives 5500.
  auto st = m_db.prepare(
      "SELECT COUNT(*), COALESCE(SUM(b.opening_balance_bani + COALESCE((SELECT SUM(m.amount_bani) FROM "
      "bank_account_movements m WHERE m.bank_account_id = b.id), 0)), 0) FROM bank_accounts b "
      "WHERE b.tenant_id = ? AND b.is_active = 1 AND b.currency = 'RON'");
  st.bind(1, tenant_id);
  st.step();
  // No active RON account gives nullopt, so a caller can tell "no account" apart from a zero
  // balance.
  if (st.integer(0) == 0) return std::nullopt;
  return st.integer(1);
}

std::int64_t DashboardRepository::unread_announcements(std::int64_t tenant_id, std::int64_t user_id) {
  // Counts non-direct messages that the user neither sent nor read, addressed to everyone, to an
  // apartment where the user is a resident whose status is not rejected, or to a list holding such
  // an apartment. A message with no sender counts.
  auto st = m_db.prepare(
      "SELECT COUNT(*) FROM messages m WHERE m.tenant_id = ?1 AND m.type <> 'direct' "
      "AND (m.sender_id IS NULL OR m.sender_id <> ?2) "
      "AND NOT EXISTS (SELECT 1 FROM message_reads r WHERE r.message_id = m.id AND r.user_id = ?2) "
      "AND (m.target_type = 'all' "
      "OR (m.target_type = 'apartment' AND m.target_id IN (SELECT apartment_id FROM residents WHERE user_id = ?2 "
      "AND status <> 'rejected')) "
      "OR (m.target_type = 'apartments' AND EXISTS (SELECT 1 FROM message_apartments ma JOIN residents r2 "
      "ON r2.apartment_id = ma.apartment_id WHERE ma.message_id = m.id AND r2.user_id = ?2 AND r2.status <> 'rejected')))");
  st.bind(1, tenant_id).bind(2, user_id);
  st.step();
  return st.integer(0);
}

std::vector<std::int64_t> DashboardRepository::apartments_of(std::int64_t tenant_id, std::int64_t user_id) {
  // DISTINCT drops repeats when a user has several resident rows for one apartment; the
  // association is checked on the apartment.
  auto st = m_db.prepare(
      "SELECT DISTINCT a.id FROM residents r JOIN apartments a ON a.id = r.apartment_id "
      "WHERE r.user_id = ? AND a.tenant_id = ? AND a.is_active = 1 AND r.status <> 'rejected' ORDER BY a.id");
  st.bind(1, user_id).bind(2, tenant_id);
  std::vector<std::int64_t> ids;
  while (st.step()) ids.push_back(st.integer(0));
  return ids;
}

}  // namespace dv::store
