// The month's official payment-list documents as PDF, and the association's logo image.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// GET /bills/{cheltuieli|centralizator|baza-calcul}-pdf?year&month&draft
void bills_expenses_pdf(Service&, const Request&, Response&);
void bills_summary_pdf(Service&, const Request&, Response&);
void bills_calculation_pdf(Service&, const Request&, Response&);
// GET /tenants/{id}/logo: the image (PNG, JPEG or WebP), readable without a session (it is printed on public documents and
// loaded by the interface as a plain image).
void tenant_logo(Service&, const Request&, Response&);

}  // namespace dv::handlers
