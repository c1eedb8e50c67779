// The association's record: identity, the account shown on documents and the settings (partial
// changes merged into what is stored, every value checked as the settings screen checks it, plus
// the IBAN's check digits and the fiscal code's control digit); the stand-in for the tax authority's
// company lookup; the bank accounts. Only administrators and presidents change the record; an
// accountant may change the penalty settings alone (the penalties screen saves them).
#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/fiscal_codes.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/config_handlers.h"
#include "store/association_repository.h"
#include "store/tenants_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace config;

namespace {


// Parses without exceptions. Malformed text or a non-object, such as an array, gives an empty
// object, so a damaged stored document reads as no settings instead of an error.
json parse_settings(const std::string& text) {
  auto j = json::parse(text, nullptr, false);
  return j.is_object() ? j : json::object();
}

json association_json(const store::AssociationProfile& p) {
  // The reply carries complete_settings of the stored document, not the stored text itself.
  auto stored = parse_settings(p.settings);
  return {{"id", p.id},
          {"name", p.name},
          {"slug", p.slug},
          {"fiscal_code", opt(p.fiscal_code)},
          {"address", opt(p.address)},
          {"city", opt(p.city)},
          {"county", opt(p.county)},
          {"iban", opt(p.iban)},
          {"bank_name", opt(p.bank_name)},
          {"settings", domain::complete_settings(stored)}};
}

// A text member read from the raw body: absent → untouched; null or blank → empty; else trimmed and
// checked (one line unless `multiline`, at most `max` characters).
std::optional<std::string> text_member(http::Body& body, const std::string& field, size_t max,
                                       const std::string& too_long, bool multiline = false) {
  const auto& raw = body.raw();
  auto it = raw.find(field);
  if (it == raw.end()) return std::nullopt;
  // Null means clear: the member comes back as an empty text, which callers turn into a reset or a
  // refusal.
  if (it->is_null()) return std::string();
  if (!it->is_string()) {
    body.fail(field, "Câmpul „" + field + "” trebuie să fie text.");
    return std::nullopt;
  }
  auto text = domain::trim(it->get<std::string>());
  // A text problem is reported only when the length is within max. An over-long text gets only the
  // too_long message, so each field gets one message.
  if (auto problem = domain::check_text(text, multiline ? domain::TextKind::Note : domain::TextKind::Line);
      !problem.empty() && domain::utf8_length(text) <= max) {
    body.fail(field, problem);
    return std::nullopt;
  }
  if (domain::utf8_length(text) > max) {
    body.fail(field, too_long);
    return std::nullopt;
  }
  return text;
}

// Turns a cleared text into an absent value for nullable columns.
std::optional<std::string> null_if_empty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// Who may write which part of the record.
void require_writer(const http::TenantAccess& access, const json& raw) {
  if (access.platform_admin || is_full_control(access.role)) return;
  if (access.role == "accountant") {
    // The accountant exception holds only for a body that is exactly {"settings": {"penalties":
    // ...}}. Any other member, even next to penalties, refuses the whole request.
    bool only_penalties = raw.is_object() && raw.size() == 1 && raw.contains("settings") && raw["settings"].is_object() &&
                          raw["settings"].size() == 1 && raw["settings"].contains("penalties");
    if (only_penalties) return;
  }
  throw HttpError(403, kRefused);
}

// Changes ASCII letters only; bytes of other characters, such as multibyte UTF-8, are left as they
// are.
std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The stand-in's register of companies: the seeded associations and one VAT-paying firm. The real
// service asks the tax authority; this one never calls out.
struct Company {
  const char* cui;
  const char* name;
  const char* address;
  const char* city;
  const char* county;
  bool vat_payer;
};
// Entries are matched by the digits of the requested code. Entries marked vat_payer get the RO
// prefix on the fiscal_code they return.
const Company kCompanies[] = {
    {"31894520", "ASOCIATIA DE PROPRIETARI BLOC DEMO", "Str. Exemplului nr. 10", "București", "Sector 3", false},
    {"42377180", "ASOCIATIA DE PROPRIETARI VILA TEST", "Str. Livezii nr. 4", "Cluj-Napoca", "Cluj", false},
    {"29504162", "EXEMPLU SERVICII IMOBILIARE SRL", "Bd. Demonstrației nr. 7", "București", "Sector 2", true},
};

json account_json(const store::BankAccountRow& b) {
  return {{"id", b.id},
          {"account_name", b.account_name},
          {"account_type", b.account_type},
          {"iban", b.iban},
          {"bank_name", b.bank_name},
          {"currency", b.currency},
          {"opening_balance", domain::bani_to_lei(b.opening_balance_bani)},
          {"current_balance", domain::bani_to_lei(b.opening_balance_bani + b.movements_bani)},
          {"is_active", b.is_active},
          {"is_primary", b.is_primary},
          {"notes", opt(b.notes)}};
}

void require_account_writer(const http::TenantAccess& access) {
  // Only platform admins and full-control roles manage bank accounts; the accountant exception in
  // require_writer does not apply here.
  if (!access.platform_admin && !is_full_control(access.role)) throw HttpError(403, kRefused);
}

// Applies the members present in the body onto the account and checks the result.
void apply_account(http::Body& body, store::BankAccountRow& b, bool creating) {
  const auto& raw = body.raw();
  // On create a name is required, so absent, null and blank all fail. On update a null or blank
  // name is refused rather than cleared.
  if (creating || raw.contains("account_name")) {
    auto name = text_member(body, "account_name", 120, "Denumirea are cel mult 120 de caractere.");
    if (name && name->empty()) body.fail("account_name", "Denumirea este obligatorie.");
    else if (name) b.account_name = *name;
    else if (creating && !body.failed("account_name")) body.fail("account_name", "Denumirea este obligatorie.");
  }
  if (raw.contains("account_type")) {
    // A null type falls back to "current".
    auto type = body.text("account_type").value_or("current");
    if (type != "current" && type != "collector" && type != "savings" && type != "other")
      body.fail("account_type", "Tipul contului nu este cunoscut.");
    else b.account_type = type;
  }
  if (creating || raw.contains("iban")) {
    // The IBAN is normalized before it is checked. An empty result is refused both on create and
    // on update, so an account's IBAN cannot be cleared.
    auto iban = domain::normalize_iban(body.text("iban").value_or(""));
    // Skipped when body.text itself recorded a failure, for example for a non-text member.
    if (!body.failed("iban")) {
      if (iban.empty()) body.fail("iban", "Scrie IBAN-ul contului.");
      else if (auto problem = domain::iban_problem(iban); !problem.empty()) body.fail("iban", problem);
      else b.iban = iban;
    }
  }
  if (creating || raw.contains("bank_name")) {
    auto bank = text_member(body, "bank_name", 120, "Numele băncii are cel mult 120 de caractere.");
    if ((bank && bank->empty()) || (!bank && creating && !body.failed("bank_name")))
      body.fail("bank_name", "Banca este obligatorie.");
    else if (bank) b.bank_name = *bank;
  }
  if (raw.contains("currency")) {
    auto currency = upper(domain::trim(body.text("currency").value_or("")));
    // A blank or null currency becomes RON.
    if (currency.empty()) currency = "RON";
    // The currency must be exactly three ASCII letters after upper-casing, so "eur" is stored as
    // "EUR".
    bool letters = currency.size() == 3;
    for (char c : currency) letters = letters && c >= 'A' && c <= 'Z';
    if (!letters) body.fail("currency", "Trei litere, ex.: RON.");
    else b.currency = currency;
  }
  if (raw.contains("opening_balance")) {
    double lei = 0;
    std::int64_t bani = 0;
    const auto& v = raw["opening_balance"];
    // Null or a blank string resets the balance to zero. Otherwise both read_number and
    // lei_to_bani must succeed.
    if (v.is_null() || (v.is_string() && domain::trim(v.get<std::string>()).empty())) b.opening_balance_bani = 0;
    else if (!domain::read_number(v, lei) || !domain::lei_to_bani(lei, bani)) body.fail("opening_balance", "Scrie o sumă validă.");
    else b.opening_balance_bani = bani;
  }
  if (raw.contains("notes")) {
    auto notes = text_member(body, "notes", 1000, "Observațiile au cel mult 1.000 de caractere.", true);
    if (notes) b.notes = null_if_empty(*notes);
  }
  if (raw.contains("is_primary")) b.is_primary = body.boolean("is_primary").value_or(false);
  // A null is_active means active, while a null is_primary means not primary.
  if (raw.contains("is_active")) b.is_active = body.boolean("is_active").value_or(true);
  // Checked on the merged row, so deactivating an account that is already primary is refused even
  // when is_primary is not sent. The check runs only when no other error was recorded.
  if (b.is_primary && !b.is_active && !body.has_errors())
    body.fail("is_active", "Contul principal trebuie să fie activ.");
  body.throw_if_errors();
}

}  // namespace

