// The apartment register: paged listing with literal search, and one apartment. Residents see only
// the apartments they live in.
#include <charconv>

#include "app/service.h"
#include "handlers/handlers.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "store/apartments_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

constexpr std::int64_t kMaxPerPage = 999;

std::optional<std::int64_t> query_integer(const Request& req, const std::string& name, json& errors) {
  if (!req.has_param(name.c_str())) return std::nullopt;
  auto raw = req.get_param_value(name.c_str());
  if (raw.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
  if (ec != std::errc() || end != raw.data() + raw.size()) {
    errors[name] = json::array({"Parametrul „" + name + "” trebuie să fie un număr întreg."});
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> resident_filter(const http::Caller& caller, const http::TenantAccess& access) {
  if (!access.platform_admin && access.role == "resident") return caller.user.id;
  return std::nullopt;
}

}  // namespace

Reply list_apartments(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);

  json errors = json::object();
  store::ApartmentQuery q;
  q.tenant_id = access.tenant.id;
  q.per_page = query_integer(req, "per_page", errors).value_or(20);
  q.page = query_integer(req, "page", errors).value_or(1);
  q.building_id = query_integer(req, "building_id", errors);
  q.staircase_id = query_integer(req, "staircase_id", errors);
  if (errors.empty() && q.per_page < 1) errors["per_page"] = json::array({"Mărimea paginii trebuie să fie cel puțin 1."});
  if (errors.empty() && q.page < 1) errors["page"] = json::array({"Pagina trebuie să fie cel puțin 1."});
  if (!errors.empty()) throw HttpError(422, errors.begin().value()[0].get<std::string>(), errors);
  // Larger pages are capped rather than refused; last_page tells the caller to read on.
  q.per_page = std::min(q.per_page, kMaxPerPage);
  if (req.has_param("search")) q.search = req.get_param_value("search");
  q.only_user_id = resident_filter(caller, access);

  auto page = store::ApartmentsRepository(service.db()).list(q);
  json data = json::array();
  for (const auto& a : page.rows) data.push_back(apartment_json(a));
  std::int64_t last_page = std::max<std::int64_t>(1, (page.total + q.per_page - 1) / q.per_page);
  std::int64_t from = page.rows.empty() ? 0 : (q.page - 1) * q.per_page + 1;
  return {200,
          {{"data", data},
           {"current_page", q.page},
           {"last_page", last_page},
           {"per_page", q.per_page},
           {"total", page.total},
           {"from", page.rows.empty() ? json(nullptr) : json(from)},
           {"to", page.rows.empty() ? json(nullptr) : json(from + static_cast<std::int64_t>(page.rows.size()) - 1)}}};
}

Reply show_apartment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  std::int64_t id = 0;
  const std::string raw = req.matches[1];
  std::from_chars(raw.data(), raw.data() + raw.size(), id);
  auto apartment =
      store::ApartmentsRepository(service.db()).find(access.tenant.id, id, resident_filter(caller, access));
  if (!apartment) throw HttpError(404, "Apartamentul nu a fost găsit.");
  return {200, {{"data", apartment_json(*apartment)}}};
}

}  // namespace dv::handlers
