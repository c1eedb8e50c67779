/*
 * Reads and writes bank statements, their lines and the postings a line produces, and gathers the
 * units, open invoices and search targets that matching needs. An upload is stored with create and
 * found again by by_sha. Its parsed lines are added with insert_line, and a processing pass
 * records its results with save_processed. Matching results go in through save_match, and lines
 * then move between states with move_state, which only changes a line whose current state is one
 * of those given. Postings are never deleted: reverse_postings stamps them, and postings and units
 * ignore stamped rows. refresh_status derives the statement's status from the states of its lines.
 */
#include "store/statements_repository.h"

#include <map>

namespace dv::store {

namespace {

// The two subqueries give, for each statement, the number of lines still in review or unmatched
// and the number matched. The LEFT JOIN keeps statements whose uploader is gone, and COALESCE
// turns their name into an empty string. The text ends in a space so a WHERE clause can follow.
const char* kStatementSelect =
    "SELECT s.id, s.tenant_id, s.bank_account_id, s.file_name, s.sha256, s.format, s.status, s.account_iban, "
    "s.currency, s.period_start, s.period_end, s.opening_bani, s.closing_bani, s.total_transactions, s.parsed_lines, "
    "s.duplicates_skipped, s.auto_applied, s.uploaded_by, COALESCE(u.name, ''), s.created_at, s.processed_at, "
    "(SELECT COUNT(*) FROM statement_lines l WHERE l.statement_id = s.id AND l.state IN ('review','unmatched')), "
    "(SELECT COUNT(*) FROM statement_lines l WHERE l.statement_id = s.id AND l.state = 'matched') "
    "FROM bank_statements s LEFT JOIN users u ON u.id = s.uploaded_by ";

// Indices follow the column order of kStatementSelect; the last two are the subquery counts.
StatementRow read_statement(Statement& st) {
  StatementRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.bank_account_id = st.opt_integer(2);
  r.file_name = st.text(3);
  r.sha256 = st.text(4);
  r.format = st.text(5);
  r.status = st.text(6);
  r.account_iban = st.text(7);
  r.currency = st.text(8);
  r.period_start = st.opt_text(9);
  r.period_end = st.opt_text(10);
  r.opening_bani = st.opt_integer(11);
  r.closing_bani = st.opt_integer(12);
  r.total_transactions = st.integer(13);
  r.parsed_lines = st.integer(14);
  r.duplicates_skipped = st.integer(15);
  r.auto_applied = st.integer(16);
  r.uploaded_by = st.opt_integer(17);
  r.uploader_name = st.text(18);
  r.created_at = st.integer(19);
  r.processed_at = st.opt_integer(20);
  r.unmatched_count = st.integer(21);
  r.matched_count = st.integer(22);
  return r;
}

// counterparty_cif comes last because a later migration added it; read_line reads it at index 23.
const char* kLineSelect =
    "SELECT id, tenant_id, statement_id, bank_account_id, line_no, value_date, booking_date, direction, amount_bani, "
    "currency, details, counterparty_name, counterparty_iban, bank_reference, line_key, state, score, confidence, "
    "reasons, candidates, applied_mode, note, posted_at, counterparty_cif FROM statement_lines ";

// Indices follow kLineSelect; applied_mode, note and posted_at stay NULL until a line is moved or
// posted.
LineRow read_line(Statement& st) {
  LineRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.statement_id = st.integer(2);
  r.bank_account_id = st.integer(3);
  r.line_no = st.integer(4);
  r.value_date = st.text(5);
  r.booking_date = st.text(6);
  r.direction = st.text(7);
  r.amount_bani = st.integer(8);
  r.currency = st.text(9);
  r.details = st.text(10);
  r.counterparty_name = st.text(11);
  r.counterparty_iban = st.text(12);
  r.bank_reference = st.text(13);
  r.line_key = st.text(14);
  r.state = st.text(15);
  r.score = static_cast<int>(st.integer(16));
  r.confidence = st.text(17);
  r.reasons = st.text(18);
  r.candidates = st.text(19);
  r.applied_mode = st.opt_text(20);
  r.note = st.opt_text(21);
  r.posted_at = st.opt_integer(22);
  r.counterparty_cif = st.text(23);
  return r;
}

// Builds a comma-separated list of n placeholders: for 3 it returns "?,?,?", and for 0 it returns
// an empty string.
std::string placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
  return out;
}

// Wraps q in % and puts a backslash before each %, _ and backslash, so they match literally under
// ESCAPE '\'. For example, "5%_a" becomes "%5\%\_a%". An empty q gives "%%", which matches every
// value.
std::string like_pattern(const std::string& q) {
  std::string out = "%";
  for (char c : q) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "%";
}

}  // namespace