Reply show_association(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  // The tenant comes from the path id through access_to, not from the request's tenant.
  auto access = http::access_to(service, caller, path_id(req));
  auto profile = store::AssociationRepository(service.db()).find(access.tenant.id);
  if (!profile) throw HttpError(404, "Asociația nu a fost găsită.");
  auto data = association_json(*profile);
  const bool has_logo = store::TenantsRepository(service.db()).logo(profile->id).has_value();
  // logo_url is the tenant's logo route when a logo is stored, and null otherwise.
  data["logo_url"] = has_logo ? json("/api/v1/tenants/" + std::to_string(profile->id) + "/logo") : json(nullptr);
  return {200, {{"data", data}}};
}

Reply update_association(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::access_to(service, caller, path_id(req));
  http::Body body(req);
  // Permission is decided from the raw body before any field is read.
  require_writer(access, body.raw());
  store::AssociationRepository repo(service.db());
  auto profile = *repo.find(access.tenant.id);
  const auto& raw = body.raw();

  if (raw.contains("name")) {
    auto name = text_member(body, "name", 255, "Numele nu poate depăși 255 de caractere.");
    if (name && name->empty()) body.fail("name", "Numele asociației este obligatoriu.");
    else if (name) profile.name = *name;
  }
  if (raw.contains("fiscal_code")) {
    auto code = text_member(body, "fiscal_code", 20, "CUI-ul nu poate depăși 20 de caractere.");
    if (code && !code->empty()) {
      if (auto problem = domain::cui_problem(*code); !problem.empty()) body.fail("fiscal_code", problem);
      else profile.fiscal_code = upper(domain::normalize_iban(*code));  // blanks out, "ro" as "RO"
    } else if (code) {
      profile.fiscal_code.reset();
    }
  }
  // Absent address, city and county members are left untouched; null or blank values clear them.
  if (auto address = text_member(body, "address", 500, "Adresa nu poate depăși 500 de caractere.", true))
    profile.address = null_if_empty(*address);
  if (auto city = text_member(body, "city", 120, "Localitatea nu poate depăși 120 de caractere."))
    profile.city = null_if_empty(*city);
  if (auto county = text_member(body, "county", 120, "Județul nu poate depăși 120 de caractere."))
    profile.county = null_if_empty(*county);
  // Null, or a text that is blank after normalization, clears the IBAN. Any other type is refused.
  if (raw.contains("iban")) {
    if (raw["iban"].is_null() || raw["iban"].is_string()) {
      auto iban = raw["iban"].is_null() ? std::string() : domain::normalize_iban(raw["iban"].get<std::string>());
      if (iban.empty()) profile.iban.reset();
      else if (auto problem = domain::iban_problem(iban); !problem.empty()) body.fail("iban", problem);
      else profile.iban = iban;
    } else {
      body.fail("iban", "Câmpul „iban” trebuie să fie text.");
    }
  }
  if (auto bank = text_member(body, "bank_name", 255, "Numele băncii nu poate depăși 255 de caractere."))
    profile.bank_name = null_if_empty(*bank);

  auto stored = parse_settings(profile.settings);
  if (raw.contains("settings")) {
    domain::SettingsContext context;
    // The last issued receipt number, taken from the completed stored settings, is passed to
    // merge_settings as context.
    context.last_issued_receipt = domain::complete_settings(stored)["receipt"]["last_issued_number"].get<std::int64_t>();
    auto outcome = domain::merge_settings(stored, raw["settings"], context);
    // Each field's messages from the merge are recorded on the body, so they are reported together
    // with the other field errors.
    for (auto& [field, messages] : outcome.errors.items())
      for (const auto& m : messages) body.fail(field, m.get<std::string>());
    if (outcome.ok()) {
      // The funds live in the same document; they are changed through /funds/settings.
      outcome.settings.erase("funds");
      // Any funds member sent here is discarded, and the stored funds are put back unchanged.
      if (stored.contains("funds")) outcome.settings["funds"] = stored["funds"];
      profile.settings = outcome.settings.dump();
    }
  }
  // Nothing is written unless every member, settings included, passed its checks.
  body.throw_if_errors();
  repo.update(profile);
  return {200, {{"data", association_json(*repo.find(access.tenant.id))}, {"message", "Setările au fost salvate."}}};
}

