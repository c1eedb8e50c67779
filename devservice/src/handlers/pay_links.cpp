// Online payment links for the payment slips. An association whose card payments are switched on gets
// one link per unit it names; any other association gets none, so its slips print the bank transfer
// only. A link is signed (association, unit, month and lapse time) under the process's own key, so it
// cannot be made up for another unit and it lapses; it opens the stand-in for the card processor's
// form, which shows what the unit's list of that month leaves to pay and takes no money.
#include <set>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/signed_links.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/pay_links_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/apartments_repository.h"
#include "store/association_repository.h"
#include "store/bills_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// A slip stays in the letter box for weeks; its link lasts four months.
constexpr domain::UnixTime kPayLinkSeconds = 120LL * 24 * 3600;
// More than any association's units: a longer list is not a print run.
constexpr std::size_t kMaxUnits = 5000;

std::string period_of(std::int64_t year, std::int64_t month) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld", static_cast<long long>(year), static_cast<long long>(month));
  return buf;
}

// What the signature covers besides the association and the lapse time.
std::string signed_path(std::int64_t apartment_id, const std::string& period) {
  return "plata-card/" + std::to_string(apartment_id) + "/" + period;
}

bool card_payments_on(Service& service, std::int64_t tenant_id) {
  const auto row = store::AssociationRepository(service.db()).online_payments(tenant_id);
  return row.enabled && row.merchant_id && !row.merchant_id->empty();
}

std::optional<std::int64_t> whole(const json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(s);
  }
  return std::nullopt;
}

std::string card_page(const std::string& title, const std::string& body) {
  return "<!doctype html><html lang=\"ro\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width, initial-scale=1\"><title>" +
         domain::html_escape(title) +
         "</title><style>body{font-family:system-ui,sans-serif;max-width:32rem;margin:3rem auto;padding:0 1rem;"
         "line-height:1.5;color:#1f2937}.sum{font-size:1.6rem;font-weight:700}.note{background:#fef3c7;"
         "padding:.6rem 1rem;border-radius:.5rem}</style></head><body><h1>" +
         domain::html_escape(title) + "</h1>" + body + "</body></html>";
}

}  // namespace

Reply create_pay_links(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "bills.view");
  http::Body body(req);
  const auto year = body.integer_in("year", 2000, 2100, "Anul trebuie să fie între 2000 și 2100.");
  const auto month = body.integer_in("month", 1, 12, "Luna trebuie să fie între 1 și 12.");
  std::set<std::int64_t> ids;
  const auto& raw = body.raw();
  if (!raw.contains("apartment_ids") || !raw["apartment_ids"].is_array()) {
    body.fail("apartment_ids", "Trimite lista apartamentelor.");
  } else if (raw["apartment_ids"].size() > kMaxUnits) {
    body.fail("apartment_ids", "Se pot cere cel mult 5.000 de linkuri odată.");
  } else {
    for (const auto& v : raw["apartment_ids"]) {
      auto id = whole(v);
      if (!id) {
        body.fail("apartment_ids", "Identificatorii apartamentelor trebuie să fie numere întregi.");
        break;
      }
      ids.insert(*id);
    }
  }
  body.throw_if_errors();

  json links = json::object();
  if (!card_payments_on(service, access.tenant.id)) return {200, {{"data", links}}};
  const auto period = period_of(*year, *month);
  const auto expires = service.clock().now() + kPayLinkSeconds;
  store::ApartmentsRepository apartments(service.db());
  for (auto id : ids) {
    // Units of another association, or none at all, get no link.
    if (!apartments.find(access.tenant.id, id)) continue;
    const auto signature = domain::link_signature(access.tenant.id, signed_path(id, period), expires);
    links[std::to_string(id)] = {
        {"url", service.origin() + "/plata-card?tenant=" + std::to_string(access.tenant.id) +
                    "&apartment=" + std::to_string(id) + "&period=" + period +
                    "&expires=" + std::to_string(expires) + "&signature=" + signature}};
  }
  return {200, {{"data", links}}};
}

void pay_link_page(Service& service, const Request& req, Response& res) {
  auto param = [&](const char* name) { return whole(json(req.get_param_value(name))); };
  const auto tenant = param("tenant");
  const auto apartment = param("apartment");
  const auto expires = param("expires");
  const auto period = req.get_param_value("period");
  const bool period_ok = period.size() == 7 && period[4] == '-' && whole(json(period.substr(0, 4))) &&
                         whole(json(period.substr(5, 2)));
  res.set_header("Cache-Control", "private, no-store");
  if (!tenant || !apartment || !expires || !period_ok ||
      !domain::link_valid(*tenant, signed_path(*apartment, period), *expires, req.get_param_value("signature"),
                          service.clock().now())) {
    res.status = 403;
    res.set_content(card_page("Linkul de plată nu mai este valabil",
                              "<p>Linkul a expirat sau nu este întreg. Plătește din aplicația DomusVera sau prin "
                              "transfer bancar, cu datele de pe fluturaș.</p>"),
                    "text/html; charset=utf-8");
    return;
  }
  const auto year = std::stoll(period.substr(0, 4));
  const auto month = std::stoll(period.substr(5, 2));
  const auto unit = store::ApartmentsRepository(service.db()).find(*tenant, *apartment);
  store::BillQuery q;
  q.tenant_id = *tenant;
  q.today = domain::bucharest_date(service.clock().now());
  q.year = year;
  q.month = month;
  q.apartment_id = *apartment;
  q.limit = 1;
  std::int64_t total = 0;
  const auto bills = store::BillsRepository(service.db()).list(q, total);
  std::string body = "<p>Apartamentul " + domain::html_escape(unit ? unit->number : "—") + " · luna " +
                     domain::html_escape(period.substr(5, 2) + "." + period.substr(0, 4)) + "</p>";
  if (bills.empty()) {
    body += "<p>Nu există listă de plată pentru această lună.</p>";
  } else {
    body += "<p>Rest de plată</p><p class=\"sum\">" + domain::lei_text(std::max<std::int64_t>(0, bills.front().rest())) +
            " lei</p>";
  }
  body += "<p class=\"note\">Aceasta este pagina de test a procesatorului de carduri: nu se încasează nimic.</p>";
  res.set_content(card_page("Plată online cu cardul", body), "text/html; charset=utf-8");
}

}  // namespace dv::handlers