// Looks up an earlier upload of the same file; the schema's unique index on (tenant_id, sha256)
// allows at most one.
std::optional<StatementRow> StatementsRepository::by_sha(std::int64_t tenant_id, const std::string& sha256) {
  auto st = m_db.prepare(std::string(kStatementSelect) + "WHERE s.tenant_id = ? AND s.sha256 = ?");
  st.bind(1, tenant_id).bind(2, sha256);
  if (!st.step()) return std::nullopt;
  return read_statement(st);
}

// Stores only what is known at upload time. status starts as 'pending', and the counts start at
// zero through the schema defaults, until save_processed fills them in.
std::int64_t StatementsRepository::create(const StatementRow& r, const std::string& content) {
  auto st = m_db.prepare(
      "INSERT INTO bank_statements (tenant_id, bank_account_id, file_name, sha256, content, format, account_iban, "
      "uploaded_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.bank_account_id).bind(3, r.file_name).bind(4, r.sha256).bind(5, content);
  st.bind(6, r.format).bind(7, r.account_iban).bind(8, r.uploaded_by).bind(9, r.created_at);
  st.run();
  return m_db.last_insert_id();
}

std::optional<StatementRow> StatementsRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kStatementSelect) + "WHERE s.tenant_id = ? AND s.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_statement(st);
}

// Returns an empty string for an unknown id; the tenant is not checked.
std::string StatementsRepository::content(std::int64_t id) {
  auto st = m_db.prepare("SELECT content FROM bank_statements WHERE id = ?");
  st.bind(1, id);
  return st.step() ? st.text(0) : std::string();
}

// total counts every statement of the tenant, whatever limit and offset are. Sorting by id after
// created_at keeps the page order stable when two uploads share a timestamp.
std::vector<StatementRow> StatementsRepository::list(std::int64_t tenant_id, std::int64_t limit, std::int64_t offset,
                                                     std::int64_t& total) {
  auto count = m_db.prepare("SELECT COUNT(*) FROM bank_statements WHERE tenant_id = ?");
  count.bind(1, tenant_id);
  count.step();
  total = count.integer(0);
  auto st = m_db.prepare(std::string(kStatementSelect) +
                         "WHERE s.tenant_id = ? ORDER BY s.created_at DESC, s.id DESC LIMIT ? OFFSET ?");
  st.bind(1, tenant_id).bind(2, limit).bind(3, offset);
  std::vector<StatementRow> out;
  while (st.step()) out.push_back(read_statement(st));
  return out;
}

// Overwrites every processing field, including bank_account_id, on the row with r.id.
void StatementsRepository::save_processed(const StatementRow& r) {
  auto st = m_db.prepare(
      "UPDATE bank_statements SET bank_account_id = ?, format = ?, status = ?, account_iban = ?, currency = ?, "
      "period_start = ?, period_end = ?, opening_bani = ?, closing_bani = ?, total_transactions = ?, parsed_lines = ?, "
      "duplicates_skipped = ?, auto_applied = ?, processed_at = ? WHERE id = ?");
  st.bind(1, r.bank_account_id).bind(2, r.format).bind(3, r.status).bind(4, r.account_iban).bind(5, r.currency);
  st.bind(6, r.period_start).bind(7, r.period_end).bind(8, r.opening_bani).bind(9, r.closing_bani);
  st.bind(10, r.total_transactions).bind(11, r.parsed_lines).bind(12, r.duplicates_skipped).bind(13, r.auto_applied);
  st.bind(14, r.processed_at).bind(15, r.id);
  st.run();
}

