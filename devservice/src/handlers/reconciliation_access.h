// Who may do what in the reconciliation: reading and ignoring lines need payments.record_bank;
// recording money (confirming, splitting, applying, undoing) belongs to the association's admin and
// president only. Also the statement and line named by the path.
#pragma once

#include "app/service.h"
#include "handlers/config_access.h"
#include "http/access.h"
#include "store/statements_repository.h"

namespace dv::handlers::reconciliation {

inline http::TenantAccess reader(app::Service& service, const httplib::Request& req, http::Caller* caller_out = nullptr) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "payments.record_bank");
  if (caller_out) *caller_out = caller;
  return access;
}

inline bool records_money(const http::TenantAccess& access) {
  return access.platform_admin || config::is_full_control(access.role);
}

inline void require_money(const http::TenantAccess& access) {
  if (!records_money(access))
    throw http::HttpError(403, "Înregistrarea banilor (confirmare, desfacere) o face administratorul sau președintele.");
}

inline store::StatementRow statement_of(app::Service& service, const http::TenantAccess& access,
                                        const httplib::Request& req) {
  auto s = store::StatementsRepository(service.db()).find(access.tenant.id, config::path_id(req));
  if (!s) throw http::HttpError(404, "Extrasul nu a fost găsit.");
  return *s;
}

inline store::LineRow line_of(app::Service& service, const http::TenantAccess& access, const httplib::Request& req) {
  auto line = store::StatementsRepository(service.db())
                  .line(access.tenant.id, config::path_id(req, 1), config::path_id(req, 2));
  if (!line) throw http::HttpError(404, "Linia de extras nu a fost găsită.");
  return *line;
}

}  // namespace dv::handlers::reconciliation
