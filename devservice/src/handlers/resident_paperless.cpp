// A resident's own choice of paperless slips: one entry per apartment the caller lives in within the
// current association. Only those apartments may be changed this way; staff change any unit through
// the register.
#include <algorithm>

#include "app/service.h"
#include "handlers/online_payments_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/apartments_repository.h"
#include "store/apartments_write_repository.h"
#include "store/dashboard_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Builds one entry per id in `mine`, in that order; an id the apartments lookup does not return
// for this tenant is skipped rather than reported, so the list can be shorter than `mine`.
json entries(Service& service, std::int64_t tenant_id, const std::vector<std::int64_t>& mine) {
  store::ApartmentsRepository apartments(service.db());
  json list = json::array();
  for (auto id : mine)
    if (auto a = apartments.find(tenant_id, id))
      list.push_back({{"apartment_id", a->id}, {"number", a->number}, {"paperless_slips", a->paperless_slips}});
  return list;
}

}  // namespace

Reply my_paperless(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  // An empty result gives an empty data array, not an error.
  const auto mine = store::DashboardRepository(service.db()).apartments_of(access.tenant.id, caller.user.id);
  return {200, {{"data", entries(service, access.tenant.id, mine)}}};
}

Reply set_my_paperless(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  http::Body body(req);
  auto paperless = body.boolean("paperless");
  // `paperless` is an optional: when it is absent and no error was recorded for it yet, this
  // records one, so throw_if_errors stops the request before `*paperless` is read at the write.
  if (!body.failed("paperless") && !paperless) body.fail("paperless", "Alege dacă fluturașul se trimite doar online.");
  const auto& raw = body.raw();
  std::vector<std::int64_t> ids;
  if (!raw.contains("apartment_ids") || !raw["apartment_ids"].is_array() || raw["apartment_ids"].empty()) {
    body.fail("apartment_ids", "Alege cel puțin un apartament.");
  } else {
    for (const auto& v : raw["apartment_ids"]) {
      if (!v.is_number_integer()) {
        body.fail("apartment_ids", "Identificatorii apartamentelor trebuie să fie numere întregi.");
        break;
      }
      ids.push_back(v.get<std::int64_t>());
    }
  }
  body.throw_if_errors();
  const auto mine = store::DashboardRepository(service.db()).apartments_of(access.tenant.id, caller.user.id);
  // Every requested id is checked before any write, so one foreign apartment rejects the whole
  // request with 403 and nothing changes; e.g. ids [4, 9] with mine [4] fails without touching 4.
  for (auto id : ids)
    if (std::find(mine.begin(), mine.end(), id) == mine.end())
      throw HttpError(403, "Poți schimba opțiunea fluturașului doar pentru apartamentele tale.");
  store::ApartmentsWriteRepository writer(service.db());
  for (auto id : ids) writer.set_paperless(access.tenant.id, id, *paperless);
  // The reply lists all of the caller's apartments, not only the changed ones.
  return {200, {{"data", entries(service, access.tenant.id, mine)}}};
}

}  // namespace dv::handlers
