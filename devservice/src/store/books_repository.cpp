/*
 * Reads and writes an association's cash book, the signed movements of its bank accounts and the
 * paid amount of provider invoices, each method running one prepared statement on the shared
 * Database. Cash entries are always selected with one column list and turned into rows by one
 * reader, so the order of columns in kCashSelect and the indexes read_cash uses must change
 * together. Every read filters by tenant_id as well as by id or account, so a row of another
 * association reads as missing. Inserts return the database's last inserted id right after
 * running, so that id must be read before any other insert runs on the same Database.
 */
#include "store/books_repository.h"

namespace dv::store {

namespace {

// The trailing space lets callers append a WHERE clause directly; the columns are read back by
// position, not by name.
const char* kCashSelect =
    "SELECT id, tenant_id, entry_date, type, amount_bani, document_type, document_number, description, category, "
    "notes, receipt_id, provider_invoice_id, created_by FROM cash_register_entries ";

// Nullable columns go through opt_text and opt_integer, so a NULL number, category, note or link
// comes back as an empty optional.
CashEntryRow read_cash(Statement& st) {
  CashEntryRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.entry_date = st.text(2);
  r.type = st.text(3);
  r.amount_bani = st.integer(4);
  r.document_type = st.text(5);
  r.document_number = st.opt_text(6);
  r.description = st.text(7);
  r.category = st.opt_text(8);
  r.notes = st.opt_text(9);
  r.receipt_id = st.opt_integer(10);
  r.provider_invoice_id = st.opt_integer(11);
  r.created_by = st.opt_integer(12);
  return r;
}

}  // namespace

std::vector<CashEntryRow> BooksRepository::cash_entries(std::int64_t tenant_id, const std::string& from,
                                                        const std::string& to, std::int64_t limit,
                                                        std::int64_t offset) {
  // BETWEEN includes both ends and compares dates as text, so `from` and `to` must use the stored
  // entry_date format. Ties on one date fall back to id descending, which keeps the order fixed
  // across LIMIT/OFFSET pages.
  auto st = m_db.prepare(std::string(kCashSelect) +
                         "WHERE tenant_id = ? AND entry_date BETWEEN ? AND ? ORDER BY entry_date DESC, id DESC "
                         "LIMIT ? OFFSET ?");
  st.bind(1, tenant_id).bind(2, from).bind(3, to).bind(4, limit).bind(5, offset);
  std::vector<CashEntryRow> out;
  while (st.step()) out.push_back(read_cash(st));
  return out;
}

std::int64_t BooksRepository::count_cash_entries(std::int64_t tenant_id, const std::string& from,
                                                 const std::string& to) {
  auto st = m_db.prepare(
      "SELECT COUNT(*) FROM cash_register_entries WHERE tenant_id = ? AND entry_date BETWEEN ? AND ?");
  st.bind(1, tenant_id).bind(2, from).bind(3, to);
  // COUNT(*) always yields one row, so the step result needs no check; an empty range gives 0.
  st.step();
  return st.integer(0);
}

CashTotals BooksRepository::cash_totals(std::int64_t tenant_id, const std::string& from, const std::string& to) {
  // COALESCE turns the NULL sum of an empty range into 0. Types other than income and expense
  // count in neither total. Example: income 500 and 200, expense 300 gives {700, 300}.
  auto st = m_db.prepare(
      "SELECT COALESCE(SUM(CASE type WHEN 'income' THEN amount_bani ELSE 0 END), 0), "
      "COALESCE(SUM(CASE type WHEN 'expense' THEN amount_bani ELSE 0 END), 0) FROM cash_register_entries "
      "WHERE tenant_id = ? AND entry_date BETWEEN ? AND ?");
  st.bind(1, tenant_id).bind(2, from).bind(3, to);
  st.step();
  return {st.integer(0), st.integer(1)};
}

std::int64_t BooksRepository::cash_balance_until(std::int64_t tenant_id, const std::string& to) {
  // Any type other than income subtracts. There is no lower bound, so this is the running balance
  // from the first entry. Example: income 1000 and expense 250 dated up to `to` give 750.
  auto st = m_db.prepare(
      "SELECT COALESCE(SUM(CASE type WHEN 'income' THEN amount_bani ELSE -amount_bani END), 0) "
      "FROM cash_register_entries WHERE tenant_id = ? AND entry_date <= ?");
  st.bind(1, tenant_id).bind(2, to);
  st.step();
  return st.integer(0);
}

std::int64_t BooksRepository::add_cash_entry(const CashEntryRow& r, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO cash_register_entries (tenant_id, entry_date, type, amount_bani, document_type, document_number, "
      "description, category, notes, receipt_id, provider_invoice_id, created_by, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // Positions follow the column list; created_at comes from `now`, not from the row, and the row's
  // id is ignored.
  st.bind(1, r.tenant_id).bind(2, r.entry_date).bind(3, r.type).bind(4, r.amount_bani).bind(5, r.document_type);
  st.bind(6, r.document_number).bind(7, r.description).bind(8, r.category).bind(9, r.notes);
  st.bind(10, r.receipt_id).bind(11, r.provider_invoice_id).bind(12, r.created_by).bind(13, now);
  st.run();
  return m_db.last_insert_id();
}

std::optional<CashEntryRow> BooksRepository::cash_entry(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kCashSelect) + "WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_cash(st);
}

std::optional<InvoiceDue> BooksRepository::invoice_due(std::int64_t tenant_id, std::int64_t invoice_id) {
  // The LEFT JOIN keeps invoices with no matching provider row; COALESCE then gives an empty
  // provider name instead of NULL.
  auto st = m_db.prepare(
      "SELECT i.id, i.invoice_number, COALESCE(p.name, ''), i.status, i.amount_total_bani, i.amount_paid_bani "
      "FROM provider_invoices i LEFT JOIN providers p ON p.id = i.provider_id WHERE i.tenant_id = ? AND i.id = ?");
  st.bind(1, tenant_id).bind(2, invoice_id);
  if (!st.step()) return std::nullopt;
  // The initializer follows the field order of InvoiceDue and the order of the selected columns.
  return InvoiceDue{st.integer(0), st.text(1), st.text(2), st.text(3), st.integer(4), st.integer(5)};
}

void BooksRepository::pay_invoice(std::int64_t tenant_id, std::int64_t invoice_id, std::int64_t amount_bani,
                                  std::optional<std::int64_t> paid_at) {
  // The addition happens in SQL on the stored value rather than on one read earlier. COALESCE
  // keeps the stored paid_at when none is bound. Status is not touched here. Example: 300 paid,
  // adding 200 leaves 500.
  auto st = m_db.prepare(
      "UPDATE provider_invoices SET amount_paid_bani = amount_paid_bani + ?, paid_at = COALESCE(?, paid_at) "
      "WHERE tenant_id = ? AND id = ?");
  st.bind(1, amount_bani).bind(2, paid_at).bind(3, tenant_id).bind(4, invoice_id);
  // An unknown id or another tenant's invoice matches no row and changes nothing, without an
  // error.
  st.run();
}

std::vector<BankMovementRow> BooksRepository::bank_movements(std::int64_t tenant_id, std::int64_t account_id) {
  // Oldest first by date, then by id, so movements typed on the same day keep their insertion
  // order.
  auto st = m_db.prepare(
      "SELECT id, tenant_id, bank_account_id, movement_date, description, amount_bani, document_number, category, "
      "reference, notes, receipt_id, created_by FROM bank_account_movements WHERE tenant_id = ? AND "
      "bank_account_id = ? ORDER BY movement_date, id");
  st.bind(1, tenant_id).bind(2, account_id);
  std::vector<BankMovementRow> out;
  while (st.step()) {
    BankMovementRow r;
    r.id = st.integer(0);
    r.tenant_id = st.integer(1);
    r.bank_account_id = st.integer(2);
    r.date = st.text(3);
    r.description = st.text(4);
    // The amount_bani column holds the signed value: credits positive, debits negative.
    r.signed_bani = st.integer(5);
    r.document_number = st.opt_text(6);
    r.category = st.opt_text(7);
    r.reference = st.opt_text(8);
    r.notes = st.opt_text(9);
    r.receipt_id = st.opt_integer(10);
    r.created_by = st.opt_integer(11);
    out.push_back(std::move(r));
  }
  return out;
}

std::int64_t BooksRepository::add_bank_movement(const BankMovementRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO bank_account_movements (tenant_id, bank_account_id, movement_date, description, amount_bani, "
      "document_number, category, reference, notes, receipt_id, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // signed_bani is stored as amount_bani; this table has no created_at column, so no time is
  // written.
  st.bind(1, r.tenant_id).bind(2, r.bank_account_id).bind(3, r.date).bind(4, r.description).bind(5, r.signed_bani);
  st.bind(6, r.document_number).bind(7, r.category).bind(8, r.reference).bind(9, r.notes);
  st.bind(10, r.receipt_id).bind(11, r.created_by);
  st.run();
  return m_db.last_insert_id();
}

}  // namespace dv::store
