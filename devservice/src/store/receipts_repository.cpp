/*
 * Persists receipts and their items, writes cash-book and bank-book rows, takes back the apartment
 * payment of a cancelled receipt, and keeps the receipt counter in the tenant's JSON settings.
 * Receipt reads share one column list, joined with apartment and staircase names, and one row
 * reader; items are loaded by a separate query in their stored order. Cancelling is split into
 * steps. mark_cancelled flips the status once, and settled_carried_bill, payment_free and
 * reverse_payment let the caller check and undo the payment's effects. None of these methods opens
 * a transaction, so grouping the steps is up to the caller.
 */
#include "store/receipts_repository.h"

#include <map>

namespace dv::store {

namespace {

// The LEFT JOINs keep receipts whose apartment was removed (apartment_id set NULL); number and
// staircase then read as absent. The list starts at the columns, so callers prepend "SELECT " and
// append a WHERE.
const char* const kReceiptColumns =
    "r.id, r.tenant_id, r.apartment_id, a.number, s.name, r.receipt_number, r.receipt_date, r.payer_name, "
    "r.amount_bani, r.payment_method, r.description, r.type, r.status, r.amount_in_words, r.payment_id, "
    "r.cancelled_at, r.cancelled_reason, r.created_by, r.created_at "
    "FROM receipts r LEFT JOIN apartments a ON a.id = r.apartment_id LEFT JOIN staircases s ON s.id = a.staircase_id";

// Positions follow kReceiptColumns. number_value and cancelled_by are not selected, so a read row
// never carries them.
ReceiptRow read_receipt_row(const Statement& st) {
  ReceiptRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.apartment_id = st.opt_integer(2);
  r.apartment_number = st.opt_text(3);
  r.staircase_name = st.opt_text(4);
  r.receipt_number = st.text(5);
  r.receipt_date = st.text(6);
  r.payer_name = st.text(7);
  r.amount_bani = st.integer(8);
  r.payment_method = st.text(9);
  r.description = st.text(10);
  r.type = st.opt_text(11);
  r.status = st.text(12);
  r.amount_in_words = st.text(13);
  r.payment_id = st.opt_integer(14);
  r.cancelled_at = st.opt_integer(15);
  r.cancelled_reason = st.opt_text(16);
  r.created_by = st.opt_integer(17);
  r.created_at = st.integer(18);
  return r;
}

}  // namespace

std::int64_t ReceiptsRepository::create(const ReceiptRow& row) {
  // The status is always written as 'issued', whatever row.status holds.
  auto st = m_db.prepare(
      "INSERT INTO receipts (tenant_id, apartment_id, receipt_number, number_value, receipt_date, payer_name, "
      "amount_bani, payment_method, description, type, status, amount_in_words, payment_id, created_by, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'issued', ?, ?, ?, ?)");
  std::optional<std::int64_t> value;
  // Only 1 to 15 digits get a number_value, which keeps stoll inside int64 and away from an empty
  // string. "000123" stores 123, while "A-12" or a 16-digit number stores NULL and never shows in
  // numbers_from.
  if (!row.receipt_number.empty() && row.receipt_number.size() <= 15 &&
      row.receipt_number.find_first_not_of("0123456789") == std::string::npos)
    value = std::stoll(row.receipt_number);
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.receipt_number).bind(4, value);
  st.bind(5, row.receipt_date).bind(6, row.payer_name).bind(7, row.amount_bani).bind(8, row.payment_method);
  st.bind(9, row.description).bind(10, row.type).bind(11, row.amount_in_words).bind(12, row.payment_id);
  st.bind(13, row.created_by).bind(14, row.created_at);
  st.run();
  // Taken before the item inserts, which would change last_insert_id.
  const auto id = m_db.last_insert_id();
  // sort_order is the item's position in row.items from 0, so find and list return items in the
  // order given.
  int order = 0;
  for (const auto& item : row.items) {
    auto i = m_db.prepare("INSERT INTO receipt_items (receipt_id, category, amount_bani, sort_order) VALUES (?, ?, ?, ?)");
    i.bind(1, id).bind(2, item.category).bind(3, item.amount_bani).bind(4, order++);
    i.run();
  }
  return id;
}