Reply anaf_lookup(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!access.platform_admin && !domain::is_staff_role(access.role)) throw HttpError(403, kRefused);
  http::Body body(req);
  auto text = body.text("cui").value_or("");
  body.throw_if_errors();
  // The digits are computed before the check but used only after it passes, for the match and for
  // the 404 message.
  auto digits = domain::cui_digits(text);
  if (auto problem = domain::cui_problem(text); !problem.empty()) throw http::validation_error("cui", problem);
  for (const auto& c : kCompanies) {
    // Compares the digits from cui_digits with each entry's code; when nothing matches, the 404
    // names those digits.
    if (digits != c.cui) continue;
    const std::string code = c.vat_payer ? std::string("RO") + c.cui : std::string(c.cui);
    return {200,
            {{"data",
              {{"name", c.name},
               {"address", c.address},
               {"city", c.city},
               {"county", c.county},
               {"is_tva_payer", c.vat_payer},
               {"fiscal_code", code},
               {"cui", c.cui},
               {"status", "Activ"}}}}};
  }
  throw HttpError(404, "ANAF nu are nicio firmă cu CUI-ul " + digits + ".");
}

Reply list_bank_accounts(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!access.platform_admin && !domain::is_staff_role(access.role)) throw HttpError(403, kRefused);
  json data = json::array();
  for (const auto& b : store::AssociationRepository(service.db()).bank_accounts(access.tenant.id))
    data.push_back(account_json(b));
  return {200, {{"data", data}}};
}

