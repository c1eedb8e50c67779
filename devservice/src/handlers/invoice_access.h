// Who may read and write provider invoices, providers and the payments sent to them.
#pragma once

#include "http/access.h"

namespace dv::handlers {

// Holders of providers.view (403 otherwise).
void require_invoice_reader(const http::TenantAccess& access);
// The roles whose letter for the providers screen is a write: admin, president, accountant.
void require_invoice_writer(const http::TenantAccess& access);
std::string domain_trim(const std::string& text);

}  // namespace dv::handlers
