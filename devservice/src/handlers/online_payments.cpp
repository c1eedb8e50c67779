// Card payments started from the application. The resident names the bills and the amount; the service
// checks them against the store (never trusting the interface's own checks), keeps the payment pending
// and answers the address of the card processor's page. Here that page is the service's own stand-in:
// it takes no card data, and its two buttons report to the service exactly as the processor's server
// notification would, signed per payment under the association's merchant key. A confirmation books
// the amount stored at the start, once: only the pending → completed move books, inside the request's
// one transaction, so a repeated or replayed notification answers the stored outcome and books nothing.
#include <algorithm>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/online_payments.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/bills_engine.h"
#include "handlers/config_access.h"
#include "handlers/online_payments_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/apartments_repository.h"
#include "store/association_repository.h"
#include "store/bills_repository.h"
#include "store/dashboard_repository.h"
#include "store/notifications_repository.h"
#include "store/online_payments_repository.h"
#include "store/tenants_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace op = domain::online_payments;

namespace {

// The text written on the ledger entry of each booked card payment.
constexpr const char* kLedgerText = "Plată online card";

// Converts bani to lei as a JSON number, for example 12345 bani to 123.45.
json lei_json(std::int64_t bani) { return static_cast<double>(bani) / 100.0; }

// Accepts an integer, an unsigned value below 2^62, or a text of 1 to 18 digits; 18 digits keeps
// std::stoll within int64, while signs, spaces and decimals make a text unreadable.
std::optional<std::int64_t> payment_whole_number(const json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_unsigned() && v.get<std::uint64_t>() < (1ULL << 62)) return static_cast<std::int64_t>(v.get<std::uint64_t>());
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(s);
  }
  return std::nullopt;
}

// The amount as sent: a JSON number or a decimal text, in lei. nullopt when unreadable; negative
// amounts read as 0 so they meet the "above 0" refusal.
std::optional<std::int64_t> amount_bani(const json& v) {
  std::string text;
  // A JSON number is read through its JSON text, so 12.5 takes the same path as the string "12.5".
  if (v.is_number()) text = v.dump();
  else if (v.is_string()) text = domain::trim(v.get<std::string>());
  else return std::nullopt;
  // Decimal commas are accepted, so "12,50" reads as 12.50 lei.
  std::replace(text.begin(), text.end(), ',', '.');
  // "-5" gives 0, but "-abc" gives nullopt, so the two get different messages.
  if (!text.empty() && text[0] == '-') return op::bani_of_lei_text(text.substr(1)) ? std::optional<std::int64_t>(0) : std::nullopt;
  return op::bani_of_lei_text(text);
}

bool card_payments_enabled(Service& service, std::int64_t tenant_id) {
  const auto row = store::AssociationRepository(service.db()).online_payments(tenant_id);
  // Card payments need the switch turned on and both a merchant id and a secret key stored and
  // non-empty.
  return row.enabled && row.merchant_id && !row.merchant_id->empty() && row.secret_key && !row.secret_key->empty();
}

std::string page_url(Service& service, const store::CardPaymentRow& p) {
  // The address carries the payment's random page token, and online_payment_page answers 404
  // unless the token matches.
  return service.origin() + "/plata-card/euplatesc?payment=" + std::to_string(p.id) + "&token=" + p.page_token;
}

json payment_json(const store::CardPaymentRow& p, std::int64_t now) {
  // id and payment_id carry the same value, and the status is derived from the stored status, the
  // creation time and now, so it can differ from what is stored.
  return {{"id", p.id},
          {"payment_id", p.id},
          {"status", op::status_at(p.status, p.created_at, now)},
          {"amount", lei_json(p.amount_bani)},
          {"apartment_id", p.apartment_id},
          {"bill_ids", p.bill_ids},
          {"created_at", domain::format_bucharest(p.created_at)},
          {"settled_at", p.settled_at ? json(domain::format_bucharest(*p.settled_at)) : json(nullptr)}};
}

