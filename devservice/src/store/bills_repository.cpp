/*
 * Keeps a month's bills, their expense lines, apartment payments and their allocations to bills,
 * the link between a generated month and its provider invoices, and the apartment account sheet
 * with the balance cached on each apartment. Every bill read goes through kBillColumns, which
 * binds today's date as parameter 1 and works out the shown status in SQL, so the read queries
 * number their own parameters from 2. A payment stays free until allocate splits it over a bill's
 * kinds and adds the same amounts to that bill's paid columns. Ledger writes in add_payment,
 * ledger_charge and remove move apartments.balance_bani in the same call, while drop_hand_made
 * leaves it for balances_from_sheets to rebuild.
 */
#include "store/bills_repository.h"

#include <nlohmann/json.hpp>

namespace dv::store {

namespace {

// The bill's status follows from its money and dates: carried into a later list, paid, past its due
// date with a rest, partly paid, or just generated.
const char* const kBillColumns =
    "b.id, b.tenant_id, b.apartment_id, b.period_year, b.period_month, b.apartment_number, b.building_name, "
    "b.staircase_name, b.apartment_type, b.issue_date, b.due_date, "
    "CASE WHEN b.superseded_by IS NOT NULL THEN 'carried_forward' "
    " WHEN b.paid_maintenance_bani + b.paid_arrears_bani + b.paid_penalties_bani + b.paid_rolling_bani + "
    "  b.paid_repair_bani >= b.expenses_bani + b.repair_bani + b.rolling_bani + b.arrears_bani + "
    "  b.funds_forward_bani + b.penalties_forward_bani + b.penalties_bani THEN 'paid' "
    " WHEN b.due_date < ?1 THEN 'overdue' "
    " WHEN b.paid_maintenance_bani + b.paid_arrears_bani + b.paid_penalties_bani + b.paid_rolling_bani + "
    "  b.paid_repair_bani > 0 THEN 'partially_paid' ELSE 'generated' END AS shown_status, "
    "b.expenses_bani, b.penalizable_bani, b.repair_bani, b.rolling_bani, b.arrears_bani, b.funds_forward_bani, "
    "b.penalties_forward_bani, b.penalties_bani, b.paid_maintenance_bani, b.paid_arrears_bani, "
    "b.paid_penalties_bani, b.paid_rolling_bani, b.paid_repair_bani, b.superseded_by, s.period_year, "
    "s.period_month, b.created_at FROM bills b LEFT JOIN bills s ON s.id = b.superseded_by ";

// Column positions follow kBillColumns exactly. Position 11 is the computed shown_status, not the
// stored status column, and positions 26 and 27 come from the left-joined superseding bill, so
// they are empty when superseded_by is.
BillRow read_bill(const Statement& st) {
  BillRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.apartment_id = st.integer(2);
  r.year = st.integer(3);
  r.month = st.integer(4);
  r.apartment_number = st.text(5);
  r.building_name = st.opt_text(6);
  r.staircase_name = st.opt_text(7);
  r.apartment_type = st.text(8);
  r.issue_date = st.text(9);
  r.due_date = st.text(10);
  r.status = st.text(11);
  r.money.expenses = st.integer(12);
  r.penalizable_bani = st.integer(13);
  r.money.repair = st.integer(14);
  r.money.rolling = st.integer(15);
  r.money.brought.maintenance_arrears = st.integer(16);
  r.money.brought.funds = st.integer(17);
  r.money.brought.penalties = st.integer(18);
  r.money.penalties = st.integer(19);
  // Paid amounts, in order: maintenance, arrears, penalties, rolling, repair, as selected in
  // kBillColumns.
  r.paid = {st.integer(20), st.integer(21), st.integer(22), st.integer(23), st.integer(24)};
  r.superseded_by = st.opt_integer(25);
  r.superseded_year = st.opt_integer(26);
  r.superseded_month = st.opt_integer(27);
  r.created_at = st.integer(28);
  return r;
}

std::vector<BillRow> read_all(Statement& st) {
  std::vector<BillRow> out;
  while (st.step()) out.push_back(read_bill(st));
  return out;
}

}  // namespace

// The paid columns, superseded_by and status are left to their defaults: zero, NULL and
// 'generated'. The table's unique key allows one bill per apartment and month, so a second insert
// for the same pair violates it. Returns the new bill's id.
std::int64_t BillsRepository::create(const BillRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO bills (tenant_id, apartment_id, period_year, period_month, apartment_number, building_name, "
      "staircase_name, apartment_type, issue_date, due_date, expenses_bani, penalizable_bani, repair_bani, "
      "rolling_bani, arrears_bani, funds_forward_bani, penalties_forward_bani, penalties_bani, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.apartment_id).bind(3, r.year).bind(4, r.month).bind(5, r.apartment_number);
  st.bind(6, r.building_name).bind(7, r.staircase_name).bind(8, r.apartment_type).bind(9, r.issue_date);
  st.bind(10, r.due_date).bind(11, r.money.expenses).bind(12, r.penalizable_bani).bind(13, r.money.repair);
  st.bind(14, r.money.rolling).bind(15, r.money.brought.maintenance_arrears).bind(16, r.money.brought.funds);
  st.bind(17, r.money.brought.penalties).bind(18, r.money.penalties).bind(19, r.created_at);
  st.run();
  return m_db.last_insert_id();
}

void BillsRepository::add_line(const BillLineRow& l) {
  auto st = m_db.prepare(
      "INSERT INTO bill_line_items (bill_id, category_id, category_name, amount_bani, distribution_method, quantity, "
      "unit, fund, penalizable, total_invoice_bani, invoice_number, provider_name, document_path, sort_order) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, l.bill_id).bind(2, l.category_id).bind(3, l.category_name).bind(4, l.amount_bani);
  st.bind(5, l.distribution_method);
  // When there is no quantity, parameter 6 is left unbound, and SQLite reads an unbound parameter
  // as NULL.
  if (l.quantity) st.bind(6, *l.quantity);
  st.bind(7, l.unit).bind(8, l.fund).bind(9, l.penalizable).bind(10, l.total_invoice_bani).bind(11, l.invoice_number);
  st.bind(12, l.provider_name).bind(13, l.document_path).bind(14, l.sort_order);
  st.run();
}

// Counts every bill of the month, carried-forward ones included.
std::int64_t BillsRepository::count_period(std::int64_t tenant_id, std::int64_t year, std::int64_t month) {
  auto st = m_db.prepare("SELECT COUNT(*) FROM bills WHERE tenant_id = ? AND period_year = ? AND period_month = ?");
  st.bind(1, tenant_id).bind(2, year).bind(3, month);
  st.step();
  return st.integer(0);
}

// Every filter from ?3 to ?7 is skipped when its value is NULL. ?7 keeps only the apartments where
// that user is a resident whose status is anything but rejected. total receives the count of all
// matching bills before LIMIT and OFFSET, so a limit of 20 with an offset of 40 returns the third
// page while total still gives the full count.
std::vector<BillRow> BillsRepository::list(const BillQuery& q, std::int64_t& total) {
  std::string where = "WHERE b.tenant_id = ?2 AND (?3 IS NULL OR b.period_year = ?3) AND (?4 IS NULL OR "
                      "b.period_month = ?4) AND (?5 IS NULL OR b.apartment_id = ?5) AND (?7 IS NULL OR b.apartment_id IN "
                      "(SELECT apartment_id FROM residents WHERE user_id = ?7 AND status <> 'rejected')) ";
  // Cuts the CASE expression out of kBillColumns, from "CASE" up to " AS shown_status", so a
  // status filter matches exactly the status that is shown. Edits to kBillColumns must keep both
  // markers.
  const std::string status_expr =
      std::string(kBillColumns).substr(std::string(kBillColumns).find("CASE"),
                                   std::string(kBillColumns).find(" AS shown_status") - std::string(kBillColumns).find("CASE"));
  where += "AND (?6 IS NULL OR (" + status_expr + ") = ?6) ";
  auto bind = [&](Statement& st) {
    st.bind(1, q.today).bind(2, q.tenant_id).bind(3, q.year).bind(4, q.month).bind(5, q.apartment_id);
    st.bind(6, q.status).bind(7, q.resident_user_id);
  };
  {
    // The count query has no join to the superseding bill, which works because the status
    // expression reads only b and ?1.
    auto st = m_db.prepare("SELECT COUNT(*) FROM bills b " + where);
    bind(st);
    st.step();
    total = st.integer(0);
  }
  // Newest month first, then apartment id within a month.
  auto st = m_db.prepare(std::string("SELECT ") + kBillColumns + where +
                         "ORDER BY b.period_year DESC, b.period_month DESC, b.apartment_id LIMIT ?8 OFFSET ?9");
  bind(st);
  st.bind(8, q.limit).bind(9, q.offset);
  return read_all(st);
}

// The tenant check means a bill id belonging to another tenant gives nullopt, the same as an id
// that does not exist.
std::optional<BillRow> BillsRepository::find(std::int64_t tenant_id, std::int64_t id, const std::string& today) {
  auto st = m_db.prepare(std::string("SELECT ") + kBillColumns + "WHERE b.tenant_id = ?2 AND b.id = ?3");
  st.bind(1, today).bind(2, tenant_id).bind(3, id);
  if (!st.step()) return std::nullopt;
  return read_bill(st);
}

std::vector<BillLineRow> BillsRepository::lines(std::int64_t bill_id) {
  auto st = m_db.prepare(
      "SELECT id, bill_id, category_id, category_name, amount_bani, distribution_method, quantity, unit, fund, "
      "penalizable, total_invoice_bani, invoice_number, provider_name, document_path, sort_order "
      "FROM bill_line_items WHERE bill_id = ? ORDER BY sort_order, id");
  st.bind(1, bill_id);
  std::vector<BillLineRow> out;
  while (st.step()) {
    BillLineRow l;
    l.id = st.integer(0);
    l.bill_id = st.integer(1);
    l.category_id = st.opt_integer(2);
    l.category_name = st.text(3);
    l.amount_bani = st.integer(4);
    // A NULL distribution method or fund is read back as an empty string, while the other nullable
    // text columns stay optional.
    l.distribution_method = st.opt_text(5).value_or("");
    l.quantity = st.opt_real(6);
    l.unit = st.opt_text(7);
    l.fund = st.opt_text(8).value_or("");
    l.penalizable = st.integer(9) != 0;
    l.total_invoice_bani = st.opt_integer(10);
    l.invoice_number = st.opt_text(11);
    l.provider_name = st.opt_text(12);
    l.document_path = st.opt_text(13);
    l.sort_order = st.integer(14);
    out.push_back(std::move(l));
  }
  return out;
}

// Every bill of the month in creation order, including bills already carried forward.
std::vector<BillRow> BillsRepository::period(std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                                             const std::string& today) {
  auto st = m_db.prepare(std::string("SELECT ") + kBillColumns +
                         "WHERE b.tenant_id = ?2 AND b.period_year = ?3 AND b.period_month = ?4 ORDER BY b.id");
  st.bind(1, today).bind(2, tenant_id).bind(3, year).bind(4, month);
  return read_all(st);
}

// Only bills not yet carried into a later one, oldest month first.
std::vector<BillRow> BillsRepository::live(std::int64_t apartment_id, const std::string& today) {
  auto st = m_db.prepare(std::string("SELECT ") + kBillColumns +
                         "WHERE b.apartment_id = ?2 AND b.superseded_by IS NULL ORDER BY b.period_year, b.period_month");
  st.bind(1, today).bind(2, apartment_id);
  return read_all(st);
}

// All of the apartment's bills, carried forward or not, oldest month first.
std::vector<BillRow> BillsRepository::of_apartment(std::int64_t apartment_id, const std::string& today) {
  auto st = m_db.prepare(std::string("SELECT ") + kBillColumns +
                         "WHERE b.apartment_id = ?2 ORDER BY b.period_year, b.period_month");
  st.bind(1, today).bind(2, apartment_id);
  return read_all(st);
}

bool BillsRepository::has_later(std::int64_t tenant_id, std::int64_t year, std::int64_t month) {
  // year * 12 + month puts months in one ordered sequence. For example, December 2024 gives 24300
  // and January 2025 gives 24301, so a January bill counts as later than December.
  auto st = m_db.prepare("SELECT 1 FROM bills WHERE tenant_id = ? AND period_year * 12 + period_month > ? LIMIT 1");
  st.bind(1, tenant_id).bind(2, year * 12 + month);
  return st.step();
}

void BillsRepository::supersede(std::int64_t bill_id, std::int64_t by) {
  auto st = m_db.prepare("UPDATE bills SET superseded_by = ? WHERE id = ?");
  st.bind(1, by).bind(2, bill_id);
  st.run();
}

// Clears the link on every bill that bill_id absorbed, so those bills count as live again. The
// superseded_by reference has no ON DELETE action, so this has to happen before bill_id itself is
// deleted.
void BillsRepository::restore_superseded(std::int64_t bill_id) {
  auto st = m_db.prepare("UPDATE bills SET superseded_by = NULL WHERE superseded_by = ?");
  st.bind(1, bill_id);
  st.run();
}

// The balance is adjusted first because its subtraction reads the ledger rows tagged with the
// bill, and the loop below deletes those rows. For example, a 15000 bani charge row lowers the
// apartment's balance by 15000.
void BillsRepository::remove(std::int64_t bill_id) {
  {
    // The charge leaves the account sheet and the balance with it.
    auto st = m_db.prepare(
        "UPDATE apartments SET balance_bani = balance_bani - COALESCE((SELECT SUM(debit_bani - credit_bani) FROM "
        "apartment_ledger WHERE bill_id = ?1), 0) WHERE id = (SELECT apartment_id FROM bills WHERE id = ?1)");
    st.bind(1, bill_id);
    st.run();
  }
  // Deleting the allocations frees that part of each payment again, because free_payments works
  // out free money from the allocations that remain. Penalties billed in this bill are unlinked
  // rather than deleted, and the bill row goes last.
  for (const char* sql : {"DELETE FROM apartment_ledger WHERE bill_id = ?", "DELETE FROM bill_allocations WHERE bill_id = ?",
                          "DELETE FROM bill_line_items WHERE bill_id = ?", "UPDATE penalties SET billed_in = NULL WHERE billed_in = ?",
                          "DELETE FROM bills WHERE id = ?"}) {
    auto st = m_db.prepare(sql);
    st.bind(1, bill_id);
    st.run();
  }
}

// The payment is recorded three times: as a confirmed cash payment, as a credit row on the account
// sheet tagged with the payment id, and as a lower balance. The balance is debits minus credits,
// so a positive value means money is owed. No allocation is made, so the whole amount starts out
// free.
std::int64_t BillsRepository::add_payment(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t amount_bani,
                                          const std::string& paid_on, const std::string& description, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO apartment_payments (tenant_id, apartment_id, amount_bani, paid_on, description, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, amount_bani).bind(4, paid_on).bind(5, description).bind(6, now);
  st.run();
  const auto id = m_db.last_insert_id();
  auto l = m_db.prepare(
      "INSERT INTO apartment_ledger (tenant_id, apartment_id, entry_date, description, debit_bani, credit_bani, "
      "payment_id) VALUES (?, ?, ?, ?, 0, ?, ?)");
  l.bind(1, tenant_id).bind(2, apartment_id).bind(3, paid_on).bind(4, description).bind(5, amount_bani).bind(6, id);
  l.run();
  auto b = m_db.prepare("UPDATE apartments SET balance_bani = balance_bani - ? WHERE id = ?");
  b.bind(1, amount_bani).bind(2, apartment_id);
  b.run();
  return id;
}

// Free money is the amount minus the sum of every kind in the payment's allocations. Fully
// allocated payments are dropped, and the oldest come first by date and then id.
std::vector<PaymentRow> BillsRepository::free_payments(std::int64_t apartment_id) {
  auto st = m_db.prepare(
      "SELECT p.id, p.apartment_id, p.amount_bani, p.paid_on, p.amount_bani - COALESCE((SELECT SUM(maintenance_bani + "
      "arrears_bani + penalties_bani + rolling_bani + repair_bani) FROM bill_allocations WHERE payment_id = p.id), 0) "
      "FROM apartment_payments p WHERE p.apartment_id = ? AND p.status = 'confirmed' ORDER BY p.paid_on, p.id");
  st.bind(1, apartment_id);
  std::vector<PaymentRow> out;
  while (st.step()) {
    // Fields in select order: id, apartment, amount, paid date, free amount.
    PaymentRow p{st.integer(0), st.integer(1), st.integer(2), st.text(3), st.integer(4)};
    if (p.free_bani > 0) out.push_back(p);
  }
  return out;
}

// Sum of the unallocated part of every confirmed payment of the apartment.
std::int64_t BillsRepository::credit(std::int64_t apartment_id) {
  std::int64_t sum = 0;
  for (const auto& p : free_payments(apartment_id)) sum += p.free_bani;
  return sum;
}

// Total of all confirmed payments, whether allocated or not.
std::int64_t BillsRepository::paid_total(std::int64_t apartment_id) {
  auto st = m_db.prepare("SELECT COALESCE(SUM(amount_bani), 0) FROM apartment_payments WHERE apartment_id = ? AND "
                         "status = 'confirmed'");
  st.bind(1, apartment_id);
  st.step();
  return st.integer(0);
}

// The allocation row and the bill's paid columns get the same five amounts. shown_status reads
// only the paid columns, and free_payments reads only the allocations, so the two must stay in
// step.
void BillsRepository::allocate(std::int64_t payment_id, std::int64_t bill_id, const domain::bills::Kinds& k) {
  auto st = m_db.prepare(
      "INSERT INTO bill_allocations (payment_id, bill_id, maintenance_bani, arrears_bani, penalties_bani, rolling_bani, "
      "repair_bani) VALUES (?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, payment_id).bind(2, bill_id).bind(3, k.maintenance).bind(4, k.arrears).bind(5, k.penalties);
  st.bind(6, k.rolling).bind(7, k.repair);
  st.run();
  auto u = m_db.prepare(
      "UPDATE bills SET paid_maintenance_bani = paid_maintenance_bani + ?, paid_arrears_bani = paid_arrears_bani + ?, "
      "paid_penalties_bani = paid_penalties_bani + ?, paid_rolling_bani = paid_rolling_bani + ?, "
      "paid_repair_bani = paid_repair_bani + ? WHERE id = ?");
  u.bind(1, k.maintenance).bind(2, k.arrears).bind(3, k.penalties).bind(4, k.rolling).bind(5, k.repair).bind(6, bill_id);
  u.run();
}

void BillsRepository::mark_period(std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                                  const std::vector<std::int64_t>& invoice_ids, std::int64_t now) {
  // INSERT OR REPLACE swaps the month's whole row, so the invoice list stored as a JSON array,
  // such as [12,15], is the last one passed.
  auto st = m_db.prepare(
      "INSERT OR REPLACE INTO bill_periods (tenant_id, period_year, period_month, invoice_ids, generated_at) "
      "VALUES (?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, year).bind(3, month).bind(4, nlohmann::json(invoice_ids).dump()).bind(5, now);
  st.run();
  for (auto id : invoice_ids) {
    auto u = m_db.prepare("UPDATE provider_invoices SET in_generated_list = 1 WHERE tenant_id = ? AND id = ?");
    u.bind(1, tenant_id).bind(2, id);
    u.run();
  }
}

// The ids are read before the month's row is deleted. The delete has to run before the flag
// updates, or the NOT EXISTS check would still find this month's own row and keep every flag set.
void BillsRepository::unmark_period(std::int64_t tenant_id, std::int64_t year, std::int64_t month) {
  auto st = m_db.prepare(
      "SELECT invoice_ids FROM bill_periods WHERE tenant_id = ? AND period_year = ? AND period_month = ?");
  st.bind(1, tenant_id).bind(2, year).bind(3, month);
  if (!st.step()) return;
  // Parsing without exceptions turns malformed text into a discarded value that is not an array,
  // so the function returns after the delete without touching any invoice.
  auto ids = nlohmann::json::parse(st.text(0), nullptr, false);
  auto d = m_db.prepare("DELETE FROM bill_periods WHERE tenant_id = ? AND period_year = ? AND period_month = ?");
  d.bind(1, tenant_id).bind(2, year).bind(3, month);
  d.run();
  if (!ids.is_array()) return;
  for (const auto& id : ids) {
    auto u = m_db.prepare(
        "UPDATE provider_invoices SET in_generated_list = 0 WHERE tenant_id = ?1 AND id = ?2 AND NOT EXISTS (SELECT 1 "
        "FROM bill_periods p, json_each(p.invoice_ids) j WHERE p.tenant_id = ?1 AND j.value = ?2)");
    u.bind(1, tenant_id).bind(2, id.get<std::int64_t>());
    u.run();
  }
}

// Deletes ledger rows in the inclusive date range that are not tied to any bill or payment.
// charges picks debit rows; otherwise only credit rows whose description starts with the given
// prefix are removed. balance_bani is not changed here; balances_from_sheets rebuilds it from the
// rows that remain.
void BillsRepository::drop_hand_made(std::int64_t tenant_id, const std::string& from, const std::string& to,
                                     bool charges) {
  auto st = m_db.prepare(
      charges ? "DELETE FROM apartment_ledger WHERE tenant_id = ? AND entry_date BETWEEN ? AND ? AND debit_bani > 0 "
                "AND bill_id IS NULL AND payment_id IS NULL"
              : "DELETE FROM apartment_ledger WHERE tenant_id = ? AND entry_date BETWEEN ? AND ? AND credit_bani > 0 "
                "AND description LIKE 'Chitanța%' AND bill_id IS NULL AND payment_id IS NULL");
  st.bind(1, tenant_id).bind(2, from).bind(3, to);
  st.run();
}

// One pair of apartment id and cached balance for each of the tenant's apartments, ordered by id.
std::vector<std::pair<std::int64_t, std::int64_t>> BillsRepository::balances(std::int64_t tenant_id) {
  auto st = m_db.prepare("SELECT id, balance_bani FROM apartments WHERE tenant_id = ? ORDER BY id");
  st.bind(1, tenant_id);
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  while (st.step()) out.emplace_back(st.integer(0), st.integer(1));
  return out;
}

// Sets each apartment's balance to the sum of its debits minus credits. COALESCE gives 0 to an
// apartment with no ledger rows.
void BillsRepository::balances_from_sheets(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "UPDATE apartments SET balance_bani = (SELECT COALESCE(SUM(l.debit_bani - l.credit_bani), 0) "
      "FROM apartment_ledger l WHERE l.apartment_id = apartments.id) WHERE tenant_id = ?");
  st.bind(1, tenant_id);
  st.run();
}

// Overwrites the cached balance without writing any ledger row, so it can differ from the sheet
// until balances_from_sheets runs.
void BillsRepository::set_balance(std::int64_t apartment_id, std::int64_t bani) {
  auto st = m_db.prepare("UPDATE apartments SET balance_bani = ? WHERE id = ?");
  st.bind(1, bani).bind(2, apartment_id);
  st.run();
}

// The bill_id tag on this debit row is what lets remove find the charge and take it back out of
// the balance.
void BillsRepository::ledger_charge(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t bill_id,
                                    const std::string& date, const std::string& description, std::int64_t bani) {
  auto st = m_db.prepare(
      "INSERT INTO apartment_ledger (tenant_id, apartment_id, entry_date, description, debit_bani, credit_bani, bill_id) "
      "VALUES (?, ?, ?, ?, ?, 0, ?)");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, date).bind(4, description).bind(5, bani).bind(6, bill_id);
  st.run();
  auto b = m_db.prepare("UPDATE apartments SET balance_bani = balance_bani + ? WHERE id = ?");
  b.bind(1, bani).bind(2, apartment_id);
  b.run();
}

}  // namespace dv::store
