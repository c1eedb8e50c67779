/*
 * Turns a request into an authenticated caller and, when asked, the association that caller may
 * act on. require_user resolves the bearer token. tenant_of and require_tenant read X-Tenant-ID
 * and pass a well-formed id to access_to. require_role then checks the role that access_to
 * produced. Every refusal is thrown as an HttpError carrying a Romanian message.
 */
#include "http/access.h"

#include <charconv>

#include "app/service.h"
#include "domain/tokens.h"
#include "http/server.h"
#include "store/sessions_repository.h"

namespace dv::http {

Caller require_user(app::Service& service, const httplib::Request& req) {
  auto header = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  // The <= also refuses "Bearer " with nothing after it, and the prefix match is case-sensitive,
  // so "bearer x" is a 401.
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
    throw HttpError(401, "Nu ești autentificat. Conectează-te din nou.");
  }
  // Only the hash of the text after the prefix is looked up and kept in the Caller, never the
  // token itself.
  auto hash = domain::token_hash(header.substr(prefix.size()));
  store::SessionsRepository sessions(service.db());
  auto user_id = sessions.user_for_token(hash, service.clock().now());
  if (!user_id) throw HttpError(401, "Sesiunea a expirat. Conectează-te din nou.");
  auto user = store::UsersRepository(service.db()).find(*user_id);
  // A valid session whose user row is gone gets the same 401 as an expired one.
  if (!user) throw HttpError(401, "Sesiunea a expirat. Conectează-te din nou.");
  return Caller{*user, hash};
}

std::optional<TenantAccess> tenant_of(app::Service& service, const httplib::Request& req, const Caller& caller) {
  if (!req.has_header("X-Tenant-ID")) return std::nullopt;
  auto raw = req.get_header_value("X-Tenant-ID");
  if (raw.empty()) return std::nullopt;
  std::int64_t id = 0;
  // from_chars must consume the whole header, so "12abc", "+5" or an out-of-range value is a 403,
  // as are 0 and negatives.
  auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), id);
  const std::string refused = "Nu ai acces la această asociație.";
  if (ec != std::errc() || end != raw.data() + raw.size() || id <= 0) throw HttpError(403, refused);
  return access_to(service, caller, id);
}

TenantAccess access_to(app::Service& service, const Caller& caller, std::int64_t id) {
  const std::string refused = "Nu ai acces la această asociație.";
  if (id <= 0) throw HttpError(403, refused);
  store::TenantsRepository tenants(service.db());
  auto role = tenants.role_of(caller.user.id, id);
  // Membership is checked before existence, so a non-member gets the same 403 whether or not the
  // association exists. Only a platform administrator can see the 404.
  if (!role && !caller.user.is_platform_admin) throw HttpError(403, refused);
  auto tenant = tenants.find(id);
  if (!tenant) throw HttpError(caller.user.is_platform_admin ? 404 : 403, refused);
  return TenantAccess{*tenant, role.value_or("admin"), caller.user.is_platform_admin};
}

TenantAccess require_tenant(app::Service& service, const httplib::Request& req, const Caller& caller) {
  auto access = tenant_of(service, req, caller);
  if (!access) throw HttpError(422, "Alege asociația: antetul X-Tenant-ID lipsește.");
  return *access;
}

void require_role(const TenantAccess& access, std::initializer_list<const char*> roles) {
  // A platform administrator passes any list, even an empty one. For everyone else an empty list
  // always throws.
  if (access.platform_admin) return;
  for (auto r : roles)
    if (access.role == r) return;
  throw HttpError(403, "Nu ai dreptul pentru această acțiune (rolul tău nu o permite).");
}

}  // namespace dv::http