Reply create_bank_account(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_account_writer(access);
  http::Body body(req);
  store::BankAccountRow b;
  b.tenant_id = access.tenant.id;
  apply_account(body, b, true);
  store::AssociationRepository repo(service.db());
  // The association's first account is its primary one.
  if (repo.bank_accounts(access.tenant.id).empty()) b.is_primary = true;
  b.id = repo.create_bank_account(b, service.clock().now());
  // Runs after the insert because it needs the new id; it demotes the tenant's other accounts.
  if (b.is_primary) repo.clear_other_primaries(access.tenant.id, b.id);
  return {201, {{"data", account_json(*repo.bank_account(access.tenant.id, b.id))}, {"message", "Contul a fost adăugat."}}};
}

Reply update_bank_account(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_account_writer(access);
  store::AssociationRepository repo(service.db());
  auto b = repo.bank_account(access.tenant.id, path_id(req));
  if (!b) throw HttpError(404, "Contul nu a fost găsit.");
  const bool was_primary = b->is_primary;
  http::Body body(req);
  apply_account(body, *b, false);
  // A primary account cannot be demoted directly. Making another account primary demotes this one
  // through clear_other_primaries.
  if (was_primary && !b->is_primary) {
    throw http::validation_error("is_primary", "Alege alt cont principal: asociația are mereu unul.");
  }
  repo.update_bank_account(*b);
  // Saving an account as primary demotes the tenant's other accounts.
  if (b->is_primary) repo.clear_other_primaries(access.tenant.id, b->id);
  return {200, {{"data", account_json(*repo.bank_account(access.tenant.id, b->id))}, {"message", "Contul a fost actualizat."}}};
}

}  // namespace dv::handlers
