// Card payments for residents (the association's own card-processor keys, their verification and the
// on/off switch), the documents a payer receives (payment confirmations and their PDF) and the
// association's funds. The secret key is stored but never answered: only its last four characters.
// Verification is a stand-in: it checks the keys' form and the callback address and signs a status
// query locally, without contacting the card processor.
#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/clock.h"
#include "domain/payment_keys.h"
#include "domain/simple_pdf.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/config_handlers.h"
#include "http/query.h"
#include "store/association_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace config;

namespace {

// An absent time becomes JSON null; a present one is formatted in Bucharest time.
json opt_time(const std::optional<std::int64_t>& t) { return t ? json(domain::format_bucharest(*t)) : json(nullptr); }

// Built from the running origin, so it changes when the service is reached at another address. The
// verification below checks its scheme.
std::string callback_url(Service& service) { return service.origin() + "/api/v1/payments/euplatesc/callback"; }

// Both keys must be present and non-empty. One key alone counts as not configured.
bool configured(const store::OnlinePaymentRow& r) {
  return r.merchant_id && !r.merchant_id->empty() && r.secret_key && !r.secret_key->empty();
}

// "available" needs the switch on, both keys, and either a successful verification or legacy keys.
// "stage" ranks active over verified over configured. So an enabled row with keys shows "active"
// even when "available" is false, for example after a failed verification.
json online_json(Service& service, const store::OnlinePaymentRow& r) {
  const bool has_keys = configured(r);
  const bool available = r.enabled && has_keys && (r.verified.value_or(false) || r.legacy);
  std::string stage = "none";
  if (r.enabled && has_keys) stage = "active";
  else if (has_keys && r.verified.value_or(false)) stage = "verified";
  else if (has_keys) stage = "configured";
  // Stored checks are JSON text. Text that cannot be parsed, or that is not an array, is answered
  // as an empty list instead of failing the request.
  json checks = json::parse(r.last_checks, nullptr, false);
  if (!checks.is_array()) checks = json::array();
  json warnings = json::array();
  if (r.legacy) warnings.push_back("Cheile provin dintr-o configurare veche și nu au fost verificate aici.");
  // Only masked forms of both keys leave the service; the raw values are never put into the
  // answer.
  return {{"configured", has_keys},
          {"credentials_source", has_keys ? "tenant" : "none"},
          {"merchant_id_masked", r.merchant_id ? json(domain::mask_secret(*r.merchant_id)) : json(nullptr)},
          {"secret_key_masked", r.secret_key ? json(domain::mask_secret(*r.secret_key)) : json(nullptr)},
          {"secret_configured", r.secret_key.has_value() && !r.secret_key->empty()},
          {"mode", r.mode},
          {"legacy", r.legacy},
          {"verified", r.verified ? json(*r.verified) : json(nullptr)},
          {"verified_at", opt_time(r.verified_at)},
          {"last_result", opt(r.last_result)},
          {"last_message", opt(r.last_message)},
          {"last_checks", checks},
          {"auto_enable", r.auto_enable},
          {"enabled", r.enabled},
          {"enabled_at", opt_time(r.enabled_at)},
          {"enabled_by", opt(r.enabled_by_name)},
          {"available", available},
          {"stage", stage},
          {"callback_url", callback_url(service)},
          {"warnings", warnings}};
}

// The signed-in caller and their access to the association, kept together because the enable and
// verify steps record who switched payments on.
struct Online {
  http::Caller caller;
  http::TenantAccess access;
};

// Checks run in order (user, then association, then permission), so each later check can rely on
// the earlier ones having passed. Any failure throws before a handler reads the row.
Online online_manager(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_permission(access, "payments.online_settings");
  return {caller, access};
}

// Platform administrators pass whatever their association role is; everyone else needs a staff
// role.
void require_payment_staff(const http::TenantAccess& access) {
  if (!access.platform_admin && !domain::is_staff_role(access.role)) throw HttpError(403, kRefused);
}

// Throws 404 when the association does not exist. Settings text that is not a JSON object is
// treated as empty, so callers can always index into the result.
json stored_settings(store::AssociationRepository& repo, std::int64_t tenant_id) {
  auto profile = repo.find(tenant_id);
  if (!profile) throw HttpError(404, "Asociația nu a fost găsită.");
  auto j = json::parse(profile->settings, nullptr, false);
  return j.is_object() ? j : json::object();
}

// Formats a year and month as "YYYY-MM". For example, year 2024 and month 3 give "2024-03".
std::string month_of(std::int64_t year, std::int64_t month) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld", static_cast<long long>(year), static_cast<long long>(month));
  return buf;
}

