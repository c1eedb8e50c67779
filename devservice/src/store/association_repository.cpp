/*
 * Reads and writes an association's profile, bank accounts, card-processor configuration and
 * payment confirmations. Two shared SELECT prefixes end with "tenant_id = ?1 " and a trailing
 * space, so callers append either an ORDER BY or an extra "AND ... = ?2"; each has a read_* helper
 * that decodes its column order, and the two must change together. Keeping a single primary bank
 * account takes two calls: write the account, then clear_other_primaries with its id. Amounts are
 * whole bani in 64-bit integers.
 */
#include "store/association_repository.h"

namespace dv::store {

namespace {

// The correlated subquery adds up the account's movements on every read, so movements_bani is
// computed here and never stored; COALESCE gives 0 for an account with no movements.
const char* kAccountSelect =
    "SELECT b.id, b.tenant_id, b.account_name, b.account_type, b.iban, b.bank_name, b.currency, "
    "b.opening_balance_bani, (SELECT COALESCE(SUM(m.amount_bani), 0) FROM bank_account_movements m "
    "WHERE m.bank_account_id = b.id), b.is_active, b.is_primary, b.notes FROM bank_accounts b WHERE b.tenant_id = ?1 ";

// Indexes follow kAccountSelect's column order. The two flags are stored as integers and any
// nonzero value reads as true; notes is the only column read as optional.
BankAccountRow read_account(Statement& st) {
  BankAccountRow b;
  b.id = st.integer(0);
  b.tenant_id = st.integer(1);
  b.account_name = st.text(2);
  b.account_type = st.text(3);
  b.iban = st.text(4);
  b.bank_name = st.text(5);
  b.currency = st.text(6);
  b.opening_balance_bani = st.integer(7);
  b.movements_bani = st.integer(8);
  b.is_active = st.integer(9) != 0;
  b.is_primary = st.integer(10) != 0;
  b.notes = st.opt_text(11);
  return b;
}

// The LEFT JOIN keeps confirmations whose apartment_id is NULL or matches no apartment; their
// apartment_number is then empty.
const char* kConfirmationSelect =
    "SELECT c.id, c.confirmation_number, c.payment_date, c.payment_kind, c.amount_bani, a.number, c.status "
    "FROM payment_confirmations c LEFT JOIN apartments a ON a.id = c.apartment_id WHERE c.tenant_id = ?1 ";

// Indexes follow kConfirmationSelect's column order.
PaymentConfirmationRow read_confirmation(Statement& st) {
  PaymentConfirmationRow r;
  r.id = st.integer(0);
  r.confirmation_number = st.text(1);
  r.payment_date = st.text(2);
  r.payment_kind = st.text(3);
  r.amount_bani = st.integer(4);
  r.apartment_number = st.opt_text(5);
  r.status = st.text(6);
  return r;
}

}  // namespace

// settings comes back as raw JSON text and is not parsed here. An unknown tenant id gives nullopt.
std::optional<AssociationProfile> AssociationRepository::find(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "SELECT id, name, slug, fiscal_code, address, city, county, iban, bank_name, settings FROM tenants WHERE id = ?");
  st.bind(1, tenant_id);
  if (!st.step()) return std::nullopt;
  AssociationProfile p;
  p.id = st.integer(0);
  p.name = st.text(1);
  p.slug = st.text(2);
  p.fiscal_code = st.opt_text(3);
  p.address = st.opt_text(4);
  p.city = st.opt_text(5);
  p.county = st.opt_text(6);
  p.iban = st.opt_text(7);
  p.bank_name = st.opt_text(8);
  p.settings = st.text(9);
  return p;
}

// slug is not in the SET list, so it keeps its stored value whatever the profile holds.
void AssociationRepository::update(const AssociationProfile& p) {
  auto st = m_db.prepare(
      "UPDATE tenants SET name = ?, fiscal_code = ?, address = ?, city = ?, county = ?, iban = ?, bank_name = ?, "
      "settings = ? WHERE id = ?");
  st.bind(1, p.name).bind(2, p.fiscal_code).bind(3, p.address).bind(4, p.city).bind(5, p.county).bind(6, p.iban);
  st.bind(7, p.bank_name).bind(8, p.settings).bind(9, p.id);
  st.run();
}

std::vector<BankAccountRow> AssociationRepository::bank_accounts(std::int64_t tenant_id) {
  // The primary account comes first, then active accounts before inactive ones, then ascending id.
  auto st = m_db.prepare(std::string(kAccountSelect) + "ORDER BY b.is_primary DESC, b.is_active DESC, b.id");
  st.bind(1, tenant_id);
  std::vector<BankAccountRow> out;
  while (st.step()) out.push_back(read_account(st));
  return out;
}

