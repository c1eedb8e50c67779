// Receipts. Reading them needs one of the payment keys (every staff role the receipts screen is
// offered to); issuing needs the role that writes the method's book: cash with payments.record_cash
// (admin, president, treasurer, accountant), a transfer or card with payments.record_bank as a writer
// (admin, president, accountant). Cancelling belongs to the association's administrator and president
// and to platform administrators. Writes run in the request's one transaction, so a refused collection
// leaves no receipt, payment or book entry behind.
#include <cctype>
#include <map>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/permissions.h"
#include "domain/simple_pdf.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/receipts_engine.h"
#include "handlers/receipts_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/receipts_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace rd = domain::receipts;

namespace {

// Today's date in Bucharest time, read from the service clock. It is the default receipt date, and
// the debt breakdown and cancellation entries use it as "today".
std::string receipts_today(Service& service) { return domain::bucharest_date(service.clock().now()); }

// The roles whose letter for a key is W in the access matrix: they record payments, the others only
// read them.
bool writes_cash(const http::TenantAccess& a) {
  return a.platform_admin || a.role == "admin" || a.role == "president" || a.role == "treasurer" ||
         a.role == "accountant";
}
bool writes_bank(const http::TenantAccess& a) {
  // Same as writes_cash but without the treasurer. A treasurer can therefore issue cash receipts
  // but is refused transfer and card receipts.
  return a.platform_admin || a.role == "admin" || a.role == "president" || a.role == "accountant";
}

// Every handler here starts with this check. It resolves the signed-in user and their tenant, then
// admits anyone holding either payment key. Stricter checks for writing come later in each
// handler. The caller is copied out only when a pointer is given, so that issue and cancel can
// record who acted.
http::TenantAccess receipts_reader(Service& service, const Request& req, http::Caller* out = nullptr) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!config::holds(access, "payments.record_cash") && !config::holds(access, "payments.record_bank"))
    throw HttpError(403, config::kRefused);
  if (out) *out = caller;
  return access;
}

// Bani are hundredths of a leu, and the result is a double only for JSON output. For example,
// 12345 bani become 123.45.
double receipt_lei(domain::Bani b) { return static_cast<double>(b) / 100.0; }

// Every amount leaves here in lei. The apartment object stays null unless both the id and the
// number are present, and its staircase is null when the row has no staircase name.
json receipt_json(const store::ReceiptRow& r) {
  json apartment = nullptr;
  if (r.apartment_id && r.apartment_number)
    apartment = {{"id", *r.apartment_id},
                 {"number", *r.apartment_number},
                 {"staircase", r.staircase_name ? json{{"name", *r.staircase_name}} : json(nullptr)}};
  json items = json::array();
  for (const auto& i : r.items) items.push_back({{"category", i.category}, {"amount", receipt_lei(i.amount_bani)}});
  return {{"id", r.id},
          {"receipt_number", r.receipt_number},
          {"receipt_date", r.receipt_date},
          {"apartment_id", opt(r.apartment_id)},
          {"apartment", apartment},
          {"payer_name", r.payer_name},
          {"amount", receipt_lei(r.amount_bani)},
          {"payment_method", r.payment_method},
          {"status", r.status},
          {"description", r.description},
          {"type", opt(r.type)},
          {"line_items", items},
          {"amount_in_words", r.amount_in_words},
          {"cancelled_at", r.cancelled_at ? json(domain::format_bucharest(*r.cancelled_at)) : json(nullptr)},
          {"cancelled_reason", opt(r.cancelled_reason)},
          {"pdf_url", "/api/v1/receipts/" + std::to_string(r.id) + "/pdf"}};
}

// Only the strict form YYYY-MM-DD with digits passes the first checks. The day is then checked by
// a round trip through a day count, so impossible days fail. For example, 2023-02-29 comes back as
// 2023-03-01, which differs, so the result is false, while 2024-02-29 survives. The month is
// range-checked first so the conversion only ever sees months 1 to 12.
bool receipt_is_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int y = std::stoi(text.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
  if (m < 1 || m > 12 || d < 1) return false;
  int y2 = 0;
  unsigned m2 = 0, d2 = 0;
  domain::civil_from_days(domain::days_from_civil(y, m, d), y2, m2, d2);
  return y2 == y && m2 == m && d2 == d;
}

// An amount in lei from a JSON number or a decimal string, in bani; nullopt when unreadable.
std::optional<domain::Bani> bani_of(const json& v) {
  // Other JSON types, such as null, booleans, arrays and objects, fall through to nullopt, and the
  // callers report nullopt as a field error.
  if (v.is_number()) return domain::bani_from_double(v.get<double>());
  if (v.is_string()) return domain::bani_from_decimal(v.get<std::string>());
  return std::nullopt;
}