std::optional<ReceiptRow> ReceiptsRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string("SELECT ") + kReceiptColumns + " WHERE r.tenant_id = ? AND r.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  auto row = read_receipt_row(st);
  // Ties on sort_order fall back to insertion order by id.
  auto items = m_db.prepare("SELECT category, amount_bani FROM receipt_items WHERE receipt_id = ? ORDER BY sort_order, id");
  items.bind(1, id);
  while (items.step()) row.items.push_back({items.text(0), items.integer(1)});
  return row;
}

std::vector<ReceiptRow> ReceiptsRepository::list(const ReceiptQuery& q, std::int64_t& total) {
  // Numbered parameters let an absent filter bind NULL and switch its condition off. Dates compare
  // as text, both ends inclusive, so they need a sortable format such as ISO.
  std::string where = " WHERE r.tenant_id = ?1 AND (?2 IS NULL OR r.receipt_date >= ?2) AND "
                      "(?3 IS NULL OR r.receipt_date <= ?3) AND (?4 IS NULL OR r.apartment_id = ?4)";
  auto bind = [&](Statement& st) {
    st.bind(1, q.tenant_id).bind(2, q.from).bind(3, q.to).bind(4, q.apartment_id);
  };
  // The WHERE uses only receipt columns, so the count works without the joins and matches the page
  // query's filter.
  auto count = m_db.prepare("SELECT COUNT(*) FROM receipts r" + where);
  bind(count);
  count.step();
  total = count.integer(0);
  // ?5 and ?6 continue the filter's numbering, so the same bind lambda serves both statements.
  auto st = m_db.prepare(std::string("SELECT ") + kReceiptColumns + where +
                         " ORDER BY r.receipt_date DESC, r.id DESC LIMIT ?5 OFFSET ?6");
  bind(st);
  st.bind(5, q.limit).bind(6, q.offset);
  std::vector<ReceiptRow> out;
  while (st.step()) out.push_back(read_receipt_row(st));
  // The items of the page in one read rather than one per receipt.
  if (!out.empty()) {
    // The page's ids go in as one bound JSON array.
    std::string ids = "[";
    // Ids are plain integers, so concatenation yields valid JSON: ids 7 and 9 give "[7,9]", one
    // bound parameter whatever the page size.
    for (std::size_t k = 0; k < out.size(); ++k) ids += (k ? "," : "") + std::to_string(out[k].id);
    ids += "]";
    auto items = m_db.prepare(
        "SELECT receipt_id, category, amount_bani FROM receipt_items WHERE receipt_id IN (SELECT value FROM "
        "json_each(?)) ORDER BY receipt_id, sort_order, id");
    items.bind(1, ids);
    // Maps each receipt id to its page position; items arrive grouped by receipt and in order, so
    // appending keeps their sequence.
    std::map<std::int64_t, std::size_t> index;
    for (std::size_t k = 0; k < out.size(); ++k) index[out[k].id] = k;
    while (items.step())
      if (auto it = index.find(items.integer(0)); it != index.end())
        out[it->second].items.push_back({items.text(1), items.integer(2)});
  }
  return out;
}

bool ReceiptsRepository::number_used(std::int64_t tenant_id, const std::string& number) {
  // Exact text match: "0123" and "123" count as different numbers here, though both store
  // number_value 123.
  auto st = m_db.prepare("SELECT 1 FROM receipts WHERE tenant_id = ? AND receipt_number = ?");
  st.bind(1, tenant_id).bind(2, number);
  return st.step();
}

std::set<std::int64_t> ReceiptsRepository::numbers_from(std::int64_t tenant_id, std::int64_t from) {
  // Receipts with a NULL number_value never satisfy the comparison; the set comes back sorted and
  // without duplicates, so a caller can walk it for gaps.
  auto st = m_db.prepare("SELECT number_value FROM receipts WHERE tenant_id = ? AND number_value >= ?");
  st.bind(1, tenant_id).bind(2, from);
  std::set<std::int64_t> out;
  while (st.step()) out.insert(st.integer(0));
  return out;
}

bool ReceiptsRepository::mark_cancelled(std::int64_t tenant_id, std::int64_t id, const std::optional<std::string>& reason,
                                        std::int64_t user_id, std::int64_t now) {
  // The status guard makes cancelling happen once; a second call, or a wrong tenant, changes no
  // row and returns false.
  auto st = m_db.prepare(
      "UPDATE receipts SET status = 'cancelled', cancelled_at = ?, cancelled_reason = ?, cancelled_by = ? "
      "WHERE tenant_id = ? AND id = ? AND status = 'issued'");
  st.bind(1, now).bind(2, reason).bind(3, user_id).bind(4, tenant_id).bind(5, id);
  st.run();
  return m_db.changes() == 1;
}

