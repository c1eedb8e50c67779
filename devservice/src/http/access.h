// Who is calling and for which association: the bearer token and the X-Tenant-ID check.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "store/tenants_repository.h"
#include "store/users_repository.h"

namespace dv::app {
class Service;
}

namespace dv::http {

struct Caller {
  store::UserRow user;
  std::string token_hash;
};

struct TenantAccess {
  store::TenantRow tenant;
  std::string role;  // platform administrators without a membership act as "admin"
  bool platform_admin = false;
};

// The bearer token's owner; 401 without a token or with an unknown one.
Caller require_user(app::Service& service, const httplib::Request& req);

// The association named by X-Tenant-ID: empty without the header; 403 when the caller is not a member
// (platform administrators reach every association); 404 when no such association exists.
std::optional<TenantAccess> tenant_of(app::Service& service, const httplib::Request& req, const Caller& caller);
// The caller's access to association `id`: 403 when the caller is not a member (platform
// administrators reach every association); 404 for a platform administrator naming none.
TenantAccess access_to(app::Service& service, const Caller& caller, std::int64_t id);

// As tenant_of, but the header is required (422 without it).
TenantAccess require_tenant(app::Service& service, const httplib::Request& req, const Caller& caller);

// 403 unless the role is one of the listed ones (platform administrators always pass).
void require_role(const TenantAccess& access, std::initializer_list<const char*> roles);

}  // namespace dv::http