// ?1 appears three times but takes a single bound value. If any line is still matched, in review
// or unmatched, the status becomes 'reviewed'; otherwise it becomes 'completed'. Statements not
// yet processed (processed_at NULL) keep their status.
void StatementsRepository::refresh_status(std::int64_t statement_id) {
  auto st = m_db.prepare(
      "UPDATE bank_statements SET status = CASE WHEN EXISTS (SELECT 1 FROM statement_lines WHERE statement_id = ?1 "
      "AND state IN ('matched','review','unmatched')) THEN 'reviewed' ELSE 'completed' END "
      "WHERE id = ?1 AND processed_at IS NOT NULL");
  st.bind(1, statement_id);
  st.run();
}

// An empty IBAN falls back to the tenant's active accounts, primary first and then lowest id.
std::optional<std::int64_t> StatementsRepository::account_by_iban(std::int64_t tenant_id, const std::string& iban) {
  if (iban.empty()) {
    auto st = m_db.prepare(
        "SELECT id FROM bank_accounts WHERE tenant_id = ? AND is_active = 1 ORDER BY is_primary DESC, id LIMIT 1");
    st.bind(1, tenant_id);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
  }
  // The stored IBAN is upper-cased and stripped of spaces before comparing, so the caller must
  // pass it in that normalised form.
  auto st = m_db.prepare("SELECT id FROM bank_accounts WHERE tenant_id = ? AND UPPER(REPLACE(iban, ' ', '')) = ?");
  st.bind(1, tenant_id).bind(2, iban);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

// OR IGNORE, together with the unique index on (bank_account_id, line_key), skips a line already
// stored for that account. changes() is then 0 and nullopt comes back, which lets the caller count
// duplicates. Matching columns get their schema defaults: state 'unmatched', score 0, and '[]' for
// reasons and candidates.
std::optional<std::int64_t> StatementsRepository::insert_line(const LineRow& r) {
  auto st = m_db.prepare(
      "INSERT OR IGNORE INTO statement_lines (tenant_id, statement_id, bank_account_id, line_no, value_date, "
      "booking_date, direction, amount_bani, currency, details, counterparty_name, counterparty_iban, bank_reference, "
      "line_key, counterparty_cif) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.statement_id).bind(3, r.bank_account_id).bind(4, r.line_no);
  st.bind(5, r.value_date).bind(6, r.booking_date).bind(7, r.direction).bind(8, r.amount_bani).bind(9, r.currency);
  st.bind(10, r.details).bind(11, r.counterparty_name).bind(12, r.counterparty_iban).bind(13, r.bank_reference);
  st.bind(14, r.line_key).bind(15, r.counterparty_cif);
  st.run();
  if (m_db.changes() == 0) return std::nullopt;
  return m_db.last_insert_id();
}

std::optional<LineRow> StatementsRepository::line(std::int64_t tenant_id, std::int64_t statement_id,
                                                  std::int64_t line_id) {
  auto st = m_db.prepare(std::string(kLineSelect) + "WHERE tenant_id = ? AND statement_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, statement_id).bind(3, line_id);
  if (!st.step()) return std::nullopt;
  return read_line(st);
}

// The WHERE text is built once and used by both the count and the page query. bind_where binds the
// same values in the same order and returns the next free index, so limit and offset follow the
// filter values.
std::vector<LineRow> StatementsRepository::lines(const LineQuery& q, std::int64_t& total) {
  std::string where = "WHERE tenant_id = ? AND statement_id = ?";
  // Guarded, so an empty state list adds no IN clause rather than an empty one.
  if (!q.states.empty()) where += " AND state IN (" + placeholders(q.states.size()) + ")";
  if (!q.direction.empty()) where += " AND direction = ?";
  if (!q.q.empty())
    where += " AND (details LIKE ? ESCAPE '\\' OR counterparty_name LIKE ? ESCAPE '\\' OR counterparty_iban LIKE ? "
             "ESCAPE '\\' OR bank_reference LIKE ? ESCAPE '\\' OR printf('%.2f', amount_bani / 100.0) LIKE ? ESCAPE '\\')";
  auto bind_where = [&](Statement& st) {
    int i = 1;
    st.bind(i++, q.tenant_id).bind(i++, q.statement_id);
    for (const auto& s : q.states) st.bind(i++, s);
    if (!q.direction.empty()) st.bind(i++, q.direction);
    if (!q.q.empty()) {
      const auto p = like_pattern(q.q);
      // One copy of the pattern for each of the five LIKE placeholders above.
      for (int k = 0; k < 5; ++k) st.bind(i++, p);
    }
    return i;
  };
  auto count = m_db.prepare("SELECT COUNT(*) FROM statement_lines " + where);
  bind_where(count);
  count.step();
  total = count.integer(0);
  const std::string dir = q.descending ? " DESC" : " ASC";
  // Only three column names can reach the SQL text; any other sort value orders by value_date.
  // line_no and id break ties, so pages stay stable.
  std::string order = q.sort == "amount" ? "amount_bani" + dir : q.sort == "score" ? "score" + dir : "value_date" + dir;
  auto st = m_db.prepare(std::string(kLineSelect) + where + " ORDER BY " + order + ", line_no, id LIMIT ? OFFSET ?");
  int i = bind_where(st);
  st.bind(i++, q.limit).bind(i, q.offset);
  std::vector<LineRow> out;
  while (st.step()) out.push_back(read_line(st));
  return out;
}

// Filters by statement only and returns at most `limit` lines in file order.
std::vector<LineRow> StatementsRepository::lines_in_states(std::int64_t statement_id,
                                                           const std::vector<std::string>& states, std::int64_t limit) {
  auto st = m_db.prepare(std::string(kLineSelect) + "WHERE statement_id = ? AND state IN (" +
                         placeholders(states.size()) + ") ORDER BY line_no, id LIMIT ?");
  int i = 1;
  st.bind(i++, statement_id);
  for (const auto& s : states) st.bind(i++, s);
  st.bind(i, limit);
  std::vector<LineRow> out;
  while (st.step()) out.push_back(read_line(st));
  return out;
}

std::int64_t StatementsRepository::count_state(std::int64_t statement_id, const std::string& state) {
  auto st = m_db.prepare("SELECT COUNT(*) FROM statement_lines WHERE statement_id = ? AND state = ?");
  st.bind(1, statement_id).bind(2, state);
  st.step();
  return st.integer(0);
}

// Replaces the previous matching result of the line completely; reasons and candidates are stored
// as the text given.
void StatementsRepository::save_match(std::int64_t line_id, const std::string& state, int score,
                                      const std::string& confidence, const std::string& reasons,
                                      const std::string& candidates) {
  auto st = m_db.prepare(
      "UPDATE statement_lines SET state = ?, score = ?, confidence = ?, reasons = ?, candidates = ? WHERE id = ?");
  st.bind(1, state).bind(2, score).bind(3, confidence).bind(4, reasons).bind(5, candidates).bind(6, line_id);
  st.run();
}

// The state check and the write are one UPDATE. Of two calls that start from the same state, only
// the first changes the row and returns true; the second finds the state already moved and returns
// false.
bool StatementsRepository::move_state(std::int64_t line_id, const std::vector<std::string>& from, const std::string& to,
                                      const std::optional<std::string>& applied_mode,
                                      std::optional<std::int64_t> posted_at, const std::optional<std::string>& note) {
  auto st = m_db.prepare("UPDATE statement_lines SET state = ?, applied_mode = ?, posted_at = ?, note = ? WHERE id = ? "
                         "AND state IN (" + placeholders(from.size()) + ")");
  int i = 1;
  st.bind(i++, to).bind(i++, applied_mode).bind(i++, posted_at).bind(i++, note).bind(i++, line_id);
  for (const auto& s : from) st.bind(i++, s);
  st.run();
  return m_db.changes() > 0;
}

// Gives one figure per direction and state pair that has lines. SUM is never NULL here because
// every group has at least one row and amount_bani is NOT NULL.
std::vector<StateFigure> StatementsRepository::figures(std::int64_t statement_id) {
  auto st = m_db.prepare(
      "SELECT direction, state, COUNT(*), SUM(amount_bani) FROM statement_lines WHERE statement_id = ? "
      "GROUP BY direction, state");
  st.bind(1, statement_id);
  std::vector<StateFigure> out;
  while (st.step()) out.push_back({st.text(0), st.text(1), st.integer(2), st.integer(3)});
  return out;
}

// Records what one line paid: target_type and target_id name the target, and payment_id and
// confirmation_id are optional links. The new posting's id is returned.
std::int64_t StatementsRepository::add_posting(std::int64_t tenant_id, const PostingRow& r, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO statement_postings (tenant_id, line_id, target_type, target_id, amount_bani, fee_bani, payment_id, "
      "confirmation_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, r.line_id).bind(3, r.target_type).bind(4, r.target_id).bind(5, r.amount_bani);
  st.bind(6, r.fee_bani).bind(7, r.payment_id).bind(8, r.confirmation_id).bind(9, now);
  st.run();
  return m_db.last_insert_id();
}

// Only postings not yet reversed, in the order they were made.
std::vector<PostingRow> StatementsRepository::postings(std::int64_t line_id) {
  auto st = m_db.prepare(
      "SELECT id, line_id, target_type, target_id, amount_bani, fee_bani, payment_id, confirmation_id "
      "FROM statement_postings WHERE line_id = ? AND reversed_at IS NULL ORDER BY id");
  st.bind(1, line_id);
  std::vector<PostingRow> out;
  while (st.step())
    out.push_back({st.integer(0), st.integer(1), st.text(2), st.integer(3), st.integer(4), st.integer(5),
                   st.opt_integer(6), st.opt_integer(7)});
  return out;
}

// Rows are kept and stamped rather than deleted. Postings already reversed keep their earlier
// stamp.
void StatementsRepository::reverse_postings(std::int64_t line_id, std::int64_t now) {
  auto st = m_db.prepare("UPDATE statement_postings SET reversed_at = ? WHERE line_id = ? AND reversed_at IS NULL");
  st.bind(1, now).bind(2, line_id);
  st.run();
}

// The number is 'CB-' followed by one more than the tenant's existing CB- numbers: with four of
// them, the new one is 'CB-5'. Cancelling only changes status, so cancelled confirmations still
// count and their numbers are not reused.
std::int64_t StatementsRepository::add_confirmation(std::int64_t tenant_id, std::int64_t apartment_id,
                                                    const std::string& paid_on, std::int64_t amount_bani,
                                                    std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO payment_confirmations (tenant_id, apartment_id, confirmation_number, payment_date, payment_kind, "
      "amount_bani, status, created_at) VALUES (?1, ?2, 'CB-' || (SELECT COUNT(*) + 1 FROM payment_confirmations "
      "WHERE tenant_id = ?1 AND confirmation_number LIKE 'CB-%'), ?3, 'bank_transfer', ?4, 'issued', ?5)");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, paid_on).bind(4, amount_bani).bind(5, now);
  st.run();
  return m_db.last_insert_id();
}

// Returns an empty string for an unknown id.
std::string StatementsRepository::confirmation_number(std::int64_t id) {
  auto st = m_db.prepare("SELECT confirmation_number FROM payment_confirmations WHERE id = ?");
  st.bind(1, id);
  return st.step() ? st.text(0) : std::string();
}

// Only the status changes; the row and its number stay.
void StatementsRepository::cancel_confirmation(std::int64_t id) {
  auto st = m_db.prepare("UPDATE payment_confirmations SET status = 'cancelled' WHERE id = ?");
  st.bind(1, id);
  st.run();
}

// Built in three passes over the tenant's data. `at` maps each active apartment's id to its index
// in `out`. The residents and IBANs found later are attached through that map, and rows for
// apartments not in it are dropped. debt is the apartment's balance_bani as stored.
std::vector<domain::reconciliation::Unit> StatementsRepository::units(std::int64_t tenant_id) {
  std::vector<domain::reconciliation::Unit> out;
  std::map<std::int64_t, std::size_t> at;
  auto st = m_db.prepare(
      "SELECT a.id, a.number, COALESCE(s.name, ''), COALESCE(b.name, ''), a.balance_bani FROM apartments a "
      "LEFT JOIN staircases s ON s.id = a.staircase_id LEFT JOIN buildings b ON b.id = a.building_id "
      "WHERE a.tenant_id = ? AND a.is_active = 1 ORDER BY a.id");
  st.bind(1, tenant_id);
  while (st.step()) {
    at[st.integer(0)] = out.size();
    domain::reconciliation::Unit u;
    u.id = st.integer(0);
    u.number = st.text(1);
    u.staircase = st.text(2);
    u.building = st.text(3);
    u.debt = st.integer(4);
    out.push_back(std::move(u));
  }
  // Active residents only, owners first; a missing last name leaves just the trimmed first name.
  auto names = m_db.prepare(
      "SELECT apartment_id, TRIM(first_name || ' ' || COALESCE(last_name, '')) FROM residents "
      "WHERE tenant_id = ? AND status = 'active' ORDER BY is_owner DESC, id");
  names.bind(1, tenant_id);
  while (names.step())
    if (auto it = at.find(names.integer(0)); it != at.end()) out[it->second].names.push_back(names.text(1));
  // IBANs that paid an apartment in postings not reversed, normalised to upper case without
  // spaces. DISTINCT keeps each apartment and IBAN pair once.
  auto ibans = m_db.prepare(
      "SELECT DISTINCT p.target_id, UPPER(REPLACE(l.counterparty_iban, ' ', '')) FROM statement_postings p "
      "JOIN statement_lines l ON l.id = p.line_id WHERE p.tenant_id = ? AND p.target_type = 'apartment' "
      "AND p.reversed_at IS NULL AND l.counterparty_iban <> ''");
  ibans.bind(1, tenant_id);
  while (ibans.step())
    if (auto it = at.find(ibans.integer(0)); it != at.end()) out[it->second].ibans.push_back(ibans.text(1));
  return out;
}

// The last value is what is still owed, total minus paid. Cancelled and fully paid invoices are
// excluded.
std::vector<domain::reconciliation::Invoice> StatementsRepository::open_invoices(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "SELECT i.id, i.invoice_number, COALESCE(p.name, ''), COALESCE(p.iban, ''), COALESCE(p.fiscal_code, ''), "
      "i.amount_total_bani - i.amount_paid_bani FROM provider_invoices i LEFT JOIN providers p ON p.id = i.provider_id "
      "WHERE i.tenant_id = ? AND i.status <> 'cancelled' AND i.amount_paid_bani < i.amount_total_bani ORDER BY i.id");
  st.bind(1, tenant_id);
  std::vector<domain::reconciliation::Invoice> out;
  while (st.step()) out.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.integer(5)});
  return out;
}

