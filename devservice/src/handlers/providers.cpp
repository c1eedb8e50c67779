// Providers of the association, the invoice intake counters the register shows, and the payments sent
// to providers that no bank statement has confirmed yet (with their cancellation, which is audited).
#include <charconv>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/validation.h"
#include "handlers/invoice_access.h"
#include "handlers/invoice_handlers.h"
#include "handlers/provider_invoice_json.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/provider_invoices_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// A payment waiting longer than this is flagged in the register.
constexpr std::int64_t kAlertDays = 7;

// Absent optional text goes out as null, so all six keys are always present.
json provider_json(const store::ProviderRow& p) {
  auto opt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  return {{"id", p.id},           {"name", p.name},           {"fiscal_code", opt(p.fiscal_code)},
          {"iban", opt(p.iban)},  {"bank_name", opt(p.bank_name)}, {"is_active", p.is_active}};
}

// Signed whole days from one YYYY-MM-DD text to another, read at fixed positions: from the 28th to
// the 2nd of the next month, in a 30-day month, gives 4.
std::int64_t days_between(const std::string& from, const std::string& to) {
  auto days = [](const std::string& d) {
    return domain::days_from_civil(std::stoi(d.substr(0, 4)), static_cast<unsigned>(std::stoi(d.substr(5, 2))),
                                   static_cast<unsigned>(std::stoi(d.substr(8, 2))));
  };
  return days(to) - days(from);
}

}  // namespace

// is_active accepts 1 or true and 0 or false; any other value, or none, leaves active unset, so no
// activity filter is passed to providers.
Reply list_providers(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_reader(access);
  std::optional<bool> active;
  const auto flag = req.get_param_value("is_active");
  if (flag == "1" || flag == "true") active = true;
  else if (flag == "0" || flag == "false") active = false;
  json data = json::array();
  for (const auto& p : store::ProviderInvoicesRepository(service.db()).providers(access.tenant.id, active))
    data.push_back(provider_json(p));
  // Every provider goes into a single page; per_page is at least 1, so an empty list does not
  // report a page size of zero.
  const auto total = static_cast<std::int64_t>(data.size());
  return {200,
          {{"data", data}, {"current_page", 1}, {"last_page", 1}, {"per_page", std::max<std::int64_t>(total, 1)},
           {"total", total}}};
}

// Each field error is collected on body and thrown together at throw_if_errors, before anything is
// stored.
Reply create_provider(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_writer(access);
  http::Body body(req);
  store::ProviderRow p;
  p.tenant_id = access.tenant.id;
  p.name = domain::trim(body.required_text("name", "Numele furnizorului este obligatoriu."));
  if (domain::utf8_length(p.name) > 150) body.fail("name", "Numele furnizorului poate avea cel mult 150 de caractere.");
  // Absent, or blank after trimming, gives nullopt. Text over max fails the field but is still
  // returned, because errors only surface at the final throw.
  auto optional_text = [&](const char* field, size_t max, const std::string& message) -> std::optional<std::string> {
    auto v = body.text(field);
    if (!v) return std::nullopt;
    auto t = domain::trim(*v);
    if (t.empty()) return std::nullopt;
    if (domain::utf8_length(t) > max) body.fail(field, message);
    return t;
  };
  p.fiscal_code = optional_text("fiscal_code", 20, "Codul fiscal poate avea cel mult 20 de caractere.");
  p.iban = optional_text("iban", 34, "IBAN-ul poate avea cel mult 34 de caractere.");
  // Spaces are stripped after the length check, so the 34 limit applies to the text as sent,
  // spaces included.
  if (p.iban) p.iban->erase(std::remove(p.iban->begin(), p.iban->end(), ' '), p.iban->end());
  p.bank_name = optional_text("bank_name", 100, "Numele băncii poate avea cel mult 100 de caractere.");
  // A request without is_active creates an active provider.
  p.is_active = body.boolean("is_active").value_or(true);
  body.throw_if_errors();
  p.created_at = service.clock().now();
  store::ProviderInvoicesRepository repo(service.db());
  // The answer is built from the row as sent plus its new id, not reloaded from the store.
  p.id = repo.create_provider(p);
  return {201, {{"data", provider_json(p)}}};
}