// Answers the stored funds together with a suggested rolling-fund amount based on recent charges.
json funds_answer(Service& service, store::AssociationRepository& repo, std::int64_t tenant_id) {
  auto stored = stored_settings(repo, tenant_id);
  // The average of what the apartments were charged in the six months before this one: recent enough
  // to follow the prices, long enough to smooth out a winter month.
  const auto today = domain::bucharest_date(service.clock().now());
  // Relies on the Bucharest date starting "YYYY-MM". Stepping back one month, month 1 becomes
  // month 12 of the previous year.
  std::int64_t year = std::stoll(today.substr(0, 4));
  std::int64_t month = std::stoll(today.substr(5, 2)) - 1;
  if (month == 0) month = 12, --year;
  // The window covers six months, ending with the previous month. If the previous month is 2, then
  // from_month is -3, which becomes 9 of the previous year.
  std::int64_t from_year = year;
  std::int64_t from_month = month - 5;
  if (from_month < 1) from_month += 12, --from_year;
  // The average comes back in bani and is converted to lei in the answer.
  const auto average = repo.average_monthly_charges(tenant_id, month_of(from_year, from_month), month_of(year, month));
  return {{"funds", domain::funds_json(stored.value("funds", json::object()))},
          {"hint",
           {{"rolling_monthly", domain::bani_to_lei(average)},
            {"rolling_note",
             "Fondul de rulment acoperă cheltuielile curente până la încasarea cotelor; de regulă, cât media "
             "cheltuielilor lunare."},
            {"repair_note",
             "Fondul de reparații se colectează pentru lucrările la părțile comune; legea recomandă repartizarea pe "
             "cota-parte indiviză."},
            {"custom_note", "Fonduri cu destinație specială, hotărâte de adunarea generală (ex. fond lift, fond asfaltare)."}}}};
}

}  // namespace

// Reads the row for the caller's association and answers it in the masked form.
Reply show_online_payments(Service& service, const Request& req) {
  auto ctx = online_manager(service, req);
  auto row = store::AssociationRepository(service.db()).online_payments(ctx.access.tenant.id);
  return {200, {{"data", online_json(service, row)}}};
}