std::optional<BankAccountRow> AssociationRepository::bank_account(std::int64_t tenant_id, std::int64_t id) {
  // The extra condition uses ?2 because the prefix already binds ?1; the prefix's trailing space
  // keeps "AND" apart from the previous token.
  auto st = m_db.prepare(std::string(kAccountSelect) + "AND b.id = ?2");
  st.bind(1, tenant_id).bind(2, id);
  if (st.step()) return read_account(st);
  return std::nullopt;
}

// b.id and movements_bani are not written; the new id is read with last_insert_id right after the
// insert.
std::int64_t AssociationRepository::create_bank_account(const BankAccountRow& b, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO bank_accounts (tenant_id, account_name, account_type, iban, bank_name, currency, "
      "opening_balance_bani, is_active, is_primary, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, b.tenant_id).bind(2, b.account_name).bind(3, b.account_type).bind(4, b.iban).bind(5, b.bank_name);
  st.bind(6, b.currency).bind(7, b.opening_balance_bani).bind(8, b.is_active).bind(9, b.is_primary).bind(10, b.notes);
  st.bind(11, now);
  st.run();
  return m_db.last_insert_id();
}

// The tenant_id condition makes an account id from another association match no row, so the call
// then changes nothing.
void AssociationRepository::update_bank_account(const BankAccountRow& b) {
  auto st = m_db.prepare(
      "UPDATE bank_accounts SET account_name = ?, account_type = ?, iban = ?, bank_name = ?, currency = ?, "
      "opening_balance_bani = ?, is_active = ?, is_primary = ?, notes = ? WHERE id = ? AND tenant_id = ?");
  st.bind(1, b.account_name).bind(2, b.account_type).bind(3, b.iban).bind(4, b.bank_name).bind(5, b.currency);
  st.bind(6, b.opening_balance_bani).bind(7, b.is_active).bind(8, b.is_primary).bind(9, b.notes).bind(10, b.id);
  st.bind(11, b.tenant_id);
  st.run();
}

// Example: accounts 1, 2 and 3 with except_id 2 leave 1 and 3 non-primary and do not touch 2, so 2
// is primary only if its own flag was already set.
void AssociationRepository::clear_other_primaries(std::int64_t tenant_id, std::int64_t except_id) {
  auto st = m_db.prepare("UPDATE bank_accounts SET is_primary = 0 WHERE tenant_id = ? AND id <> ?");
  st.bind(1, tenant_id).bind(2, except_id);
  st.run();
}

// Each row is added into movements_bani by kAccountSelect's subquery, which sums by
// bank_account_id alone.
void AssociationRepository::add_bank_movement(std::int64_t tenant_id, std::int64_t account_id, const std::string& date,
                                              const std::string& description, std::int64_t amount_bani) {
  auto st = m_db.prepare(
      "INSERT INTO bank_account_movements (tenant_id, bank_account_id, movement_date, description, amount_bani) "
      "VALUES (?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, account_id).bind(3, date).bind(4, description).bind(5, amount_bani);
  st.run();
}

// The LEFT JOIN leaves enabled_by_name empty when enabled_by is NULL or names no user.
OnlinePaymentRow AssociationRepository::online_payments(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "SELECT o.merchant_id, o.secret_key, o.mode, o.legacy, o.verified, o.verified_at, o.last_result, "
      "o.last_message, o.last_checks, o.auto_enable, o.enabled, o.enabled_at, o.enabled_by, u.name "
      "FROM online_payment_configs o LEFT JOIN users u ON u.id = o.enabled_by WHERE o.tenant_id = ?");
  st.bind(1, tenant_id);
  OnlinePaymentRow r;
  // No stored row gives a default-constructed OnlinePaymentRow: mode "live", auto_enable true,
  // enabled false, every optional empty.
  if (!st.step()) return r;
  r.merchant_id = st.opt_text(0);
  r.secret_key = st.opt_text(1);
  r.mode = st.text(2);
  r.legacy = st.integer(3) != 0;
  // A NULL verified column leaves the optional empty, which callers can tell apart from a stored
  // 0.
  if (!st.is_null(4)) r.verified = st.integer(4) != 0;
  r.verified_at = st.opt_integer(5);
  r.last_result = st.opt_text(6);
  r.last_message = st.opt_text(7);
  r.last_checks = st.text(8);
  r.auto_enable = st.integer(9) != 0;
  r.enabled = st.integer(10) != 0;
  r.enabled_at = st.opt_integer(11);
  r.enabled_by = st.opt_integer(12);
  r.enabled_by_name = st.opt_text(13);
  return r;
}

// The upsert on tenant_id keeps at most one configuration row per association; every column, NULLs
// included, is replaced by the row's values. enabled_by_name is read only and not stored.
void AssociationRepository::save_online_payments(std::int64_t tenant_id, const OnlinePaymentRow& r) {
  auto st = m_db.prepare(
      "INSERT INTO online_payment_configs (tenant_id, merchant_id, secret_key, mode, legacy, verified, verified_at, "
      "last_result, last_message, last_checks, auto_enable, enabled, enabled_at, enabled_by) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (tenant_id) DO UPDATE SET "
      "merchant_id = excluded.merchant_id, secret_key = excluded.secret_key, mode = excluded.mode, "
      "legacy = excluded.legacy, verified = excluded.verified, verified_at = excluded.verified_at, "
      "last_result = excluded.last_result, last_message = excluded.last_message, last_checks = excluded.last_checks, "
      "auto_enable = excluded.auto_enable, enabled = excluded.enabled, enabled_at = excluded.enabled_at, "
      "enabled_by = excluded.enabled_by");
  st.bind(1, tenant_id).bind(2, r.merchant_id).bind(3, r.secret_key).bind(4, r.mode).bind(5, r.legacy);
  st.bind(6, r.verified).bind(7, r.verified_at).bind(8, r.last_result).bind(9, r.last_message);
  st.bind(10, r.last_checks).bind(11, r.auto_enable).bind(12, r.enabled).bind(13, r.enabled_at).bind(14, r.enabled_by);
  st.run();
}

std::vector<PaymentConfirmationRow> AssociationRepository::payment_confirmations(std::int64_t tenant_id,
                                                                                 std::int64_t limit,
                                                                                 std::int64_t offset) {
  // Newest payment_date first; among rows with the same date, the higher id comes first. The
  // appended LIMIT and OFFSET use ?2 and ?3 after the prefix's ?1.
  auto st = m_db.prepare(std::string(kConfirmationSelect) +
                         "ORDER BY c.payment_date DESC, c.id DESC LIMIT ?2 OFFSET ?3");
  st.bind(1, tenant_id).bind(2, limit).bind(3, offset);
  std::vector<PaymentConfirmationRow> out;
  while (st.step()) out.push_back(read_confirmation(st));
  return out;
}

std::int64_t AssociationRepository::count_payment_confirmations(std::int64_t tenant_id) {
  // Applies the same tenant filter as payment_confirmations, so the count matches the rows that
  // paging walks through.
  auto st = m_db.prepare("SELECT COUNT(*) FROM payment_confirmations WHERE tenant_id = ?");
  st.bind(1, tenant_id);
  st.step();
  return st.integer(0);
}

std::optional<PaymentConfirmationRow> AssociationRepository::payment_confirmation(std::int64_t tenant_id,
                                                                                  std::int64_t id) {
  auto st = m_db.prepare(std::string(kConfirmationSelect) + "AND c.id = ?2");
  st.bind(1, tenant_id).bind(2, id);
  if (st.step()) return read_confirmation(st);
  return std::nullopt;
}

// A nullopt apartment_id binds NULL; the confirmation then lists no apartment number.
std::int64_t AssociationRepository::add_payment_confirmation(std::int64_t tenant_id,
                                                             std::optional<std::int64_t> apartment_id,
                                                             const PaymentConfirmationRow& r, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO payment_confirmations (tenant_id, apartment_id, confirmation_number, payment_date, payment_kind, "
      "amount_bani, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, r.confirmation_number).bind(4, r.payment_date);
  st.bind(5, r.payment_kind).bind(6, r.amount_bani).bind(7, r.status).bind(8, now);
  st.run();
  return m_db.last_insert_id();
}

std::int64_t AssociationRepository::average_monthly_charges(std::int64_t tenant_id, const std::string& from_month,
                                                            const std::string& to_month) {
  // The inner query groups positive debits by the first seven characters of entry_date (YYYY-MM),
  // keeping months from from_month to to_month inclusive as text; the outer query sums the monthly
  // totals and counts the months. Months with no charge give no group and do not lower the
  // average.
  auto st = m_db.prepare(
      "SELECT COALESCE(SUM(total), 0), COUNT(*) FROM (SELECT substr(entry_date, 1, 7) AS month, SUM(debit_bani) AS total "
      "FROM apartment_ledger WHERE tenant_id = ? AND debit_bani > 0 AND substr(entry_date, 1, 7) BETWEEN ? AND ? "
      "GROUP BY month)");
  st.bind(1, tenant_id).bind(2, from_month).bind(3, to_month);
  st.step();
  const auto total = st.integer(0);
  const auto months = st.integer(1);
  // Integer division truncates. Example: two charged months of 30000 and 50001 bani, with an
  // uncharged month between them, give 80001 / 2 = 40000; no charged month gives 0 instead of a
  // division by zero.
  return months == 0 ? 0 : total / months;
}

}  // namespace dv::store
