// The official payment-list documents of a generated month, laid out by domain/bill_documents from the
// stored bills. Staff holding bills.view may print them; residents may not. A month without lists has
// nothing to print (404).
#include <functional>

#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/bill_documents.h"
#include "domain/clock.h"
#include "domain/meters_photo.h"
#include "handlers/bill_documents_handlers.h"
#include "handlers/config_access.h"
#include "http/access.h"
#include "http/query.h"
#include "store/association_repository.h"
#include "store/bills_repository.h"
#include "store/tenants_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace docs = domain::documents;

namespace {

// With no association profile, an empty header is returned; send_document then falls back to the
// tenant's name.
docs::Header header_of(Service& service, std::int64_t tenant_id) {
  docs::Header h;
  store::AssociationRepository repo(service.db());
  auto profile = repo.find(tenant_id);
  if (!profile) return h;
  h.name = profile->name;
  h.fiscal_code = profile->fiscal_code.value_or("");
  // The street address often names the city and county already; they are added only when it does not.
  for (const auto* part : {&profile->address, &profile->city, &profile->county}) {
    if (!*part || part->value().empty() || h.address.find(part->value()) != std::string::npos) continue;
    h.address += (h.address.empty() ? "" : ", ") + part->value();
  }
  h.iban = profile->iban.value_or("");
  h.bank = profile->bank_name.value_or("");
  // The bank account is consulted only when the profile has no IBAN. Its bank name is used only
  // when the profile lacks one too.
  if (h.iban.empty()) {
    // The account the dues come into: the primary one, else the first with an IBAN.
    const store::BankAccountRow* pick = nullptr;
    const auto accounts = repo.bank_accounts(tenant_id);
    for (const auto& a : accounts)
      if (!a.iban.empty() && (!pick || (a.is_primary && !pick->is_primary))) pick = &a;
    if (pick) {
      h.iban = pick->iban;
      if (h.bank.empty()) h.bank = pick->bank_name;
    }
  }
  // Parsed without exceptions. Invalid or non-object settings become an empty object, which
  // complete_settings then fills.
  auto stored = json::parse(profile->settings, nullptr, false);
  if (stored.is_discarded() || !stored.is_object()) stored = json::object();
  const auto penalties = domain::complete_settings(stored).value("penalties", json::object());
  h.penalties = penalties.value("enabled", false);
  // The rate and the delay are copied only when numeric; otherwise the Header's own values stay.
  if (penalties.contains("rate_per_day") && penalties["rate_per_day"].is_number())
    h.penalty_rate_per_day = penalties["rate_per_day"].get<double>();
  if (penalties.contains("start_day_after_due") && penalties["start_day_after_due"].is_number())
    h.penalty_after_days = penalties["start_day_after_due"].get<std::int64_t>();
  return h;
}

// Shared by the three PDF endpoints: slug names the downloaded file and layout renders the
// assembled Ask.
void send_document(Service& service, const Request& req, Response& res, const char* slug,
                   const std::function<std::string(const docs::Ask&)>& layout) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Access is checked by the bills.view key alone, so any member without it, residents included,
  // gets 403.
  if (!config::holds(access, "bills.view"))
    throw HttpError(403, "Nu ai dreptul să tipărești listele de plată ale acestei asociații.");

  json errors = json::object();
  auto year = http::query_integer(req, "year", errors);
  auto month = http::query_integer(req, "month", errors);
  auto draft = http::query_integer(req, "draft", errors);
  if (!errors.contains("year") && (!year || *year < 2000 || *year > 2100))
    errors["year"] = json::array({"Anul trebuie să fie între 2000 și 2100."});
  if (!errors.contains("month") && (!month || *month < 1 || *month > 12))
    errors["month"] = json::array({"Luna trebuie să fie între 1 și 12."});
  // draft is optional; when absent, the final version is printed.
  if (!errors.contains("draft") && draft && *draft != 0 && *draft != 1)
    errors["draft"] = json::array({"Varianta trebuie să fie 1 (de verificat) sau 0 (finală)."});
  http::throw_if_errors(errors);

