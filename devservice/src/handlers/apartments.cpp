// The apartment register: paged listing with literal search, and one apartment. Residents see only
// the apartments they live in.
#include <charconv>

#include "app/service.h"
#include "handlers/handlers.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "http/query.h"
#include "store/apartments_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

constexpr std::int64_t kMaxPerPage = 999;

// Returns the caller's user id only for a resident who is not a platform admin, so the repository
// limits rows to that user's apartments; every other role gets no filter and sees the whole
// tenant.
std::optional<std::int64_t> resident_filter(const http::Caller& caller, const http::TenantAccess& access) {
  if (!access.platform_admin && access.role == "resident") return caller.user.id;
  return std::nullopt;
}

}  // namespace

Reply list_apartments(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);

  // The paging and id parameters all report into this one object, so a request with several bad
  // parameters gets every message in a single refusal.
  json errors = json::object();
  store::ApartmentQuery q;
  q.tenant_id = access.tenant.id;
  // Larger pages are capped rather than refused; last_page tells the caller to read on.
  auto paging = http::read_paging(req, errors, 20, kMaxPerPage);
  q.building_id = http::query_integer(req, "building_id", errors);
  q.staircase_id = http::query_integer(req, "staircase_id", errors);
  http::throw_if_errors(errors);
  q.page = paging.page;
  q.per_page = paging.per_page;
  q.offset = paging.offset();
  // The search text is passed on as sent; without the parameter no search is applied.
  if (req.has_param("search")) q.search = req.get_param_value("search");
  q.only_user_id = resident_filter(caller, access);

  auto page = store::ApartmentsRepository(service.db()).list(q);
  json data = json::array();
  for (const auto& a : page.rows) data.push_back(apartment_json(a));
  return {200, http::page_envelope(std::move(data), paging, page.total)};
}

Reply show_apartment(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  std::int64_t id = 0;
  // The route's path capture. A capture that is not a number leaves id at 0, because from_chars
  // writes nothing when it fails.
  const std::string raw = req.matches[1];
  std::from_chars(raw.data(), raw.data() + raw.size(), id);
  // The resident filter applies here too, so a resident asking for someone else's apartment gets
  // the same 404 as for a missing one.
  auto apartment =
      store::ApartmentsRepository(service.db()).find(access.tenant.id, id, resident_filter(caller, access));
  if (!apartment) throw HttpError(404, "Apartamentul nu a fost găsit.");
  return {200, {{"data", apartment_json(*apartment)}}};
}

}  // namespace dv::handlers