// Text compared in constant time, so the page's token cannot be found by timing.
bool same_secret(const std::string& a, const std::string& b) {
  // A length mismatch returns at once; otherwise the loop ORs every byte difference without
  // stopping early.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Wraps a body fragment in a full page; only the title is escaped here, so callers must escape
// whatever they put into body.
std::string checkout_page(const std::string& title, const std::string& body) {
  return "<!doctype html><html lang=\"ro\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width, initial-scale=1\"><title>" +
         domain::html_escape(title) +
         "</title><style>body{font-family:system-ui,sans-serif;max-width:32rem;margin:2rem auto;padding:0 1rem;"
         "line-height:1.5;color:#1f2937;background:#fff}.sum{font-size:1.8rem;font-weight:700;margin:.2rem 0}"
         ".note{background:#fef3c7;padding:.6rem 1rem;border-radius:.5rem}.row{display:flex;gap:.75rem;"
         "margin-top:1.5rem}button{font:inherit;padding:.6rem 1.2rem;border-radius:.5rem;border:1px solid #94a3b8;"
         "cursor:pointer;background:#fff}button.pay{background:#1d4ed8;color:#fff;border-color:#1d4ed8}"
         "button:disabled{opacity:.6;cursor:default}#state{margin-top:1rem;font-weight:600}</style></head><body><h1>" +
         domain::html_escape(title) + "</h1>" + body + "</body></html>";
}

// The page's two buttons: each sends the server notification the processor would send, then tells
// the window that holds the page how it ended. The signatures are the processor's to make; the page
// carries them because here the service plays the processor.
std::string buttons_script(std::int64_t id, const std::string& token, const std::string& pay_sig,
                           const std::string& cancel_sig) {
  // Each button posts to the notification endpoint with the signature precomputed for its outcome,
  // and the parent window is told success only when the answer's status is completed.
  return "<div class=\"row\"><button class=\"pay\" id=\"pay\" type=\"button\">Plătește</button>"
         "<button id=\"cancel\" type=\"button\">Anulează plata</button></div><p id=\"state\" role=\"status\"></p>"
         "<script>(function(){var id=" +
         std::to_string(id) + ",token=\"" + token + "\",sig={success:\"" + pay_sig + "\",cancel:\"" + cancel_sig +
         "\"};var pay=document.getElementById('pay'),cancel=document.getElementById('cancel'),"
         "state=document.getElementById('state');"
         "function finish(ok){if(window.parent&&window.parent!==window){window.parent.postMessage(JSON.stringify("
         "{type:'euplatesc_payment_result',success:ok,paymentId:id}),'*');}}"
         "function report(outcome){pay.disabled=true;cancel.disabled=true;state.textContent='Se trimite rezultatul…';"
         "fetch('/api/v1/payments/euplatesc/notify',{method:'POST',headers:{'Content-Type':'application/json'},"
         "body:JSON.stringify({payment_id:id,token:token,outcome:outcome,signature:sig[outcome]})})"
         ".then(function(r){return r.json().then(function(b){return{ok:r.ok,body:b};});})"
         ".then(function(a){var done=a.ok&&a.body&&a.body.data&&a.body.data.status==='completed';"
         "state.textContent=done?'Plata a fost acceptată.':(outcome==='cancel'?'Plata a fost anulată.':"
         "'Plata nu a fost acceptată.');finish(done);})"
         ".catch(function(){state.textContent='Nu am putut trimite rezultatul.';finish(false);});}"
         "pay.addEventListener('click',function(){report('success');});"
         "cancel.addEventListener('click',function(){report('cancel');});})();</script>";
}

}  // namespace

nlohmann::json pending_payment_of_bill(store::Database& db, std::int64_t bill_id, std::int64_t now) {
  // Looks up the bill with the cutoff now − op::kExpirySeconds, the same cutoff
  // initiate_online_payment uses when it checks each bill.
  auto id = store::OnlinePaymentsRepository(db).pending_on_bill(bill_id, now - op::kExpirySeconds);
  // The result is null in the bill's JSON when no pending payment is reported.
  if (!id) return nullptr;
  return {{"payment_id", *id}};
}

