// The cash book. Reading it needs one of the payment keys (the staff roles the screen is offered to);
// writing belongs to the roles that record cash (admin, president, treasurer, accountant). A payment
// that names a provider invoice pays it in the request's one transaction, never above its remainder,
// so a refused operation leaves neither the entry nor the invoice changed.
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
#include "store/books_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace books = domain::books;

namespace {

// Reading needs either of the two payment keys. config::holds lets platform admins through without
// a role check. A refusal happens before the query is read.
http::TenantAccess cash_reader(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!config::holds(access, "payments.record_cash") && !config::holds(access, "payments.record_bank"))
    throw HttpError(403, config::kRefused);
  return access;
}

// A fixed list of roles, separate from the permission keys, so holding a payment key is enough to
// read but not to write.
bool writes_cash_book(const http::TenantAccess& a) {
  return a.platform_admin || a.role == "admin" || a.role == "president" || a.role == "treasurer" ||
         a.role == "accountant";
}

// The amount is stored in bani and shown in lei. Optional columns come out as null through opt.
json entry_json(const store::CashEntryRow& e) {
  return {{"id", e.id},
          {"entry_date", e.entry_date},
          {"type", e.type},
          {"amount", domain::bani_to_lei(e.amount_bani)},
          {"document_type", e.document_type},
          {"document_number", opt(e.document_number)},
          {"description", e.description},
          {"category", opt(e.category)},
          {"notes", opt(e.notes)},
          {"receipt_id", opt(e.receipt_id)},
          {"provider_invoice_id", opt(e.provider_invoice_id)}};
}

struct Range {
  std::string from;
  std::string to;
};

// `from` and `to` of the query, both optional: from the first entry ever to today.
Range read_range(Service& service, const Request& req, json& errors) {
  // By default the range runs from 1900-01-01 to today's Bucharest date. Dates stay "YYYY-MM-DD"
  // strings, whose text order matches calendar order, so plain comparison works.
  Range r{"1900-01-01", domain::bucharest_date(service.clock().now())};
  // A parameter that is missing or empty keeps its default. A malformed one records a message and
  // also keeps its default.
  for (auto [name, target] : {std::pair{"from", &r.from}, std::pair{"to", &r.to}}) {
    if (!req.has_param(name)) continue;
    auto value = req.get_param_value(name);
    if (value.empty()) continue;
    if (!domain::is_calendar_date(value)) errors[name] = json::array({"Data trebuie scrisă ca AAAA-LL-ZZ."});
    else *target = value;
  }
  // The order check runs only when both dates were accepted, so a bad `from` does not also produce
  // this message. Example: from=2026-03-10 with to=2026-03-01 gives a message under "to".
  if (errors.empty() && r.from > r.to)
    errors["to"] = json::array({"Sfârșitul perioadei este înaintea începutului."});
  return r;
}

// Reads the operation's members into `row`, collecting every message in `body`.
void read_operation(http::Body& body, store::CashEntryRow& row, const std::string& today) {
  // Every field is checked even after an earlier one fails, so the caller gets all messages in one
  // reply.
  const auto& raw = body.raw();
  row.entry_date = domain::trim(body.text("entry_date").value_or(""));
  if (row.entry_date.empty()) body.fail("entry_date", "Alege data operațiunii.");
  else if (!domain::is_calendar_date(row.entry_date)) body.fail("entry_date", "Data trebuie scrisă ca AAAA-LL-ZZ.");
  else if (row.entry_date > today) body.fail("entry_date", "Data operațiunii nu poate fi în viitor.");

  row.type = body.text("type").value_or("income");
  if (row.type != "income" && row.type != "expense") body.fail("type", "Tipul operațiunii este încasare sau plată.");

  // The amount must be present, not null, numeric, convertible to bani, and at least 1 ban (0,01
  // lei). Example: 12.5 becomes 1250 bani.
  double lei = 0;
  if (!raw.contains("amount") || raw["amount"].is_null() || !domain::read_number(raw["amount"], lei) ||
      !domain::lei_to_bani(lei, row.amount_bani) || row.amount_bani < 1)
    body.fail("amount", "Suma trebuie să fie cel puțin 0,01 lei.");

  row.document_type = body.text("document_type").value_or("chitanta");
  // An empty string sent by the client falls back to a receipt, the same as an absent field.
  if (row.document_type.empty()) row.document_type = "chitanta";
  if (!books::is_cash_document_type(row.document_type)) body.fail("document_type", "Tipul documentului nu este cunoscut.");

  auto number = domain::trim(body.text("document_number").value_or(""));
  // The length is counted in UTF-8 characters, not bytes, so diacritics count as one each.
  if (domain::utf8_length(number) > 100) body.fail("document_number", "Numărul documentului are cel mult 100 de caractere.");
  else if (!number.empty()) row.document_number = number;

  row.description = domain::trim(body.text("description").value_or(""));
  if (row.description.empty()) body.fail("description", "Scrie o explicație pentru operațiune.");
  else if (domain::utf8_length(row.description) > 500) body.fail("description", "Explicația are cel mult 500 de caractere.");

  auto category = body.text("category").value_or("");
  if (!category.empty() && !books::is_cash_category(category)) body.fail("category", "Categoria nu este cunoscută.");
  else if (!category.empty()) row.category = category;

  auto notes = domain::trim(body.text("notes").value_or(""));
  if (!notes.empty()) row.notes = notes;

  // The invoice link is read only when the field is present and not null. It is refused on income,
  // because only an expense pays an invoice.
  if (raw.contains("provider_invoice_id") && !raw["provider_invoice_id"].is_null()) {
    auto id = body.integer("provider_invoice_id");
    if (id && row.type != "expense") body.fail("provider_invoice_id", "Doar o plată poate achita o factură de furnizor.");
    else if (id) row.provider_invoice_id = *id;
  }
}

}  // namespace

