// The user's associations (for the switcher), the sections residents may see, and the association's logo.
#include "app/service.h"
#include "domain/meters_photo.h"
#include "handlers/config_access.h"
#include "handlers/handlers.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "store/tenants_repository.h"

namespace dv::handlers {

using http::HttpError;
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

namespace {

// A logo is printed a few centimetres wide; two megabytes is far more than any sensible one needs.
constexpr size_t kMaxLogoBytes = 2 * 1024 * 1024;

// Only the roles that edit the association's identity may change the logo printed on its documents.
http::TenantAccess logo_writer(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::access_to(service, caller, config::path_id(req));
  if (!access.platform_admin && !config::is_full_control(access.role))
    throw HttpError(403, "Doar administratorul asociației poate schimba sigla.");
  return access;
}

json logo_answer(std::int64_t tenant_id, bool present) {
  return {{"data", {{"logo_url", present ? json("/api/v1/tenants/" + std::to_string(tenant_id) + "/logo") : json(nullptr)}}}};
}

}  // namespace

Reply upload_tenant_logo(Service& service, const Request& req) {
  auto access = logo_writer(service, req);
  const std::string field = "logo";
  if (!req.is_multipart_form_data() || !req.has_file(field))
    throw HttpError(422, "Alege o imagine PNG, JPG sau WebP.", {{field, json::array({"Alege o imagine PNG, JPG sau WebP."})}});
  const auto file = req.get_file_value(field);
  // The content decides the kind, never the file's name or the type the browser declared.
  std::string problem;
  if (file.content.empty()) problem = "Imaginea e goală.";
  else if (file.content.size() > kMaxLogoBytes) problem = "Sigla are peste 2 MB; alege o imagine mai mică.";
  else if (domain::image_kind(file.content) == domain::ImageKind::Unknown) problem = "Sigla trebuie să fie o imagine PNG, JPG sau WebP.";
  if (!problem.empty()) throw HttpError(422, problem, {{field, json::array({problem})}});
  store::TenantsRepository(service.db()).set_logo(access.tenant.id, file.content);
  return {200, logo_answer(access.tenant.id, true)};
}

Reply delete_tenant_logo(Service& service, const Request& req) {
  auto access = logo_writer(service, req);
  store::TenantsRepository(service.db()).set_logo(access.tenant.id, "");
  return {200, logo_answer(access.tenant.id, false)};
}

}  // namespace dv::handlers