Reply invoice_intake_counters(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_reader(access);
  // The bulk intake does not exist in this service yet: nothing waits in it.
  json counters = {{"pending_review", 0}, {"verified", 0}, {"rejected", 0},   {"duplicate", 0},
                   {"failed", 0},         {"not_invoice", 0}, {"processing", 0}, {"clean", 0},
                   {"efactura_pending", 0}, {"budget", {{"used", 0}, {"cap", 0}}}};
  return {200, {{"data", counters}}};
}

// Every unconfirmed payment is read and measured, then paged in memory: the summary covers all of
// them, while data holds only the requested page.
Reply unconfirmed_provider_payments(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_reader(access);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 50, 200);
  http::throw_if_errors(errors);
  const auto today = domain::bucharest_date(service.clock().now());
  auto rows = store::ProviderInvoicesRepository(service.db()).unconfirmed_payments(access.tenant.id);
  std::int64_t total_bani = 0;
  std::int64_t overdue = 0;
  json all = json::array();
  for (const auto& p : rows) {
    const auto sent = domain::bucharest_date(p.sent_at);
    // Days from the Bucharest sending date to today, not below zero. Overdue means strictly more
    // than kAlertDays, so a payment sent 7 days ago is not flagged yet and one sent 8 days ago is.
    const auto days = std::max<std::int64_t>(0, days_between(sent, today));
    total_bani += p.amount_bani;
    if (days > kAlertDays) ++overdue;
    all.push_back({{"id", p.id},
                   {"provider_invoice_id", p.invoice_id},
                   {"provider_name", p.provider_name},
                   {"invoice_number", p.invoice_number},
                   {"amount", lei(p.amount_bani)},
                   {"sent_at", domain::format_bucharest(p.sent_at)},
                   {"days_waiting", days},
                   {"overdue", days > kAlertDays}});
  }
  json page = json::array();
  // The offset is clamped to the list size, so a page past the end comes back empty instead of
  // indexing out of range.
  const auto offset = static_cast<size_t>(std::min<std::int64_t>(paging.offset(), static_cast<std::int64_t>(all.size())));
  for (size_t i = offset; i < all.size() && page.size() < static_cast<size_t>(paging.per_page); ++i) page.push_back(all[i]);
  auto envelope = http::page_envelope(page, paging, static_cast<std::int64_t>(all.size()));
  envelope["summary"] = {{"count", rows.size()},
                         {"total", lei(total_bani)},
                         {"overdue_count", overdue},
                         {"alert_days", kAlertDays}};
  return {200, envelope};
}

// The payment id comes from the first path capture; text that from_chars cannot read leaves id at
// 0.
Reply cancel_sent_provider_payment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_writer(access);
  std::int64_t id = 0;
  const std::string raw = req.matches[1];
  std::from_chars(raw.data(), raw.data() + raw.size(), id);
  store::ProviderInvoicesRepository repo(service.db());
  auto status = repo.payment_status(access.tenant.id, id);
  if (!status) throw HttpError(404, "Plata nu a fost găsită.");
  // Cancelling twice answers the same: a retried call after a lost answer must not fail.
  if (*status == "cancelled") return {200, {{"message", "Plata trimisă a fost anulată."}}};
  // Only a payment still in the sent state goes on to be cancelled; any status other than sent or
  // cancelled is refused with 409.
  if (*status != "sent") throw HttpError(409, "Plata a fost deja confirmată în extras și nu se mai poate anula.");
  // The payment is read before cancel_payment, so the audit entry records the invoice, number and
  // amount it had; one now stamps both the cancellation and the audit.
  const auto payment = repo.payment(access.tenant.id, id);
  const auto now = service.clock().now();
  repo.cancel_payment(access.tenant.id, id, now);
  repo.audit(access.tenant.id, caller.user.id, "provider_payment.cancel_sent", "provider_payment", id,
             json({{"provider_invoice_id", payment->invoice_id},
                   {"invoice_number", payment->invoice_number},
                   {"amount", lei(payment->amount_bani)}})
                 .dump(),
             now);
  return {200, {{"message", "Plata trimisă a fost anulată."}}};
}

}  // namespace dv::handlers