Reply list_cash_register(Service& service, const Request& req) {
  auto access = cash_reader(service, req);
  json errors = json::object();
  const auto range = read_range(service, req, errors);
  // Defaults to 100 entries per page, with 500 as the largest page.
  auto paging = http::read_paging(req, errors, 100, 500);
  http::throw_if_errors(errors);
  store::BooksRepository repo(service.db());
  json data = json::array();
  for (const auto& e : repo.cash_entries(access.tenant.id, range.from, range.to, paging.per_page, paging.offset()))
    data.push_back(entry_json(e));
  // The total count uses the same range as the page, so paging matches the filter.
  return {200, http::page_envelope(std::move(data), paging, repo.count_cash_entries(access.tenant.id, range.from, range.to))};
}

Reply cash_register_summary(Service& service, const Request& req) {
  auto access = cash_reader(service, req);
  json errors = json::object();
  const auto range = read_range(service, req, errors);
  http::throw_if_errors(errors);
  store::BooksRepository repo(service.db());
  // Income and expense are summed only within the range, while the balance includes every entry up
  // to `to`, including entries before `from`.
  const auto totals = repo.cash_totals(access.tenant.id, range.from, range.to);
  const auto balance = repo.cash_balance_until(access.tenant.id, range.to);
  return {200,
          {{"data",
            {{"from", range.from},
             {"to", range.to},
             {"total_income", domain::bani_to_lei(totals.income_bani)},
             {"total_expense", domain::bani_to_lei(totals.expense_bani)},
             {"balance", domain::bani_to_lei(balance)},
             {"ceiling", domain::bani_to_lei(books::kCashCeilingBani)},
             {"over_ceiling", books::over_cash_ceiling(balance)}}}}};
}

// Writing is decided by role, not by permission key. The whole operation is validated before
// anything is stored.
Reply add_cash_operation(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!writes_cash_book(access)) throw HttpError(403, config::kRefused);
  http::Body body(req);
  store::CashEntryRow row;
  row.tenant_id = access.tenant.id;
  row.created_by = caller.user.id;
  read_operation(body, row, domain::bucharest_date(service.clock().now()));
  body.throw_if_errors();

  store::BooksRepository repo(service.db());
  // The invoice checks run before any write, so a refused amount leaves both the invoice and the
  // book unchanged.
  if (row.provider_invoice_id) {
    auto invoice = repo.invoice_due(access.tenant.id, *row.provider_invoice_id);
    if (!invoice) throw http::validation_error("provider_invoice_id", "Factura nu a fost găsită.");
    if (invoice->status == "cancelled")
      throw http::validation_error("provider_invoice_id", "Factura este anulată; nu se mai plătește.");
    if (auto problem = books::invoice_payment_problem(row.amount_bani, invoice->total_bani, invoice->paid_bani);
        !problem.empty())
      throw http::validation_error("amount", problem);
    // A category the client chose is kept; otherwise a payment to a provider is filed under
    // "furnizori".
    if (!row.category) row.category = "furnizori";
    // Only a payment equal to the remaining amount passes the entry date to pay_invoice. A partial
    // payment passes no date.
    const bool settles = row.amount_bani == books::invoice_remainder(invoice->total_bani, invoice->paid_bani);
    repo.pay_invoice(access.tenant.id, invoice->id, row.amount_bani,
                     settles ? domain::parse_iso(row.entry_date) : std::nullopt);
  }
  // The entry is inserted after the invoice is paid, then read back so the reply shows the row as
  // stored.
  row.id = repo.add_cash_entry(row, service.clock().now());
  return {201,
          {{"data", entry_json(*repo.cash_entry(access.tenant.id, row.id))},
           {"message", row.type == "income" ? "Încasarea a fost înregistrată" : "Plata a fost înregistrată"}}};
}

}  // namespace dv::handlers
