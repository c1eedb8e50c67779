/*
 * Reads and writes an association's providers, their invoices and the payments sent against those
 * invoices, plus audit lines. Invoice reads share kProviderInvoiceSelect and
 * read_provider_invoice, which also bring the provider name, the category name and method, and the
 * latest payment still in 'sent'. create and update share bind_members, so both statements bind
 * the same 30 members in the same slots. list builds its WHERE clause from the filters given and
 * runs a count and a page query with identical bindings. A payment is inserted as 'sent' by
 * add_payment. cancel_payment moves it to 'cancelled', after which it no longer appears in
 * unconfirmed_payments or as an invoice's sent payment.
 */
#include "store/provider_invoices_repository.h"

#include "store/id_lists.h"

namespace dv::store {

namespace {

// The latest unconfirmed payment is read with the invoice, so a page of the register is one query.
const char* kProviderInvoiceSelect =
    "SELECT i.id, i.tenant_id, i.provider_id, i.expense_category_id, i.invoice_number, i.year, i.month, "
    "i.issue_date, i.due_date, i.amount_total_bani, i.amount_paid_bani, i.status, i.paid_at, i.currency, i.notes, "
    "i.staircase_ids, i.excluded_apartment_ids, i.eligible_units, i.distribution_months, "
    "i.distribution_start_year, i.distribution_start_month, i.hold_until, i.is_held, i.distributed_bani, "
    "i.in_generated_list, i.document_path, i.source, i.needs_review, i.split_group, i.split_percent, "
    "i.split_label, i.created_at, i.updated_at, COALESCE(p.name, ''), COALESCE(c.name, ''), "
    "COALESCE(c.distribution_method, 'per_apartment'), pp.id, pp.amount_bani, pp.sent_at "
    "FROM provider_invoices i "
    "LEFT JOIN providers p ON p.id = i.provider_id "
    "LEFT JOIN expense_categories c ON c.id = i.expense_category_id "
    "LEFT JOIN provider_payments pp ON pp.id = (SELECT id FROM provider_payments WHERE provider_invoice_id = i.id "
    "AND status = 'sent' ORDER BY sent_at DESC, id DESC LIMIT 1) ";

// Reads columns 0 to 38 by position, in the order of kProviderInvoiceSelect. A missing provider or
// category reads as an empty name, and a missing category's method reads as 'per_apartment'.
ProviderInvoiceRow read_provider_invoice(Statement& st) {
  ProviderInvoiceRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.provider_id = st.integer(2);
  r.expense_category_id = st.integer(3);
  r.invoice_number = st.text(4);
  r.year = st.integer(5);
  r.month = st.integer(6);
  r.issue_date = st.text(7);
  r.due_date = st.opt_text(8);
  r.amount_total_bani = st.integer(9);
  r.amount_paid_bani = st.integer(10);
  r.status = st.text(11);
  r.paid_at = st.opt_integer(12);
  r.currency = st.text(13);
  r.notes = st.opt_text(14);
  // Both id lists are stored as text and decoded here. bind_members encodes them with
  // write_id_list.
  r.staircase_ids = read_id_list(st.text(15));
  r.excluded_apartment_ids = read_id_list(st.text(16));
  r.eligible_units = st.opt_integer(17);
  r.distribution_months = st.integer(18);
  r.distribution_start_year = st.opt_integer(19);
  r.distribution_start_month = st.opt_integer(20);
  r.hold_until = st.opt_text(21);
  r.is_held = st.integer(22) != 0;
  r.distributed_bani = st.integer(23);
  r.in_generated_list = st.integer(24) != 0;
  r.document_path = st.opt_text(25);
  r.source = st.text(26);
  r.needs_review = st.integer(27) != 0;
  r.split_group = st.opt_integer(28);
  r.split_percent = st.opt_integer(29);
  r.split_label = st.opt_text(30);
  r.created_at = st.integer(31);
  r.updated_at = st.integer(32);
  r.provider_name = st.text(33);
  r.category_name = st.text(34);
  r.category_method = st.text(35);
  // The payment columns are all null when no payment in 'sent' exists, so column 36 alone decides
  // whether sent_payment is set.
  if (!st.is_null(36)) r.sent_payment = SentPayment{st.integer(36), st.integer(37), st.integer(38)};
  return r;
}

ProviderRow read_provider(Statement& st) {
  // Braced initialization follows ProviderRow's member order, which must match the column order of
  // kProviderColumns.
  return {st.integer(0), st.integer(1), st.text(2), st.opt_text(3), st.opt_text(4), st.opt_text(5), st.integer(6) != 0,
          st.integer(7)};
}

// The trailing space lets a WHERE clause be appended directly.
const char* kProviderColumns = "SELECT id, tenant_id, name, fiscal_code, iban, bank_name, is_active, created_at FROM providers ";

}  // namespace

std::vector<ProviderRow> ProviderInvoicesRepository::providers(std::int64_t tenant_id, std::optional<bool> active) {
  auto st = m_db.prepare(std::string(kProviderColumns) +
                         "WHERE tenant_id = ?1 AND (?2 IS NULL OR is_active = ?2) ORDER BY name COLLATE NOCASE, id");
  st.bind(1, tenant_id).bind(2, active);
  std::vector<ProviderRow> rows;
  while (st.step()) rows.push_back(read_provider(st));
  return rows;
}

std::optional<ProviderRow> ProviderInvoicesRepository::provider(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kProviderColumns) + "WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_provider(st);
}

