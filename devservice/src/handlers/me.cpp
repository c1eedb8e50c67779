// The signed-in user: the record, the privacy consent, sign-out and the permission snapshot.
#include "app/service.h"
#include "domain/permissions.h"
#include "handlers/handlers.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "store/sessions_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

using nlohmann::json;

// Replies with the caller's record as user_json builds it; require_user decides what happens when
// there is no signed-in user.
Reply show_me(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  return {200, {{"user", user_json(caller.user)}}};
}

Reply accept_privacy(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  // The consent is stored first, then set on the in-memory copy, so the reply shows the accepted
  // state without reading the user again.
  store::UsersRepository(service.db()).set_privacy_accepted(caller.user.id, true);
  caller.user.privacy_accepted = true;
  return {200, {{"message", "Ai acceptat politicile."}, {"user", user_json(caller.user)}}};
}

Reply logout(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  // Sign-out removes the session stored under the caller's token hash.
  store::SessionsRepository(service.db()).delete_token(caller.token_hash);
  return {200, {{"message", "Te-ai deconectat."}}};
}

Reply my_permissions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::tenant_of(service, req, caller);
  bool platform = caller.user.is_platform_admin;
  std::vector<std::string> keys;
  // A platform administrator gets every permission key whatever the tenant; anyone else gets their
  // role's keys, or none when no tenant access is found, in which case all tenant fields below are
  // null.
  if (platform) keys = domain::all_permission_keys();
  else if (access) keys = domain::permissions_for_role(access->role);
  json data = {{"tenant_id", access ? json(access->tenant.id) : json(nullptr)},
               {"tenant_name", access ? json(access->tenant.name) : json(nullptr)},
               {"role", access ? json(access->role) : json(nullptr)},
               {"role_label", access ? json(domain::role_label(access->role)) : json(nullptr)},
               {"is_platform_admin", platform},
               {"permissions", keys}};
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