  store::BillsRepository repo(service.db());
  const auto today = domain::bucharest_date(service.clock().now());
  const auto rows = repo.period(access.tenant.id, *year, *month, today);
  // No stored bills for the month gives 404 before any layout work.
  if (rows.empty()) throw HttpError(404, "Nu există liste de plată generate pentru această perioadă.");

  docs::Ask ask;
  ask.header = header_of(service, access.tenant.id);
  if (ask.header.name.empty()) ask.header.name = access.tenant.name;
  ask.year = static_cast<int>(*year);
  ask.month = static_cast<int>(*month);
  ask.draft = draft.value_or(0) == 1;
  for (const auto& r : rows) {
    docs::Bill b;
    b.number = r.apartment_number;
    b.building = r.building_name.value_or("");
    b.staircase = r.staircase_name.value_or("");
    b.type = r.apartment_type;
    b.expenses = r.money.expenses;
    b.repair = r.money.repair;
    b.rolling = r.money.rolling;
    // Only the total of the carried-over amount is passed; its breakdown is not.
    b.brought = r.money.brought.total();
    b.penalties = r.money.penalties;
    b.total_due = r.money.total_due();
    b.issue_date = r.issue_date;
    b.due_date = r.due_date;
    // One lines query runs per bill.
    for (const auto& l : repo.lines(r.id)) {
      docs::Line line;
      // Lines without a category name are grouped under one fixed column name.
      line.column = l.category_name.empty() ? "Alte cheltuieli" : l.category_name;
      line.amount = l.amount_bani;
      line.quantity = l.quantity;
      line.unit = l.unit.value_or("");
      line.fund = l.fund;
      line.provider = l.provider_name.value_or("");
      line.invoice = l.invoice_number.value_or("");
      line.invoice_total = l.total_invoice_bani;
      line.sort_order = l.sort_order;
      b.lines.push_back(std::move(line));
    }
    ask.bills.push_back(std::move(b));
  }

  // The month is not zero-padded: month 3 gives "_3", and a draft adds "_draft" before ".pdf".
  const auto file = std::string(slug) + "_" + std::to_string(*year) + "_" + std::to_string(*month) +
                    (ask.draft ? "_draft" : "") + ".pdf";
  res.status = 200;
  res.set_header("Content-Disposition", "attachment; filename=\"" + file + "\"");
  res.set_header("Cache-Control", "no-store");
  res.set_content(layout(ask), "application/pdf");
}

}  // namespace

void bills_expenses_pdf(Service& service, const Request& req, Response& res) {
  send_document(service, req, res, "cheltuieli", docs::expenses_pdf);
}

void bills_summary_pdf(Service& service, const Request& req, Response& res) {
  send_document(service, req, res, "centralizator", docs::summary_pdf);
}

void bills_calculation_pdf(Service& service, const Request& req, Response& res) {
  send_document(service, req, res, "baza_calcul", docs::calculation_pdf);
}

void tenant_logo(Service& service, const Request& req, Response& res) {
  // No session is required; the tenant id comes straight from the path.
  auto logo = store::TenantsRepository(service.db()).logo(config::path_id(req));
  if (!logo) throw HttpError(404, "Asociația nu are o siglă.");
  res.status = 200;
  // Asked again each time: an administrator may replace the logo and print at once.
  res.set_header("Cache-Control", "no-cache");
  // Anything not recognised as JPEG or WebP is served as PNG.
  const auto kind = domain::image_kind(*logo);
  res.set_content(*logo, kind == domain::ImageKind::Jpeg   ? "image/jpeg"
                         : kind == domain::ImageKind::Webp ? "image/webp"
                                                           : "image/png");
}

}  // namespace dv::handlers
