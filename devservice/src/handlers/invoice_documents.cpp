// Documents of provider invoices: attaching a scan to an invoice, reading an uploaded invoice (the
// stand-in for the OCR provider reads the labelled fields of a text PDF and says so honestly otherwise),
// and serving a document through a short-lived signed link that needs no bearer token.
#include <charconv>
#include <cstdio>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/invoice_text.h"
#include "domain/pdf_text.h"
#include "domain/signed_links.h"
#include "domain/validation.h"
#include "handlers/invoice_access.h"
#include "handlers/invoice_handlers.h"
#include "handlers/provider_invoice_json.h"
#include "http/access.h"
#include "http/query.h"
#include "store/invoice_documents_store.h"
#include "store/provider_invoices_repository.h"
#include "handlers/config_access.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// 20 MB, the limit the size message names.
constexpr size_t kMaxDocument = 20u * 1024 * 1024;
// How long a document link stays open.
constexpr domain::UnixTime kLinkSeconds = 600;

// Lowercased text after the last dot: "scan.PDF" gives "pdf", "a.tar.gz" gives "gz", a name with
// no dot gives "".
std::string extension_of(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? "" : domain::lower_ascii(name.substr(dot + 1));
}

// From 1 MB up, one decimal in MB, else whole KB rounded down but at least 1, always with a
// decimal comma: 1572864 bytes give "1,5 MB", 500 bytes give "1 KB".
std::string size_text(size_t bytes) {
  char buf[32];
  if (bytes >= 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  else std::snprintf(buf, sizeof buf, "%zu KB", std::max<size_t>(1, bytes / 1024));
  std::string s = buf;
  for (auto& c : s)
    if (c == '.') c = ',';
  return s;
}

// The uploaded file of the multipart field, checked as the form checks it.
httplib::MultipartFormData uploaded(const Request& req, const std::string& field) {
  if (!req.is_multipart_form_data() || !req.has_file(field))
    throw HttpError(422, "Alege un fișier PDF, JPG, PNG sau WebP.", {{field, json::array({"Alege un fișier PDF, JPG, PNG sau WebP."})}});
  auto file = req.get_file_value(field);
  const auto ext = extension_of(file.filename);
  std::string problem;
  // The type is judged from the file name's extension alone.
  if (ext != "pdf" && ext != "jpg" && ext != "jpeg" && ext != "png" && ext != "webp") problem = "Alege un fișier PDF, JPG, PNG sau WebP.";
  else if (file.content.empty()) problem = "Fișierul e gol.";
  else if (file.content.size() > kMaxDocument) problem = "Fișierul are " + size_text(file.content.size()) + "; limita e 20 MB.";
  // The problem is sent both as the message and as the field's error list.
  if (!problem.empty()) throw HttpError(422, problem, {{field, json::array({problem})}});
  return file;
}

using config::path_id;

}  // namespace

// The link is open for 600 seconds; the signature covers tenant, path and expiry, the three values
// serve_invoice_document checks.
std::string document_link(Service& service, std::int64_t tenant_id, const std::string& path) {
  const auto expires = service.clock().now() + kLinkSeconds;
  return service.origin() + "/api/v1/invoice-documents/file?tenant=" + std::to_string(tenant_id) +
         "&path=" + domain::url_encode(path) + "&expires=" + std::to_string(expires) +
         "&signature=" + domain::link_signature(tenant_id, path, expires);
}

Reply attach_provider_invoice_document(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_writer(access);
  store::ProviderInvoicesRepository repo(service.db());
  auto row = repo.find(access.tenant.id, path_id(req));
  if (!row) throw HttpError(404, "Factura nu a fost găsită.");
  auto file = uploaded(req, "document");
  store::InvoiceDocumentsStore documents(service.options().db_path);
  const auto old = row->document_path;
  // save gives the new path; the old one is kept so its file can be removed afterwards.
  row->document_path = documents.save(access.tenant.id, file.filename, file.content);
  row->updated_at = service.clock().now();
  repo.update(*row);
  // The old file is removed only when it differs from the new one and no invoice still names it;
  // counting after the update leaves this invoice out of the count.
  if (old && *old != *row->document_path && repo.document_users(access.tenant.id, *old) == 0)
    documents.remove(access.tenant.id, *old);
  return {200, {{"data", {{"document_path", *row->document_path},
                          {"document_url", document_link(service, access.tenant.id, *row->document_path)}}}}};
}