Reply update_online_payments(Service& service, const Request& req) {
  auto ctx = online_manager(service, req);
  store::AssociationRepository repo(service.db());
  auto row = repo.online_payments(ctx.access.tenant.id);
  http::Body body(req);
  const auto& raw = body.raw();
  // Trimmed keys; an empty value means "keep the stored key" rather than "clear it".
  auto merchant = domain::trim(body.text("merchant_id").value_or(""));
  auto secret = domain::trim(body.text("secret_key").value_or(""));
  if (!merchant.empty()) {
    if (auto problem = domain::merchant_id_problem(merchant); !problem.empty()) body.fail("merchant_id", problem);
  }
  if (!secret.empty()) {
    if (auto problem = domain::secret_key_problem(secret); !problem.empty()) body.fail("secret_key", problem);
  }
  // When no keys are stored yet, both must be sent. A request that only changes auto_enable is
  // exempt, so the toggle can be saved before any keys exist.
  if (!configured(row)) {
    if (merchant.empty() && !body.failed("merchant_id") && !raw.contains("auto_enable"))
      body.fail("merchant_id", "Introdu identificatorul comerciantului.");
    if (secret.empty() && !body.failed("secret_key") && !raw.contains("auto_enable"))
      body.fail("secret_key", "Introdu cheia secretă.");
    // This catches the auto_enable case where only one key was sent, and names the missing one, as
    // long as no other error was recorded first.
    if ((merchant.empty() != secret.empty()) && !body.has_errors()) {
      body.fail(merchant.empty() ? "merchant_id" : "secret_key",
                merchant.empty() ? "Introdu identificatorul comerciantului." : "Introdu cheia secretă.");
    }
  }
  // The mode changes only when the request sends it. Any value other than "live" or "test" is
  // rejected.
  if (raw.contains("mode")) {
    auto mode = body.text("mode").value_or("live");
    if (mode != "live" && mode != "test") body.fail("mode", "Modul este „live” sau „test”.");
    else row.mode = mode;
  }
  // A present but unreadable auto_enable value counts as true.
  if (raw.contains("auto_enable")) row.auto_enable = body.boolean("auto_enable").value_or(true);
  // All validation finishes before anything is written, so a rejected request leaves the stored
  // row unchanged.
  body.throw_if_errors();

  json answer = json::object();
  // Keys count as new only when a non-empty submitted value differs from the stored one. Resending
  // the same keys keeps the verification and the on/off state.
  const bool new_keys = (!merchant.empty() && merchant != row.merchant_id.value_or("")) ||
                        (!secret.empty() && secret != row.secret_key.value_or(""));
  if (new_keys) {
    // Captured before the reset so the notice can say whether payments were stopped.
    const bool was_active = row.enabled;
    if (!merchant.empty()) row.merchant_id = merchant;
    if (!secret.empty()) row.secret_key = secret;
    // New keys have not been verified: payments stop until the connection is tested again.
    row.legacy = false;
    row.verified.reset();
    row.verified_at.reset();
    row.last_result.reset();
    row.last_message.reset();
    row.last_checks = "[]";
    row.enabled = false;
    row.enabled_at.reset();
    row.enabled_by.reset();
    answer["notice"] = was_active ? "Cheile au fost salvate. Plățile online s-au oprit până când testezi din nou conexiunea."
                                  : "Cheile au fost salvate. Testează conexiunea ca să poți activa plățile.";
  }
  // The row is saved even without new keys, so mode and auto_enable changes persist. The answer is
  // read back from the store.
  repo.save_online_payments(ctx.access.tenant.id, row);
  answer["data"] = online_json(service, repo.online_payments(ctx.access.tenant.id));
  return {200, answer};
}