void ReceiptsRepository::add_cash_entry(const BookEntry& e, std::int64_t now) {
  // The table's CHECKs reject a type other than income or expense and a non-positive amount, so
  // such entries fail when run. notes and provider_invoice_id are not written.
  auto st = m_db.prepare(
      "INSERT INTO cash_register_entries (tenant_id, entry_date, type, amount_bani, document_type, document_number, "
      "description, category, receipt_id, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, e.tenant_id).bind(2, e.date).bind(3, e.type).bind(4, e.amount_bani).bind(5, e.document_type);
  st.bind(6, e.document_number).bind(7, e.description).bind(8, e.category).bind(9, e.receipt_id);
  st.bind(10, e.created_by).bind(11, now);
  st.run();
}

std::optional<std::int64_t> ReceiptsRepository::primary_bank_account(std::int64_t tenant_id) {
  // is_primary DESC puts a primary account first and id breaks ties; inactive accounts are never
  // chosen.
  auto st = m_db.prepare(
      "SELECT id FROM bank_accounts WHERE tenant_id = ? AND is_active = 1 ORDER BY is_primary DESC, id LIMIT 1");
  st.bind(1, tenant_id);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

void ReceiptsRepository::add_bank_entry(const BookEntry& e, std::int64_t account_id, std::int64_t signed_bani) {
  // The amount stored is signed_bani, not entry.amount_bani; the entry's type and document_type
  // are not written here.
  auto st = m_db.prepare(
      "INSERT INTO bank_account_movements (tenant_id, bank_account_id, movement_date, description, amount_bani, "
      "receipt_id, document_number, category) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, e.tenant_id).bind(2, account_id).bind(3, e.date).bind(4, e.description).bind(5, signed_bani);
  st.bind(6, e.receipt_id).bind(7, e.document_number).bind(8, e.category);
  st.run();
}

std::optional<std::int64_t> ReceiptsRepository::bank_account_of(std::int64_t receipt_id) {
  // The earliest movement by id is taken, so a later movement carrying the same receipt id does
  // not change the answer.
  auto st = m_db.prepare("SELECT bank_account_id FROM bank_account_movements WHERE receipt_id = ? ORDER BY id LIMIT 1");
  st.bind(1, receipt_id);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

std::optional<std::int64_t> ReceiptsRepository::apartment_balance(std::int64_t tenant_id, std::int64_t apartment_id) {
  // The tenant condition gives nullopt for an apartment of another association.
  auto st = m_db.prepare("SELECT balance_bani FROM apartments WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, apartment_id);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

bool ReceiptsRepository::settled_carried_bill(std::int64_t payment_id) {
  // A non-null superseded_by is the mark of a bill carried into a later list.
  auto st = m_db.prepare(
      "SELECT 1 FROM bill_allocations al JOIN bills b ON b.id = al.bill_id WHERE al.payment_id = ? AND "
      "b.superseded_by IS NOT NULL LIMIT 1");
  st.bind(1, payment_id);
  return st.step();
}

void ReceiptsRepository::reverse_payment(std::int64_t payment_id, const std::string& date, const std::string& description) {
  // Each paid column drops by this payment's allocated share for that bill. For example, 3000
  // maintenance and 500 penalties allocated to bill 4 lower its paid_maintenance_bani by 3000 and
  // paid_penalties_bani by 500. This must run before the allocations are deleted, or every
  // subtraction would be zero.
  auto back = m_db.prepare(
      "UPDATE bills SET "
      "paid_maintenance_bani = paid_maintenance_bani - (SELECT COALESCE(SUM(maintenance_bani), 0) FROM bill_allocations "
      "WHERE payment_id = ?1 AND bill_id = bills.id), "
      "paid_arrears_bani = paid_arrears_bani - (SELECT COALESCE(SUM(arrears_bani), 0) FROM bill_allocations "
      "WHERE payment_id = ?1 AND bill_id = bills.id), "
      "paid_penalties_bani = paid_penalties_bani - (SELECT COALESCE(SUM(penalties_bani), 0) FROM bill_allocations "
      "WHERE payment_id = ?1 AND bill_id = bills.id), "
      "paid_rolling_bani = paid_rolling_bani - (SELECT COALESCE(SUM(rolling_bani), 0) FROM bill_allocations "
      "WHERE payment_id = ?1 AND bill_id = bills.id), "
      "paid_repair_bani = paid_repair_bani - (SELECT COALESCE(SUM(repair_bani), 0) FROM bill_allocations "
      "WHERE payment_id = ?1 AND bill_id = bills.id) "
      "WHERE id IN (SELECT bill_id FROM bill_allocations WHERE payment_id = ?1)");
  back.bind(1, payment_id);
  back.run();
  auto drop = m_db.prepare("DELETE FROM bill_allocations WHERE payment_id = ?");
  drop.bind(1, payment_id);
  drop.run();
  auto p = m_db.prepare("SELECT tenant_id, apartment_id, amount_bani FROM apartment_payments WHERE id = ?");
  p.bind(1, payment_id);
  // Without the payment row the method stops here, after the bill and allocation changes.
  if (!p.step()) return;
  const auto tenant_id = p.integer(0), apartment_id = p.integer(1), amount = p.integer(2);
  auto status = m_db.prepare("UPDATE apartment_payments SET status = 'cancelled' WHERE id = ?");
  status.bind(1, payment_id);
  status.run();
  // A debit of the full amount, with the balance raised by the same amount, so sheet and balance
  // move together.
  auto l = m_db.prepare(
      "INSERT INTO apartment_ledger (tenant_id, apartment_id, entry_date, description, debit_bani, credit_bani, "
      "payment_id) VALUES (?, ?, ?, ?, ?, 0, ?)");
  l.bind(1, tenant_id).bind(2, apartment_id).bind(3, date).bind(4, description).bind(5, amount).bind(6, payment_id);
  l.run();
  auto b = m_db.prepare("UPDATE apartments SET balance_bani = balance_bani + ? WHERE id = ?");
  b.bind(1, amount).bind(2, apartment_id);
  b.run();
}

std::int64_t ReceiptsRepository::payment_free(std::int64_t payment_id) {
  // Amount minus every allocated part: 10000 paid with 7500 allocated gives 2500. Call it before
  // reverse_payment, which deletes the allocations. A missing payment gives 0.
  auto st = m_db.prepare(
      "SELECT p.amount_bani - COALESCE((SELECT SUM(maintenance_bani + arrears_bani + penalties_bani + rolling_bani + "
      "repair_bani) FROM bill_allocations WHERE payment_id = p.id), 0) FROM apartment_payments p WHERE p.id = ?");
  st.bind(1, payment_id);
  return st.step() ? st.integer(0) : 0;
}

std::string ReceiptsRepository::owner_name(std::int64_t apartment_id) {
  // A missing last name gives " First", trimmed to "First". Owners come first, then primary
  // contacts, then the lowest id.
  auto st = m_db.prepare(
      "SELECT TRIM(COALESCE(last_name, '') || ' ' || first_name) FROM residents WHERE apartment_id = ? "
      "ORDER BY is_owner DESC, is_primary_contact DESC, id LIMIT 1");
  st.bind(1, apartment_id);
  return st.step() ? st.text(0) : std::string();
}

// Settings that are not valid JSON are replaced by an empty object and their old content dropped.
// json_patch merges the two counter keys into the existing receipt object and keeps its other
// keys: {"receipt":{"x":1}} becomes {"receipt":{"x":1,"next_number":12,"last_issued_number":11}}.
void ReceiptsRepository::set_counter(std::int64_t tenant_id, std::int64_t next_number, std::int64_t last_issued) {
  // The receipt object may be missing from older settings; json_patch builds it then.
  auto st = m_db.prepare(
      "UPDATE tenants SET settings = json_set(CASE WHEN json_valid(settings) THEN settings ELSE '{}' END, '$.receipt', "
      "json_patch(COALESCE(json_extract(CASE WHEN json_valid(settings) THEN settings ELSE '{}' END, '$.receipt'), '{}'), "
      "json_object('next_number', ?, 'last_issued_number', ?))) WHERE id = ?");
  st.bind(1, next_number).bind(2, last_issued).bind(3, tenant_id);
  st.run();
}

}  // namespace dv::store