Reply initiate_online_payment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // Checked before the body is read, so a disabled association gets this answer whatever the body
  // holds.
  if (!card_payments_enabled(service, access.tenant.id))
    throw HttpError(422, "Plata online cu cardul nu este activă pentru această asociație.");
  http::Body body(req);
  const auto& raw = body.raw();
  std::vector<std::int64_t> ids;
  // The list must be a non-empty array of at most 200 ids; the first unreadable id stops the scan
  // with a single error.
  if (!raw.contains("bill_ids") || !raw["bill_ids"].is_array() || raw["bill_ids"].empty()) {
    body.fail("bill_ids", "Selectează cel puțin o factură.");
  } else if (raw["bill_ids"].size() > 200) {
    body.fail("bill_ids", "Se pot plăti cel mult 200 de liste odată.");
  } else {
    for (const auto& v : raw["bill_ids"]) {
      auto id = payment_whole_number(v);
      if (!id) {
        body.fail("bill_ids", "Identificatorii listelor trebuie să fie numere întregi.");
        break;
      }
      // Duplicates are dropped while first-seen order is kept, so [5, 5, 7] becomes [5, 7].
      if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
  }
  std::optional<std::int64_t> amount;
  // Both members are checked before anything is thrown, so one answer reports every bad member.
  if (!raw.contains("amount")) body.fail("amount", "Introdu suma de plătit.");
  else if (!(amount = amount_bani(raw["amount"]))) body.fail("amount", "Suma nu este un număr valid.");
  body.throw_if_errors();

  const auto now = service.clock().now();
  const auto today = domain::bucharest_date(now);
  const auto mine = store::DashboardRepository(service.db()).apartments_of(access.tenant.id, caller.user.id);
  store::BillsRepository bills(service.db());
  store::OnlinePaymentsRepository payments(service.db());
  std::vector<op::BillToPay> named;
  for (auto id : ids) {
    auto bill = bills.find(access.tenant.id, id, today);
    if (!bill) throw HttpError(404, "Lista de plată nu a fost găsită.");
    // Only the payer's own apartments: a card payment never lands on someone else's account sheet.
    if (std::find(mine.begin(), mine.end(), bill->apartment_id) == mine.end())
      throw HttpError(403, "Poți plăti online doar listele apartamentelor tale.");
    // Each bill goes to check_initiate with its remaining amount, whether it has been superseded,
    // and whether another payment is pending on it; check_initiate decides whether the set and the
    // amount can be paid.
    named.push_back({bill->id, bill->apartment_id, bills::period_label(bill->year, bill->month), bill->rest(),
                     bill->superseded_by.has_value(), payments.pending_on_bill(bill->id, now - op::kExpirySeconds).has_value()});
  }
  // amount holds a value here, because a missing or unreadable one was refused above.
  const auto check = op::check_initiate(named, *amount);
  if (!check.problem.empty()) throw HttpError(422, check.problem, {{"amount", json::array({check.problem})}});

  store::CardPaymentRow row;
  row.tenant_id = access.tenant.id;
  // The payment is tied to the first bill's apartment, and a confirmed payment is later booked in
  // full on that apartment's bills.
  row.apartment_id = named.front().apartment_id;
  row.user_id = caller.user.id;
  row.amount_bani = *amount;
  // A fresh random token for each payment; it opens the page and is also part of each signed
  // notification text.
  row.page_token = domain::random_token();
  row.created_at = now;
  // The stored ids are the de-duplicated list, not the raw request list.
  row.bill_ids = ids;
  row.id = payments.create(row);
  return {201,
          {{"data",
            {{"payment_id", row.id},
             {"form_page_url", page_url(service, row)},
             {"amount", lei_json(row.amount_bani)},
             {"status", "pending"}}}}};
}

Reply show_online_payment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  auto p = store::OnlinePaymentsRepository(service.db()).find(config::path_id(req));
  // Someone else's payment is answered as missing: its existence is not the caller's business.
  if (!p || p->tenant_id != access.tenant.id || p->user_id != caller.user.id)
    throw HttpError(404, "Plata nu a fost găsită.");
  return {200, {{"data", payment_json(*p, service.clock().now())}}};
}