Reply verify_online_payments(Service& service, const Request& req) {
  auto ctx = online_manager(service, req);
  store::AssociationRepository repo(service.db());
  auto row = repo.online_payments(ctx.access.tenant.id);
  // Verification needs both stored keys; the key checks below dereference them.
  if (!configured(row)) throw HttpError(422, "Salvează mai întâi cheile asociației, apoi testează conexiunea.");

  json checks = json::array();
  // Each check appends its result and returns whether it passed. Because "ok &= check(...)" always
  // evaluates its right side, every check is listed even after one has failed.
  auto check = [&](const char* key, const char* label, bool ok, const std::string& detail) {
    checks.push_back({{"key", key}, {"label", label}, {"status", ok ? "ok" : "failed"}, {"detail", detail}});
    return ok;
  };
  bool ok = true;
  auto merchant_problem = domain::merchant_id_problem(*row.merchant_id);
  ok &= check("merchant_id", "Identificator comerciant", merchant_problem.empty(),
              merchant_problem.empty() ? "Formatul este corect." : merchant_problem);
  auto key_problem = domain::secret_key_problem(*row.secret_key);
  ok &= check("secret_key", "Cheie secretă", key_problem.empty(), key_problem.empty() ? "Formatul este corect." : key_problem);
  const auto callback = callback_url(service);
  // Only the scheme prefix is checked; the address is not contacted.
  bool callback_ok = callback.rfind("https://", 0) == 0 || callback.rfind("http://", 0) == 0;
  ok &= check("callback_url", "Adresa de confirmare", callback_ok, "Plățile se confirmă la " + callback + ".");
  // This passes exactly when the secret key check passes, since no query is sent anywhere.
  ok &= check("signed_query", "Interogare semnată", key_problem.empty(),
              "Interogarea de stare a fost semnată local cu cheia salvată; serviciul de test nu contactează EuPlătesc.");

  const auto now = service.clock().now();
  // A failure records verified = false but leaves the earlier verified_at in place. It does not
  // switch off payments that are already enabled, although online_json then reports them as
  // unavailable unless the keys are legacy.
  row.verified = ok;
  if (ok) row.verified_at = now;
  row.last_result = ok ? "success" : "failed";
  row.last_message = ok ? "Cheile au formatul corect și interogarea semnată a fost construită." : "Verificarea a găsit probleme.";
  row.last_checks = checks.dump();
  bool auto_enabled = false;
  // Switches payments on only after a successful check with auto_enable set, and records the
  // caller as the one who enabled them.
  if (ok && row.auto_enable && !row.enabled) {
    row.enabled = true;
    row.enabled_at = now;
    row.enabled_by = ctx.caller.user.id;
    auto_enabled = true;
  }
  repo.save_online_payments(ctx.access.tenant.id, row);
  return {200,
          {{"status", online_json(service, repo.online_payments(ctx.access.tenant.id))},
           {"result", *row.last_result},
           {"message", *row.last_message},
           {"checks", checks},
           {"auto_enabled", auto_enabled}}};
}

// Requires both keys and a successful verification, or legacy keys.
Reply enable_online_payments(Service& service, const Request& req) {
  auto ctx = online_manager(service, req);
  store::AssociationRepository repo(service.db());
  auto row = repo.online_payments(ctx.access.tenant.id);
  if (!configured(row) || !(row.verified.value_or(false) || row.legacy))
    throw HttpError(422, "Plățile online se pot activa doar după o verificare reușită a cheilor.");
  // Calling this again on enabled payments writes nothing, so the original enabled_at and
  // enabled_by are kept.
  if (!row.enabled) {
    row.enabled = true;
    row.enabled_at = service.clock().now();
    row.enabled_by = ctx.caller.user.id;
    repo.save_online_payments(ctx.access.tenant.id, row);
  }
  return {200, {{"data", online_json(service, repo.online_payments(ctx.access.tenant.id))}, {"message", "Plățile online sunt active."}}};
}

// Clears only the switch. Keys, verification state and the last enabled_at/enabled_by stay, so
// enabling again needs no new verification.
Reply disable_online_payments(Service& service, const Request& req) {
  auto ctx = online_manager(service, req);
  store::AssociationRepository repo(service.db());
  auto row = repo.online_payments(ctx.access.tenant.id);
  row.enabled = false;
  repo.save_online_payments(ctx.access.tenant.id, row);
  return {200,
          {{"data", online_json(service, repo.online_payments(ctx.access.tenant.id))},
           {"message", "Plățile online au fost dezactivate."}}};
}

// "proposal" is a fixed mapping of each payment kind to a document type, answered alongside the
// association's own settings.
Reply payment_confirmation_settings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_payment_staff(access);
  store::AssociationRepository repo(service.db());
  auto settings = domain::complete_settings(stored_settings(repo, access.tenant.id));
  const auto& payments = settings["payments"];
  return {200,
          {{"data",
            {{"modes", payments["documents"]},
             {"proposal",
              {{"cash", "receipt"}, {"bank_transfer", "confirmation"}, {"online", "confirmation"},
               {"reconciliation", "confirmation"}}},
             {"confirmation_series", payments["confirmation_series"]}}}}};
}

