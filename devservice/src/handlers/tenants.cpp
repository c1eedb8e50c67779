// The user's associations (for the switcher) and the sections residents may see.
#include "app/service.h"
#include "handlers/handlers.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "store/tenants_repository.h"

namespace dv::handlers {

using nlohmann::json;

Reply my_tenants(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  store::TenantsRepository tenants(service.db());
  json list = json::array();
  auto memberships = tenants.memberships_of(caller.user.id);
  if (caller.user.is_platform_admin) {
    // Platform administrators reach every association; without a membership they act as its administrator.
    for (const auto& t : tenants.all()) {
      std::string role = "admin";
      for (const auto& m : memberships)
        if (m.tenant.id == t.id) role = m.role;
      list.push_back(tenant_json(t, role));
    }
  } else {
    for (const auto& m : memberships) list.push_back(tenant_json(m.tenant, m.role));
  }
  return {200, {{"data", list}}};
}

Reply resident_sections(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  const auto& t = access.tenant;
  return {200,
          {{"data",
            {{"messages", t.section_messages},
             {"interventions", t.section_interventions},
             {"emergencies", t.section_emergencies},
             {"documents", t.section_documents},
             {"polls", t.section_polls}}}}};
}

}  // namespace dv::handlers