Reply upload_provider_invoice_ocr(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_writer(access);
  auto file = uploaded(req, "file");
  const auto tenant = access.tenant.id;
  store::InvoiceDocumentsStore documents(service.options().db_path);
  // The file is saved before reading, so even a failed read answers its file_path.
  const auto path = documents.save(tenant, file.filename, file.content);

  std::vector<domain::ReadInvoice> found;
  // Only PDFs are read; other types leave found empty and get the ocr_error answer.
  if (extension_of(file.filename) == "pdf") found = domain::read_invoices(domain::pdf_text_lines(file.content));
  if (found.empty()) {
    return {200, {{"data", {{"file_path", path}, {"ocr_data", nullptr},
                            {"ocr_error", "Nu s-au putut extrage datele din document: citirea automată înțelege doar "
                                          "PDF-uri cu text (nu scanări)."}}}}};
  }

  // Matching against what the association knows: the provider by fiscal code or name, and the column
  // and area of that provider's last invoice.
  store::ProviderInvoicesRepository repo(service.db());
  const auto providers = repo.providers(tenant, std::nullopt);
  json invoices = json::array();
  for (const auto& f : found) {
    json item = {{"invoice_number", f.invoice_number}, {"amount_total", f.amount_total}, {"issue_date", f.issue_date},
                 {"due_date", f.due_date},             {"period", f.period},             {"provider_name", f.provider_name},
                 {"provider_cif", f.provider_cif},     {"provider_iban", f.provider_iban}, {"provider_bank", f.provider_bank},
                 {"matched_provider_id", nullptr},    {"matched_category_id", nullptr}, {"provider_known_iban", nullptr},
                 {"iban_mismatch", false},            {"suggested_staircase_ids", json::array()},
                 {"suggested_excluded_apartment_ids", json::array()}};
    // Fiscal code and name are compared after fold_ro; a fiscal-code match is preferred to a name
    // match, and as the loops do not stop, the last matching provider in the list wins.
    const auto cif = domain::fold_ro(f.provider_cif);
    const auto name = domain::fold_ro(f.provider_name);
    const store::ProviderRow* match = nullptr;
    for (const auto& p : providers)
      if (!cif.empty() && p.fiscal_code && domain::fold_ro(*p.fiscal_code) == cif) match = &p;
    if (!match)
      for (const auto& p : providers)
        if (!name.empty() && domain::fold_ro(p.name) == name) match = &p;
    if (match) {
      item["matched_provider_id"] = match->id;
      if (match->iban) {
        item["provider_known_iban"] = *match->iban;
        std::string printed = f.provider_iban;
        // Spaces are removed from the printed IBAN; a mismatch is flagged only when one was
        // printed and it differs from the stored one.
        printed.erase(std::remove(printed.begin(), printed.end(), ' '), printed.end());
        item["iban_mismatch"] = !printed.empty() && printed != *match->iban;
      }
      store::InvoiceQuery q;
      q.tenant_id = tenant;
      q.provider_id = match->id;
      // Only the first row of the provider's invoice list is fetched for the suggestions.
      q.per_page = 1;
      auto last = repo.list(q);
      if (!last.rows.empty()) {
        const auto& l = last.rows.front();
        item["matched_category_id"] = l.expense_category_id;
        item["suggested_staircase_ids"] = l.staircase_ids;
        item["suggested_excluded_apartment_ids"] = l.excluded_apartment_ids;
      }
    }
    invoices.push_back(item);
  }
  return {200, {{"data", {{"file_path", path}, {"ocr_data", {{"invoices", invoices}}}, {"ocr_error", nullptr}}}}};
}

void serve_invoice_document(Service& service, const Request& req, Response& res) {
  json errors = json::object();
  // query_integer records malformed values in errors.
  const auto tenant = http::query_integer(req, "tenant", errors);
  const auto expires = http::query_integer(req, "expires", errors);
  const auto path = req.get_param_value("path");
  const auto signature = req.get_param_value("signature");
  // Any missing, malformed, expired or wrongly signed parameter gets the same 403.
  if (!errors.empty() || !tenant || !expires ||
      !domain::link_valid(*tenant, path, *expires, signature, service.clock().now()))
    throw HttpError(403, "Linkul documentului a expirat sau nu este valid. Deschide documentul din nou din aplicație.");
  auto bytes = store::InvoiceDocumentsStore(service.options().db_path).read(*tenant, path);
  if (!bytes) throw HttpError(404, "Documentul nu mai există.");
  const auto ext = extension_of(path);
  // Any extension other than pdf, png or webp is served as image/jpeg.
  const std::string type = ext == "pdf" ? "application/pdf" : ext == "png" ? "image/png" : ext == "webp" ? "image/webp"
                                                                                              : "image/jpeg";
  // The name after the last '/'; a path with no '/' is used whole, as npos plus one is 0.
  const auto name = path.substr(path.rfind('/') + 1);
  res.set_header("Content-Disposition", "inline; filename=\"" + name + "\"");
  res.set_header("Cache-Control", "private, no-store");
  // Keeps browsers from guessing a type other than the one set.
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(std::move(*bytes), type.c_str());
}

}  // namespace dv::handlers