Reply list_payment_confirmations(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_payment_staff(access);
  json errors = json::object();
  // Paging errors are gathered and thrown before any database query is made.
  auto paging = http::read_paging(req, errors, 8, 100);
  http::throw_if_errors(errors);
  store::AssociationRepository repo(service.db());
  json data = json::array();
  for (const auto& c : repo.payment_confirmations(access.tenant.id, paging.per_page, paging.offset())) {
    data.push_back({{"id", c.id},
                    {"confirmation_number", c.confirmation_number},
                    {"payment_date", c.payment_date},
                    {"payment_kind", c.payment_kind},
                    {"amount", domain::bani_to_lei(c.amount_bani)},
                    {"apartment_number", opt(c.apartment_number)},
                    {"status", c.status}});
  }
  // The total count lets the client build page navigation alongside this page of rows.
  return {200, http::page_envelope(data, paging, repo.count_payment_confirmations(access.tenant.id))};
}

void payment_confirmation_pdf(Service& service, const Request& req, Response& res) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_payment_staff(access);
  // Looked up within the caller's association, so an id from another association gives 404.
  auto c = store::AssociationRepository(service.db()).payment_confirmation(access.tenant.id, path_id(req));
  if (!c) throw HttpError(404, "Confirmarea de plată nu a fost găsită.");
  // Splits bani into lei and two-digit bani with a decimal comma; for example, 12345 bani prints
  // "123,45 lei".
  char amount[48];
  std::snprintf(amount, sizeof amount, "%lld,%02lld lei", static_cast<long long>(c->amount_bani / 100),
                static_cast<long long>(c->amount_bani % 100));
  std::vector<domain::PdfLine> lines = {
      {access.tenant.name, 12, true},
      {"Confirmare de plată " + c->confirmation_number, 16, true},
      {"Document informativ, fără valoare fiscală. Dovada plății este extrasul de cont.", 10, false},
      {"", 10, false},
      {"Data plății: " + c->payment_date, 11, false},
      {"Apartamentul: " + c->apartment_number.value_or("—"), 11, false},
      {std::string("Suma: ") + amount, 11, false},
  };
  // A cancelled confirmation still downloads, marked with an extra line.
  if (c->status == "cancelled") lines.push_back({"ANULATĂ", 14, true});
  res.status = 200;
  // The file name is built from the confirmation number.
  res.set_header("Content-Disposition", "attachment; filename=\"confirmare_plata_" + c->confirmation_number + ".pdf\"");
  res.set_content(domain::simple_pdf(lines), "application/pdf");
}

// Any staff member may read the funds; changing them needs more.
Reply show_funds_settings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_payment_staff(access);
  store::AssociationRepository repo(service.db());
  return {200, {{"data", funds_answer(service, repo, access.tenant.id)}}};
}

Reply update_funds_settings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Saving requires full control or platform administration, which is stricter than the staff
  // check used for reading.
  if (!access.platform_admin && !is_full_control(access.role)) throw HttpError(403, kRefused);
  http::Body body(req);
  const auto& raw = body.raw();
  if (!raw.contains("funds")) throw http::validation_error("funds", "Trimite setările fondurilor.");
  store::AssociationRepository repo(service.db());
  auto profile = *repo.find(access.tenant.id);
  auto stored = stored_settings(repo, access.tenant.id);
  // Merges the sent funds over the stored ones. Its per-field errors are passed back through the
  // body, so they reach the client in the same form as other validation errors.
  auto outcome = domain::merge_funds(stored.value("funds", json::object()), raw["funds"]);
  for (auto& [field, messages] : outcome.errors.items())
    for (const auto& m : messages) body.fail(field, m.get<std::string>());
  body.throw_if_errors();
  // Only the "funds" key is replaced; the other stored settings are written back unchanged.
  stored["funds"] = outcome.settings;
  profile.settings = stored.dump();
  repo.update(profile);
  // The answer is rebuilt from the store, so it shows what was actually saved along with a freshly
  // computed hint.
  auto answer = funds_answer(service, repo, access.tenant.id);
  return {200, {{"data", answer}, {"message", "Setările fondurilor au fost salvate."}}};
}

}  // namespace dv::handlers