// is_active and created_at come from the caller; no defaults are applied here.
std::int64_t ProviderInvoicesRepository::create_provider(const ProviderRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO providers (tenant_id, name, fiscal_code, iban, bank_name, is_active, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.name).bind(3, r.fiscal_code).bind(4, r.iban).bind(5, r.bank_name);
  st.bind(6, r.is_active).bind(7, r.created_at);
  st.run();
  return m_db.last_insert_id();
}

InvoicePage ProviderInvoicesRepository::list(const InvoiceQuery& q) {
  // Only the filters given go into the statement, so SQLite can walk the period index in order instead
  // of sorting every invoice of the association for one page.
  std::string where = "WHERE i.tenant_id = ?1 ";
  // Each filter keeps its fixed parameter number, so absent ones simply do not appear. With only
  // year and provider, the clause is i.tenant_id = ?1 AND i.year = ?2 AND i.provider_id = ?4.
  if (q.year) where += "AND i.year = ?2 ";
  if (q.month) where += "AND i.month = ?3 ";
  if (q.provider_id) where += "AND i.provider_id = ?4 ";
  if (q.expense_category_id) where += "AND i.expense_category_id = ?5 ";
  // One lambda binds the filters for both statements, so the count and the page always agree.
  auto bind_filters = [&](Statement& st) {
    st.bind(1, q.tenant_id);
    if (q.year) st.bind(2, *q.year);
    if (q.month) st.bind(3, *q.month);
    if (q.provider_id) st.bind(4, *q.provider_id);
    if (q.expense_category_id) st.bind(5, *q.expense_category_id);
  };
  InvoicePage page;
  {
    auto st = m_db.prepare("SELECT COUNT(*) FROM provider_invoices i " + where);
    bind_filters(st);
    st.step();
    // total counts every matching invoice, independent of per_page and offset.
    page.total = st.integer(0);
  }
  // LIMIT and OFFSET use fixed slots 6 and 7, so they never collide with the filter numbers,
  // whichever filters are present.
  auto st = m_db.prepare(std::string(kProviderInvoiceSelect) + where +
                         "ORDER BY i.year DESC, i.month DESC, i.issue_date DESC, i.id DESC LIMIT ?6 OFFSET ?7");
  bind_filters(st);
  st.bind(6, q.per_page).bind(7, q.offset);
  while (st.step()) page.rows.push_back(read_provider_invoice(st));
  return page;
}