Reply online_payment_notification(Service& service, const Request& req) {
  http::Body body(req);
  const auto& raw = body.raw();
  // The notification needs no signed-in user; the signature checked below is what ties it to the
  // payment.
  std::optional<std::int64_t> id = raw.contains("payment_id") ? payment_whole_number(raw["payment_id"]) : std::nullopt;
  const std::string outcome = raw.contains("outcome") && raw["outcome"].is_string() ? raw["outcome"].get<std::string>() : "";
  const std::string given = raw.contains("signature") && raw["signature"].is_string() ? raw["signature"].get<std::string>() : "";
  if (!id) body.fail("payment_id", "Notificarea nu numește plata.");
  // Only the two outcomes that the page's buttons send are accepted.
  if (outcome != "success" && outcome != "cancel") body.fail("outcome", "Rezultatul plății trebuie să fie success sau cancel.");
  body.throw_if_errors();

  store::OnlinePaymentsRepository payments(service.db());
  auto p = payments.find(*id);
  if (!p) throw HttpError(404, "Plata nu a fost găsită.");
  const bool success = outcome == "success";
  // The key is read from the payment's own association, so each signature is checked under that
  // association's key.
  const auto secret = store::AssociationRepository(service.db()).online_payments(p->tenant_id).secret_key.value_or("");
  // The signed text is built from the payment's id, its page token and the outcome, then compared
  // with the given signature by op::signature_ok.
  if (!op::signature_ok(secret, op::signed_text(p->id, p->page_token, success), given))
    throw HttpError(403, "Semnătura notificării nu este validă.");

  const auto now = service.clock().now();
  // decision holds the new status, whether the status moves, and whether that move books the
  // money.
  auto decision = op::on_notification(p->status, p->created_at, now, success);
  if (decision.changed && !payments.settle(p->id, decision.status, now)) {
    // Another notification moved it first: answer what it is now.
    p = payments.find(p->id);
    // The state reread after a lost race books nothing and reports the status that was found.
    decision = {p->status, false, false};
  }
  if (decision.book) {
    // The amount stored at the start, settled on the apartment's bills oldest first.
    const auto booked = bills::record_payment(service.db(), p->tenant_id, p->apartment_id, p->amount_bani,
                                              domain::bucharest_date(now), kLedgerText, now);
    payments.link_apartment_payment(p->id, booked);
    // The confirmation names the apartment's number, or its id when the apartment row cannot be
    // found.
    const auto unit = store::ApartmentsRepository(service.db()).find(p->tenant_id, p->apartment_id);
    store::NotificationsRepository(service.db())
        .create(p->user_id, "payment_confirmed",
                {{"type", "payment_confirmed"},
                 {"title", "Plată confirmată"},
                 {"message", "Plata online de " + domain::lei_text(p->amount_bani) + " lei pentru apartamentul " +
                                 (unit ? unit->number : std::to_string(p->apartment_id)) + " a fost confirmată."},
                 {"deep_link", "/bills"},
                 {"payment_id", p->id},
                 {"tenant_id", std::to_string(p->tenant_id)}},
                now);
  }
  // booked tells whether this notification booked the money; a repeated one answers false along
  // with the current status.
  return {200, {{"data", {{"payment_id", p->id}, {"status", decision.status}, {"booked", decision.book}}}}};
}

void online_payment_page(Service& service, const Request& req, Response& res) {
  // The page holds the token and the signatures, so it is neither cached nor passed on as a
  // referrer.
  res.set_header("Cache-Control", "private, no-store");
  res.set_header("Referrer-Policy", "no-referrer");
  // The payment parameter goes through the same digit check as JSON input, so a missing or
  // non-numeric value yields no id and the 404 page.
  const auto id = payment_whole_number(json(req.get_param_value("payment")));
  std::optional<store::CardPaymentRow> p;
  if (id) p = store::OnlinePaymentsRepository(service.db()).find(*id);
  // An unknown payment and a wrong token get the same page, so the answer does not reveal which
  // check failed.
  if (!p || !same_secret(p->page_token, req.get_param_value("token"))) {
    res.status = 404;
    res.set_content(checkout_page("Plata nu a fost găsită", "<p>Adresa paginii de plată nu este întreagă.</p>"),
                    "text/html; charset=utf-8");
    return;
  }
  const auto tenant = store::AssociationRepository(service.db()).online_payments(p->tenant_id);
  const auto unit = store::ApartmentsRepository(service.db()).find(p->tenant_id, p->apartment_id);
  const auto owner = store::TenantsRepository(service.db()).find(p->tenant_id);
  // An association that cannot be found is shown with an empty name.
  const std::string association = owner ? owner->name : "";
  std::string body = "<p class=\"note\">Pagină de test care ține locul procesatorului de carduri: nu cere datele "
                     "cardului și nu încasează nimic.</p>";
  body += "<p>" + domain::html_escape(association) + " · apartamentul " +
          domain::html_escape(unit ? unit->number : "—") + "</p><p>Suma de plată</p><p class=\"sum\">" +
          domain::lei_text(p->amount_bani) + " lei</p>";
  // The status is computed at this moment, so a pending payment past its expiry is shown without
  // buttons.
  const auto status = op::status_at(p->status, p->created_at, service.clock().now());
  if (status == "pending") {
    const auto secret = tenant.secret_key.value_or("");
    // Both signatures are made in advance so each button can send its own; the page receives only
    // the signatures, never the key.
    body += buttons_script(p->id, p->page_token, op::signature(secret, op::signed_text(p->id, p->page_token, true)),
                           op::signature(secret, op::signed_text(p->id, p->page_token, false)));
  } else {
    // Any status other than pending, completed or expired is shown as cancelled.
    body += std::string("<p id=\"state\">") +
            (status == "completed" ? "Plata a fost deja acceptată."
             : status == "expired" ? "Timpul pentru această plată a expirat. Pornește o plată nouă din aplicație."
                                   : "Plata a fost anulată.") +
            "</p>";
  }
  res.status = 200;
  res.set_content(checkout_page("Plată prin EuPlătesc", body), "text/html; charset=utf-8");
}

}  // namespace dv::handlers
