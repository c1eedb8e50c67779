/*
 * Guards for the provider-invoice handlers: reading needs providers.view among the permissions of
 * the caller's role, which a platform admin skips, and writing needs one of three roles through
 * require_role; domain_trim only forwards to domain::trim.
 */
#include "handlers/invoice_access.h"

#include <algorithm>

#include "domain/permissions.h"
#include "domain/validation.h"
#include "http/server.h"

namespace dv::handlers {

void require_invoice_reader(const http::TenantAccess& access) {
  if (access.platform_admin) return;
  auto keys = domain::permissions_for_role(access.role);
  if (std::find(keys.begin(), keys.end(), "providers.view") == keys.end())
    throw http::HttpError(403, "Nu ai dreptul pentru această acțiune (rolul tău nu o permite).");
}

void require_invoice_writer(const http::TenantAccess& access) {
  http::require_role(access, {"admin", "president", "accountant"});
}

std::string domain_trim(const std::string& text) { return domain::trim(text); }

}  // namespace dv::handlers