// In SQLite, SET expressions see the old values, so the CASE tests the new paid amount. For
// example, total 10000, paid 10000 and unpay 2500 leave 7500 paid and paid_at NULL. paid_at stays
// only if the invoice is still fully paid after the subtraction; status is not changed.
void StatementsRepository::unpay_invoice(std::int64_t tenant_id, std::int64_t invoice_id, std::int64_t amount_bani) {
  auto st = m_db.prepare(
      "UPDATE provider_invoices SET amount_paid_bani = amount_paid_bani - ?1, "
      "paid_at = CASE WHEN amount_paid_bani - ?1 >= amount_total_bani THEN paid_at ELSE NULL END "
      "WHERE tenant_id = ?2 AND id = ?3");
  st.bind(1, amount_bani).bind(2, tenant_id).bind(3, invoice_id);
  st.run();
}

// Gives '{}' both when settings is NULL and when the tenant does not exist.
std::string StatementsRepository::settings_text(std::int64_t tenant_id) {
  auto st = m_db.prepare("SELECT COALESCE(settings, '{}') FROM tenants WHERE id = ?");
  st.bind(1, tenant_id);
  return st.step() ? st.text(0) : std::string("{}");
}

// Search results for manual matching. For type "invoice", open invoices are searched by provider
// name, invoice number or remaining amount. Any other type searches active apartments by number,
// staircase, building or any resident's name. Each branch returns at most 30.
std::vector<TargetRow> StatementsRepository::targets(std::int64_t tenant_id, const std::string& type,
                                                     const std::string& q) {
  std::vector<TargetRow> out;
  const auto p = like_pattern(q);
  if (type == "invoice") {
    auto st = m_db.prepare(
        "SELECT i.id, COALESCE(p.name, '') || ' · factura ' || i.invoice_number, i.issue_date, "
        "i.amount_total_bani - i.amount_paid_bani FROM provider_invoices i LEFT JOIN providers p ON p.id = i.provider_id "
        "WHERE i.tenant_id = ? AND i.status <> 'cancelled' AND i.amount_paid_bani < i.amount_total_bani "
        "AND (COALESCE(p.name, '') LIKE ?2 ESCAPE '\\' OR i.invoice_number LIKE ?2 ESCAPE '\\' "
        "OR printf('%.2f', (i.amount_total_bani - i.amount_paid_bani) / 100.0) LIKE ?2 ESCAPE '\\') "
        "ORDER BY i.issue_date, i.id LIMIT 30");
    // The first ? takes index 1, and ?2 reuses the one escaped pattern in every LIKE.
    st.bind(1, tenant_id).bind(2, p);
    while (st.step()) out.push_back({"provider_invoice", st.integer(0), st.text(1), "Emisă " + st.text(2), st.integer(3)});
    return out;
  }
  // The subtitle is the first active resident, owners first. The ordering puts an exact match of
  // the raw q first, then sorts by number read as an integer so that "2" comes before "10", then
  // by text and id.
  auto st = m_db.prepare(
      "SELECT a.id, 'Ap. ' || a.number || CASE WHEN s.name IS NULL THEN '' ELSE ' · Sc. ' || s.name END, "
      "COALESCE((SELECT TRIM(r.first_name || ' ' || COALESCE(r.last_name, '')) FROM residents r WHERE r.apartment_id = a.id "
      "AND r.status = 'active' ORDER BY r.is_owner DESC, r.id LIMIT 1), ''), a.balance_bani FROM apartments a "
      "LEFT JOIN staircases s ON s.id = a.staircase_id LEFT JOIN buildings b ON b.id = a.building_id "
      "WHERE a.tenant_id = ?1 AND a.is_active = 1 AND (a.number LIKE ?2 ESCAPE '\\' OR COALESCE(s.name, '') LIKE ?2 "
      "ESCAPE '\\' OR COALESCE(b.name, '') LIKE ?2 ESCAPE '\\' OR EXISTS (SELECT 1 FROM residents r WHERE "
      "r.apartment_id = a.id AND (r.first_name || ' ' || COALESCE(r.last_name, '')) LIKE ?2 ESCAPE '\\')) "
      "ORDER BY CASE WHEN a.number = ?3 THEN 0 ELSE 1 END, CAST(a.number AS INTEGER), a.number, a.id LIMIT 30");
  // ?3 gets q itself, not the escaped pattern, because it is compared for equality.
  st.bind(1, tenant_id).bind(2, p).bind(3, q);
  while (st.step()) out.push_back({"apartment", st.integer(0), st.text(1), st.text(2), st.integer(3)});
  return out;
}

// Covers every statement of the tenant: outgoing lines still in review or unmatched, newest value
// date first. total counts them all, whatever limit and offset are.
std::vector<OutgoingRow> StatementsRepository::outgoing_unmatched(std::int64_t tenant_id, std::int64_t limit,
                                                                  std::int64_t offset, std::int64_t& total) {
  const char* where = "WHERE tenant_id = ? AND direction = 'out' AND state IN ('review','unmatched')";
  auto count = m_db.prepare(std::string("SELECT COUNT(*) FROM statement_lines ") + where);
  count.bind(1, tenant_id);
  count.step();
  total = count.integer(0);
  auto st = m_db.prepare(
      std::string("SELECT id, statement_id, value_date, amount_bani, counterparty_name, details, bank_reference, state "
                  "FROM statement_lines ") +
      where + " ORDER BY value_date DESC, id DESC LIMIT ? OFFSET ?");
  st.bind(1, tenant_id).bind(2, limit).bind(3, offset);
  std::vector<OutgoingRow> out;
  while (st.step())
    out.push_back({st.integer(0), st.integer(1), st.text(2), st.integer(3), st.text(4), st.text(5), st.text(6), st.text(7)});
  return out;
}

}  // namespace dv::store