// Strips spaces, tabs, CR and LF from both ends. A missing value and an all-blank value both
// become "", so callers treat absent and blank the same. For example, " 12 \n" becomes "12".
std::string trimmed(const std::optional<std::string>& text) {
  if (!text) return "";
  const auto b = text->find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return text->substr(b, text->find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// Any payment-key holder may read this. The apartment id comes from the path, and the engine
// answers with 404 when the apartment is not in the tenant.
Reply apartment_debt_breakdown(Service& service, const Request& req) {
  auto access = receipts_reader(service, req);
  return {200, receipts::debt_breakdown(service.db(), access.tenant.id, config::path_id(req), receipts_today(service))};
}

// Only previews numbers from the series. issue picks its numbers again when it writes, so two
// callers can be shown the same numbers.
Reply receipts_next_number(Service& service, const Request& req) {
  auto access = receipts_reader(service, req);
  json errors = json::object();
  auto count = http::query_integer(req, "count", errors).value_or(1);
  // An unreadable count lands in errors and gets the same message as an out-of-range count.
  if (!errors.empty() || count < 1 || count > 50)
    throw http::validation_error("count", "Se pot cere între 1 și 50 de numere.");
  json numbers = json::array();
  for (auto n : receipts::next_numbers(service.db(), access.tenant.id, static_cast<int>(count)))
    numbers.push_back(std::to_string(n));
  // The list is sent both at the top level and under "data".
  return {200, {{"numbers", numbers}, {"data", {{"numbers", numbers}}}}};
}

// Validates the whole body and collects field errors, then passes one IssueAsk to the engine. The
// engine may turn it into several receipts.
Reply issue_receipts(Service& service, const Request& req) {
  http::Caller caller;
  auto access = receipts_reader(service, req, &caller);
  http::Body body(req);
  receipts::IssueAsk ask;
  ask.tenant_id = access.tenant.id;
  ask.user_id = caller.user.id;
  ask.now = service.clock().now();

  ask.payment_method = trimmed(body.text("payment_method"));
  // A blank method defaults to cash. An unknown method is only a field error, with no role check.
  // A known method checks the writer role at once and throws 403 before any other field is
  // validated.
  if (ask.payment_method.empty()) ask.payment_method = "cash";
  if (ask.payment_method != "cash" && ask.payment_method != "bank_transfer" && ask.payment_method != "card")
    body.fail("payment_method", "Alege metoda de plată: numerar, transfer bancar sau card.");
  else if (ask.payment_method == "cash" ? !writes_cash(access) : !writes_bank(access))
    throw HttpError(403, config::kRefused);

  ask.receipt_date = trimmed(body.text("receipt_date"));
  // An empty date means today. Any other date must pass the strict form check.
  if (ask.receipt_date.empty()) ask.receipt_date = receipts_today(service);
  else if (!receipt_is_date(ask.receipt_date)) body.fail("receipt_date", "Data chitanței nu este validă (AAAA-LL-ZZ).");
  ask.payer_name = body.required_text("payer_name", "Scrie numele plătitorului.");
  ask.description = body.required_text("description", "Scrie o explicație pentru chitanță.");
  if (auto id = body.integer("apartment_id")) {
    // The balance lookup doubles as a membership check: no balance means the apartment is not in
    // this tenant.
    if (!store::ReceiptsRepository(service.db()).apartment_balance(access.tenant.id, *id))
      body.fail("apartment_id", "Apartamentul nu aparține asociației.");
    else ask.apartment_id = *id;
  }
  const auto& raw = body.raw();
  std::optional<domain::Bani> amount = raw.contains("amount") ? bani_of(raw["amount"]) : std::nullopt;
  // The minimum is one ban, and a missing "amount" is reported the same way as an unreadable one.
  if (!amount || *amount < 1) body.fail("amount", "Suma trebuie să fie cel puțin 0,01 lei.");

  std::vector<std::string> fund_keys;
  // Only the keys of active fund types are handed to rd::is_known.
  for (const auto& f : receipts::fund_types(service.db(), access.tenant.id))
    if (f["is_active"] == true) fund_keys.push_back(f["key"].get<std::string>());
  const auto& items = raw.contains("items") ? raw["items"] : json(nullptr);
  // Items must be an array of 1 to 50 entries. Errors are named after the item's index, such as
  // items.2.amount. Only valid items reach ask.items and the running sum.
  if (!items.is_array() || items.empty() || items.size() > 50) {
    body.fail("items", "Alege ce încasezi: cel puțin o categorie cu o sumă.");
  } else {
    domain::Bani sum = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto field = "items." + std::to_string(i);
      const auto& it = items[i];
      const auto category = it.is_object() && it.contains("category") && it["category"].is_string()
                                ? it["category"].get<std::string>()
                                : std::string();
      const auto bani = it.is_object() && it.contains("amount") ? bani_of(it["amount"]) : std::nullopt;
      if (!rd::is_known(category, fund_keys)) body.fail(field + ".category", "Categoria de încasare nu este cunoscută.");
      else if (!bani || *bani < 1) body.fail(field + ".amount", "Fiecare categorie are o sumă de cel puțin 0,01 lei.");
      else {
        ask.items.push_back({category, *bani});
        sum += *bani;
      }
    }
    // The sum is compared only when nothing else failed, so this message never hides a more basic
    // error. For example, items of 10000 and 5000 bani against an amount of 14000 are refused,
    // because they add up to 15000.
    if (!body.has_errors() && amount && sum != *amount)
      body.fail("amount", "Categoriile adună " + domain::lei_text(sum) + " lei, dar suma chitanței este " +
                              domain::lei_text(*amount) + " lei.");
  }
  // A null or missing number returns "", which lets the engine take one from the series. A
  // non-string is an error. Text is trimmed first, then refused if it is over 30 bytes or contains
  // a tab, CR or LF.
  auto number = [&](const std::string& field, const json& v) {
    if (v.is_null()) return std::string();
    if (!v.is_string()) {
      body.fail(field, "Numărul chitanței este un text de cel mult 30 de caractere.");
      return std::string();
    }
    auto text = trimmed(v.get<std::string>());
    if (text.size() > 30 || text.find_first_of("\r\n\t") != std::string::npos)
      body.fail(field, "Numărul chitanței este un text de cel mult 30 de caractere.");
    return text;
  };
  ask.receipt_number = number("receipt_number", raw.value("receipt_number", json(nullptr)));
  ask.receipt_number_fond = number("receipt_number_fond", raw.value("receipt_number_fond", json(nullptr)));
  // Per-fund numbers are stored under whatever keys the client sends, and a non-object value is
  // ignored. The engine looks them up by each receipt's fund type.
  if (raw.contains("fund_receipt_numbers") && raw["fund_receipt_numbers"].is_object())
    for (const auto& [category, v] : raw["fund_receipt_numbers"].items())
      ask.fund_numbers[category] = number("fund_receipt_numbers." + category, v);
  // All field errors go back together before anything is written.
  body.throw_if_errors();

  auto issued = receipts::issue(service.db(), ask);
  json list = json::array();
  for (const auto& r : issued.receipts) list.push_back(receipt_json(r));
  json warnings = json::array();
  for (const auto& w : issued.warnings) warnings.push_back(w);
  // "data" mirrors the first receipt, or null when none were issued. The summary's money figures
  // are totals over all issued receipts, in lei.
  return {201,
          {{"receipts", list},
           {"data", list.empty() ? json(nullptr) : list[0]},
           {"summary",
            {{"cash_entries", issued.cash_entries},
             {"bank_entries", issued.bank_entries},
             {"allocated_to_bills", receipt_lei(issued.allocated_to_bills)},
             {"advance", receipt_lei(issued.advance)},
             {"warnings", warnings}}}}};
}

Reply list_receipts(Service& service, const Request& req) {
  auto access = receipts_reader(service, req);
  json errors = json::object();
  // A page holds 50 rows by default and at most 500.
  auto paging = http::read_paging(req, errors, 50, 500);
  store::ReceiptQuery q;
  q.tenant_id = access.tenant.id;
  for (const char* name : {"from", "to"}) {
    // An absent or empty from/to means the range is not limited on that side.
    if (!req.has_param(name) || req.get_param_value(name).empty()) continue;
    const auto value = req.get_param_value(name);
    if (!receipt_is_date(value)) errors[name] = json::array({"Data nu este validă (AAAA-LL-ZZ)."});
    else (std::string(name) == "from" ? q.from : q.to) = value;
  }
  q.apartment_id = http::query_integer(req, "apartment_id", errors);
  // Bad dates, apartment id and paging are reported together, before any query runs.
  http::throw_if_errors(errors);
  q.offset = paging.offset();
  q.limit = paging.per_page;
  std::int64_t total = 0;
  json data = json::array();
  // list fills total with the full count for the page envelope.
  for (const auto& r : store::ReceiptsRepository(service.db()).list(q, total)) data.push_back(receipt_json(r));
  return {200, http::page_envelope(data, paging, total)};
}

Reply show_receipt(Service& service, const Request& req) {
  auto access = receipts_reader(service, req);
  // The lookup is scoped to the tenant, so another association's id gives 404.
  auto r = store::ReceiptsRepository(service.db()).find(access.tenant.id, config::path_id(req));
  if (!r) throw HttpError(404, "Chitanța nu există.");
  return {200, {{"data", receipt_json(*r)}}};
}

void receipt_pdf(Service& service, const Request& req, Response& res) {
  auto access = receipts_reader(service, req);
  auto r = store::ReceiptsRepository(service.db()).find(access.tenant.id, config::path_id(req));
  if (!r) throw HttpError(404, "Chitanța nu există.");
  // Built once. A method or category code missing from these maps is printed as is.
  static const std::map<std::string, std::string> methods = {
      {"cash", "Numerar"}, {"bank_transfer", "Transfer bancar"}, {"card", "Card"}};
  static const std::map<std::string, std::string> labels = {
      {"intretinere", "Întreținere"},      {"restante", "Restanțe"},
      {"penalitati", "Penalități"},        {"fond_rulment", "Fond de rulment"},
      {"fond_reparatii", "Fond de reparații"}, {"alte", "Alte"}};
  std::vector<domain::PdfLine> lines = {
      {access.tenant.name, 12, true},
      {"CHITANȚA nr. " + r->receipt_number + " din " + r->receipt_date, 16, true},
  };
  // A cancelled receipt still prints, carrying a marker line followed by its reason when one
  // exists.
  if (r->status == "cancelled") lines.push_back({"ANULATĂ" + (r->cancelled_reason ? " · " + *r->cancelled_reason : ""), 14, true});
  lines.push_back({"", 10, false});
  lines.push_back({"Am primit de la: " + r->payer_name, 11, false});
  if (r->apartment_number)
    lines.push_back({"Apartamentul " + *r->apartment_number + (r->staircase_name ? ", scara " + *r->staircase_name : ""),
                     11, false});
  lines.push_back({"Suma de: " + domain::lei_text(r->amount_bani) + " lei", 12, true});
  lines.push_back({"adică: " + r->amount_in_words, 11, false});
  auto method = methods.find(r->payment_method);
  lines.push_back({"Metoda de plată: " + (method != methods.end() ? method->second : r->payment_method), 11, false});
  lines.push_back({"Reprezentând: " + r->description, 11, false});
  lines.push_back({"", 10, false});
  for (const auto& i : r->items) {
    auto label = labels.find(i.category);
    const auto name = label != labels.end() ? label->second : i.category;
    lines.push_back({name + ": " + domain::lei_text(i.amount_bani) + " lei", 11, false});
  }
  lines.push_back({"", 10, false});
  lines.push_back({"Casier / Administrator: ____________________", 11, false});
  res.status = 200;
  // The number is the user's text: only letters, digits, '-' and '_' reach the header.
  std::string file = r->receipt_number;
  // Each other byte becomes '_'. For example, "A/12 x" becomes "A_12_x". The cast keeps bytes
  // above 127 valid for isalnum.
  for (auto& c : file)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  res.set_header("Content-Disposition", "attachment; filename=\"chitanta_" + file + ".pdf\"");
  res.set_content(domain::simple_pdf(lines), "application/pdf");
}

Reply cancel_receipt(Service& service, const Request& req) {
  http::Caller caller;
  auto access = receipts_reader(service, req, &caller);
  // Passing receipts_reader is not enough here. The caller must also be a platform admin, hold a
  // full-control role or have the role "administrator".
  if (!access.platform_admin && !config::is_full_control(access.role) && access.role != "administrator")
    throw HttpError(403, config::kRefused);
  http::Body body(req);
  auto reason = body.text("cancelled_reason");
  if (reason) {
    *reason = trimmed(reason);
    if (reason->empty()) reason.reset();
    else if (reason->size() > 500 * 4 || domain::utf8_length(*reason) > 500)
      body.fail("cancelled_reason", "Motivul are cel mult 500 de caractere.");
  }
  body.throw_if_errors();
  const auto id = config::path_id(req);
  receipts::cancel(service.db(), access.tenant.id, id, reason, caller.user.id, receipts_today(service),
                   service.clock().now());
  // cancel has already thrown 404 for an unknown id, so this reload finds the row, now with its
  // cancelled status.
  auto r = store::ReceiptsRepository(service.db()).find(access.tenant.id, id);
  return {200, {{"data", receipt_json(*r)}, {"message", "Chitanța " + r->receipt_number + " a fost anulată."}}};
}

// Any payment-key holder may read this. It returns the same list issue checks categories against,
// with inactive funds included.
Reply list_fund_types(Service& service, const Request& req) {
  auto access = receipts_reader(service, req);
  return {200, {{"data", receipts::fund_types(service.db(), access.tenant.id)}}};
}

}  // namespace dv::handlers
