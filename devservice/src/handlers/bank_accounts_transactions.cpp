// One bank account's book. Reading it needs payments.record_bank (the staff roles the bank books are
// offered to); recording a movement by hand belongs to the roles that write the bank books (admin,
// president, accountant). Each movement is listed with the account's balance after it, counted from
// the opening balance over the movements in date order, whatever page is asked for.
#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/books.h"
#include "domain/clock.h"
#include "domain/validation.h"
#include "handlers/cash_register_handlers.h"
#include "handlers/config_access.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/association_repository.h"
#include "store/books_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace books = domain::books;

namespace {

// Writing is decided by role name, unlike reading, which checks the payments.record_bank key.
// Platform admins always pass.
bool writes_bank_movements(const http::TenantAccess& a) {
  return a.platform_admin || a.role == "admin" || a.role == "president" || a.role == "accountant";
}

// The amount is always shown positive, with the sign moved into type. For example, signed_bani
// -12345 becomes a debit of 123.45 lei.
json movement_json(const store::BankMovementRow& m, books::Bani balance_after) {
  return {{"id", m.id},
          {"bank_account_id", m.bank_account_id},
          {"transaction_date", m.date},
          {"type", m.signed_bani < 0 ? "debit" : "credit"},
          {"description", m.description},
          {"amount", domain::bani_to_lei(m.signed_bani < 0 ? -m.signed_bani : m.signed_bani)},
          {"balance_after", domain::bani_to_lei(balance_after)},
          {"document_number", opt(m.document_number)},
          {"category", opt(m.category)},
          {"reference", opt(m.reference)},
          {"notes", opt(m.notes)},
          {"receipt_id", opt(m.receipt_id)}};
}

// The account is looked up within the caller's tenant, so another tenant's account id gets the
// same 404 as a missing one.
store::BankAccountRow account_of(Service& service, const http::TenantAccess& access, const Request& req) {
  auto account = store::AssociationRepository(service.db()).bank_account(access.tenant.id, config::path_id(req));
  if (!account) throw HttpError(404, "Contul nu a fost găsit.");
  return *account;
}

// Returns nullopt both for text that is blank after trimming and for text over max characters;
// only the latter records an error.
std::optional<std::string> optional_line(http::Body& body, const std::string& field, size_t max,
                                         const std::string& too_long) {
  auto text = domain::trim(body.text(field).value_or(""));
  if (domain::utf8_length(text) > max) {
    body.fail(field, too_long);
    return std::nullopt;
  }
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

Reply list_bank_transactions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "payments.record_bank");
  const auto account = account_of(service, access, req);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 50, 500);
  http::throw_if_errors(errors);

  // after[i] is the balance after rows[i]. It is computed over the whole book, not the page, so
  // balance_after is right on any page.
  const auto rows = store::BooksRepository(service.db()).bank_movements(access.tenant.id, account.id);
  std::vector<books::Movement> moves;
  moves.reserve(rows.size());
  for (const auto& r : rows) moves.push_back({r.date, r.id, r.signed_bani});
  const auto after = books::balances_after(account.opening_balance_bani, moves);

  // Newest first, so the first page holds the latest movements.
  json data = json::array();
  const auto total = static_cast<std::int64_t>(rows.size());
  // The loop reads rows from the end, so rows are taken oldest first. With 120 rows and offset()
  // 50 on a 50-row page, k runs 50..99 and i runs 69 down to 20.
  for (std::int64_t k = paging.offset(); k < total && k < paging.offset() + paging.per_page; ++k) {
    const auto i = static_cast<size_t>(total - 1 - k);
    data.push_back(movement_json(rows[i], after[i]));
  }
  auto envelope = http::page_envelope(std::move(data), paging, total);
  envelope["opening_balance"] = domain::bani_to_lei(account.opening_balance_bani);
  // The current balance is the opening balance plus the net of all movements, whichever page was
  // asked for.
  envelope["current_balance"] = domain::bani_to_lei(account.opening_balance_bani + books::net(moves));
  return {200, envelope};
}

Reply add_bank_transaction(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!writes_bank_movements(access)) throw HttpError(403, config::kRefused);
  const auto account = account_of(service, access, req);
  http::Body body(req);
  const auto& raw = body.raw();
  store::BankMovementRow row;
  row.tenant_id = access.tenant.id;
  row.bank_account_id = account.id;
  row.created_by = caller.user.id;

  // Dates are compared as strings. This works because YYYY-MM-DD sorts chronologically; "today" is
  // taken in Bucharest time.
  row.date = domain::trim(body.text("transaction_date").value_or(""));
  if (row.date.empty()) body.fail("transaction_date", "Alege data tranzacției.");
  else if (!domain::is_calendar_date(row.date)) body.fail("transaction_date", "Data trebuie scrisă ca AAAA-LL-ZZ.");
  else if (row.date > domain::bucharest_date(service.clock().now()))
    body.fail("transaction_date", "Data tranzacției nu poate fi în viitor.");

  // When type is absent, the movement is taken as a credit.
  const auto type = body.text("type").value_or("credit");
  if (type != "credit" && type != "debit") body.fail("type", "Tipul tranzacției este încasare sau plată.");

  row.description = domain::trim(body.text("description").value_or(""));
  if (row.description.empty()) body.fail("description", "Scrie descrierea.");

  double lei = 0;
  std::int64_t bani = 0;
  // A missing, null, non-numeric or unconvertible amount, and any amount under one ban, all get
  // the same error.
  if (!raw.contains("amount") || raw["amount"].is_null() || !domain::read_number(raw["amount"], lei) ||
      !domain::lei_to_bani(lei, bani) || bani < 1)
    body.fail("amount", "Suma trebuie să fie un număr mai mare decât zero.");
  // If the amount failed, bani is still 0 here, but throw_if_errors stops before the row is saved.
  row.signed_bani = type == "debit" ? -bani : bani;

  auto category = body.text("category").value_or("");
  // An empty category means none. A non-empty one must be a known bank category.
  if (!category.empty() && !books::is_bank_category(category)) body.fail("category", "Categoria nu este cunoscută.");
  else if (!category.empty()) row.category = category;
  row.document_number = optional_line(body, "document_number", 100, "Documentul are cel mult 100 de caractere.");
  row.reference = optional_line(body, "reference", 140, "Referința are cel mult 140 de caractere.");
  auto notes = domain::trim(body.text("notes").value_or(""));
  if (!notes.empty()) row.notes = notes;
  // The inactive-account error is added only when nothing else failed, so it appears on its own.
  if (!account.is_active && !body.has_errors())
    body.fail("bank_account_id", "Contul este inactiv; activează-l înainte să înregistrezi tranzacții.");
  body.throw_if_errors();

  store::BooksRepository repo(service.db());
  // After the insert, the whole book is reread to find the new row's balance, since a back-dated
  // movement sits before later ones. If the row is not found again, the reply is 500.
  row.id = repo.add_bank_movement(row);
  const auto rows = repo.bank_movements(access.tenant.id, account.id);
  std::vector<books::Movement> moves;
  for (const auto& r : rows) moves.push_back({r.date, r.id, r.signed_bani});
  const auto after = books::balances_after(account.opening_balance_bani, moves);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == row.id)
      return {201, {{"data", movement_json(rows[i], after[i])}, {"message", "Tranzacția a fost înregistrată."}}};
  throw HttpError(500, "Tranzacția nu a putut fi citită după salvare.");
}

}  // namespace dv::handlers
