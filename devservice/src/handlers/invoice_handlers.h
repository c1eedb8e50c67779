// Entry points of the provider invoices (provider_invoices.cpp), the distribution preview
// (invoice_distribution.cpp) and the providers with the payments sent to them (providers.cpp).
// routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// provider_invoices.cpp
Reply list_provider_invoices(Service&, const Request&);
Reply show_provider_invoice(Service&, const Request&);
Reply create_provider_invoice(Service&, const Request&);
Reply update_provider_invoice(Service&, const Request&);
Reply delete_provider_invoice(Service&, const Request&);
Reply check_provider_invoice_duplicate(Service&, const Request&);

// invoice_distribution.cpp
Reply simulate_invoice_distribution(Service&, const Request&);

// invoice_documents.cpp
Reply attach_provider_invoice_document(Service&, const Request&);
Reply upload_provider_invoice_ocr(Service&, const Request&);
void serve_invoice_document(Service&, const Request&, Response&);
// A short-lived signed address of a stored document, opened without the bearer token.
std::string document_link(Service& service, std::int64_t tenant_id, const std::string& path);

// providers.cpp
Reply list_providers(Service&, const Request&);
Reply create_provider(Service&, const Request&);
Reply invoice_intake_counters(Service&, const Request&);
Reply unconfirmed_provider_payments(Service&, const Request&);
Reply cancel_sent_provider_payment(Service&, const Request&);

}  // namespace dv::handlers