std::optional<ProviderInvoiceRow> ProviderInvoicesRepository::find(std::int64_t tenant_id, std::int64_t id) {
  // Scoped to the tenant: an id from another association returns nothing.
  auto st = m_db.prepare(std::string(kProviderInvoiceSelect) + "WHERE i.tenant_id = ? AND i.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_provider_invoice(st);
}

namespace {

// Binds every stored member from index 1 in the column order of the INSERT and UPDATE below.
void bind_members(Statement& st, const ProviderInvoiceRow& r) {
  // Slots 1 to 30 hold the editable members. tenant_id, id and created_at are left to slots 31 and
  // 32 of each statement, so update never changes the owner or the creation time.
  st.bind(1, r.provider_id).bind(2, r.expense_category_id).bind(3, r.invoice_number).bind(4, r.year);
  st.bind(5, r.month).bind(6, r.issue_date).bind(7, r.due_date).bind(8, r.amount_total_bani);
  st.bind(9, r.amount_paid_bani).bind(10, r.status).bind(11, r.paid_at).bind(12, r.currency).bind(13, r.notes);
  // The id lists are encoded to text here and decoded by read_id_list on read.
  st.bind(14, write_id_list(r.staircase_ids)).bind(15, write_id_list(r.excluded_apartment_ids)).bind(16, r.eligible_units);
  st.bind(17, r.distribution_months).bind(18, r.distribution_start_year).bind(19, r.distribution_start_month);
  st.bind(20, r.hold_until).bind(21, r.is_held).bind(22, r.distributed_bani).bind(23, r.in_generated_list);
  st.bind(24, r.document_path).bind(25, r.source).bind(26, r.needs_review).bind(27, r.split_group);
  st.bind(28, r.split_percent).bind(29, r.split_label).bind(30, r.updated_at);
}

}  // namespace

std::int64_t ProviderInvoicesRepository::create(const ProviderInvoiceRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO provider_invoices (provider_id, expense_category_id, invoice_number, year, month, issue_date, "
      "due_date, amount_total_bani, amount_paid_bani, status, paid_at, currency, notes, staircase_ids, "
      "excluded_apartment_ids, eligible_units, distribution_months, distribution_start_year, "
      "distribution_start_month, hold_until, is_held, distributed_bani, in_generated_list, document_path, source, "
      "needs_review, split_group, split_percent, split_label, updated_at, tenant_id, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, "
      "?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32)");
  // Slots 31 and 32 are bound after the shared members, because INSERT takes tenant_id and
  // created_at there.
  bind_members(st, r);
  st.bind(31, r.tenant_id).bind(32, r.created_at);
  st.run();
  return m_db.last_insert_id();
}

void ProviderInvoicesRepository::update(const ProviderInvoiceRow& r) {
  auto st = m_db.prepare(
      "UPDATE provider_invoices SET provider_id = ?1, expense_category_id = ?2, invoice_number = ?3, year = ?4, "
      "month = ?5, issue_date = ?6, due_date = ?7, amount_total_bani = ?8, amount_paid_bani = ?9, status = ?10, "
      "paid_at = ?11, currency = ?12, notes = ?13, staircase_ids = ?14, excluded_apartment_ids = ?15, "
      "eligible_units = ?16, distribution_months = ?17, distribution_start_year = ?18, "
      "distribution_start_month = ?19, hold_until = ?20, is_held = ?21, distributed_bani = ?22, "
      "in_generated_list = ?23, document_path = ?24, source = ?25, needs_review = ?26, split_group = ?27, "
      "split_percent = ?28, split_label = ?29, updated_at = ?30 WHERE tenant_id = ?31 AND id = ?32");
  bind_members(st, r);
  // In UPDATE, slots 31 and 32 form the WHERE clause. An id outside the tenant changes nothing and
  // raises no error.
  st.bind(31, r.tenant_id).bind(32, r.id);
  st.run();
}

void ProviderInvoicesRepository::remove(std::int64_t tenant_id, std::int64_t id) {
  // Tenant-scoped. A shared document file can be checked with document_users.
  auto st = m_db.prepare("DELETE FROM provider_invoices WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  st.run();
}

// Counts the tenant's invoices that point to the same stored document. For example, two invoices
// sharing one scanned file give 2.
std::int64_t ProviderInvoicesRepository::document_users(std::int64_t tenant_id, const std::string& path) {
  auto st = m_db.prepare("SELECT COUNT(*) FROM provider_invoices WHERE tenant_id = ? AND document_path = ?");
  st.bind(1, tenant_id).bind(2, path);
  st.step();
  return st.integer(0);
}

std::vector<ProviderInvoiceRow> ProviderInvoicesRepository::similar(std::int64_t tenant_id, std::int64_t provider_id,
                                                                    const std::string& number,
                                                                    std::optional<std::int64_t> amount_bani,
                                                                    const std::optional<std::string>& issue_date,
                                                                    std::optional<std::int64_t> exclude_id) {
  // Matches the same provider by invoice number, ignoring case and surrounding spaces, so ' ab-1 '
  // matches 'AB-1'. Failing that, it matches by equal amount and issue date when both are given.
  // ?6 leaves out the invoice being edited. At most the 20 newest matches are returned.
  auto st = m_db.prepare(std::string(kProviderInvoiceSelect) +
                         "WHERE i.tenant_id = ?1 AND i.provider_id = ?2 AND (?6 IS NULL OR i.id <> ?6) AND "
                         "(UPPER(TRIM(i.invoice_number)) = UPPER(TRIM(?3)) OR "
                         "(?4 IS NOT NULL AND ?5 IS NOT NULL AND i.amount_total_bani = ?4 AND i.issue_date = ?5)) "
                         "ORDER BY i.issue_date DESC, i.id DESC LIMIT 20");
  st.bind(1, tenant_id).bind(2, provider_id).bind(3, number).bind(4, amount_bani).bind(5, issue_date);
  st.bind(6, exclude_id);
  std::vector<ProviderInvoiceRow> rows;
  while (st.step()) rows.push_back(read_provider_invoice(st));
  return rows;
}

std::vector<std::pair<std::int64_t, std::string>> ProviderInvoicesRepository::staircases(std::int64_t tenant_id) {
  // Ordered by name, with id breaking ties.
  auto st = m_db.prepare("SELECT id, name FROM staircases WHERE tenant_id = ? ORDER BY name, id");
  st.bind(1, tenant_id);
  std::vector<std::pair<std::int64_t, std::string>> rows;
  while (st.step()) rows.emplace_back(st.integer(0), st.text(1));
  return rows;
}

std::int64_t ProviderInvoicesRepository::add_payment(std::int64_t tenant_id, std::int64_t invoice_id,
                                                     std::int64_t amount_bani, std::int64_t sent_at) {
  // Every new payment starts in 'sent'. It becomes the invoice's sent payment on read if it is the
  // latest by sent_at, then id.
  auto st = m_db.prepare(
      "INSERT INTO provider_payments (tenant_id, provider_invoice_id, amount_bani, status, sent_at) "
      "VALUES (?, ?, ?, 'sent', ?)");
  st.bind(1, tenant_id).bind(2, invoice_id).bind(3, amount_bani).bind(4, sent_at);
  st.run();
  return m_db.last_insert_id();
}

namespace {
// Provider name falls back to an empty string when the invoice has no matching provider.
const char* kPaymentSelect =
    "SELECT pp.id, i.id, COALESCE(p.name, ''), i.invoice_number, pp.amount_bani, pp.sent_at "
    "FROM provider_payments pp JOIN provider_invoices i ON i.id = pp.provider_invoice_id "
    "LEFT JOIN providers p ON p.id = i.provider_id ";
}

std::vector<UnconfirmedPaymentRow> ProviderInvoicesRepository::unconfirmed_payments(std::int64_t tenant_id) {
  // Lists payments still 'sent' whose invoice is neither cancelled nor fully paid, oldest first.
  auto st = m_db.prepare(std::string(kPaymentSelect) +
                         "WHERE pp.tenant_id = ? AND pp.status = 'sent' AND i.status <> 'cancelled' "
                         "AND i.amount_paid_bani < i.amount_total_bani ORDER BY pp.sent_at, pp.id");
  st.bind(1, tenant_id);
  std::vector<UnconfirmedPaymentRow> rows;
  // Positional fields must follow UnconfirmedPaymentRow's member order and the kPaymentSelect
  // columns.
  while (st.step())
    rows.push_back({st.integer(0), st.integer(1), st.text(2), st.text(3), st.integer(4), st.integer(5)});
  return rows;
}

// Returns the status of any of the tenant's payments, whatever state it is in.
std::optional<std::string> ProviderInvoicesRepository::payment_status(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("SELECT status FROM provider_payments WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::optional<UnconfirmedPaymentRow> ProviderInvoicesRepository::payment(std::int64_t tenant_id, std::int64_t id) {
  // Unlike unconfirmed_payments, this applies no status filter, so cancelled payments are found
  // too.
  auto st = m_db.prepare(std::string(kPaymentSelect) + "WHERE pp.tenant_id = ? AND pp.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return UnconfirmedPaymentRow{st.integer(0), st.integer(1), st.text(2), st.text(3), st.integer(4), st.integer(5)};
}

void ProviderInvoicesRepository::cancel_payment(std::int64_t tenant_id, std::int64_t id, std::int64_t at) {
  // Cancels whatever the current status is. An id outside the tenant changes nothing.
  auto st = m_db.prepare(
      "UPDATE provider_payments SET status = 'cancelled', cancelled_at = ? WHERE tenant_id = ? AND id = ?");
  st.bind(1, at).bind(2, tenant_id).bind(3, id);
  st.run();
}

void ProviderInvoicesRepository::audit(std::int64_t tenant_id, std::int64_t user_id, const std::string& action,
                                       const std::string& subject_type, std::int64_t subject_id,
                                       const std::string& details, std::int64_t at) {
  // One audit line per call. The subject is given by type and id, and details is stored as given.
  auto st = m_db.prepare(
      "INSERT INTO audit_log (tenant_id, user_id, action, subject_type, subject_id, details, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, user_id).bind(3, action).bind(4, subject_type).bind(5, subject_id);
  st.bind(6, details).bind(7, at);
  st.run();
}

}  // namespace dv::store
