// The provider invoices register: list with filters and paging, one invoice, create (one record, or one
// per line of a percentage split), modify, delete, and the duplicate check. Reading needs
// providers.view; writing is for the roles that hold that screen as a writer.
#include <algorithm>
#include <charconv>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/permissions.h"
#include "handlers/invoice_handlers.h"
#include "handlers/invoice_access.h"
#include "handlers/provider_invoice_body.h"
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

using config::path_id;

// Built once per response and shared by every row in it. It holds today's Bucharest date, the
// tenant's staircase names by id, and a link maker that captures service by reference, so the
// context must not outlive the service.
InvoiceJsonContext context(Service& service, std::int64_t tenant_id) {
  InvoiceJsonContext ctx;
  ctx.today = domain::bucharest_date(service.clock().now());
  for (auto& [id, name] : store::ProviderInvoicesRepository(service.db()).staircases(tenant_id))
    ctx.staircase_names[id] = name;
  ctx.document_url = [&service, tenant_id](const std::string& path) { return document_link(service, tenant_id, path); };
  return ctx;
}

// Lookup is scoped to the tenant; when it finds no row, the request ends with a 404 carrying the
// Romanian not-found message.
store::ProviderInvoiceRow load(Service& service, std::int64_t tenant_id, std::int64_t id) {
  auto row = store::ProviderInvoicesRepository(service.db()).find(tenant_id, id);
  if (!row) throw HttpError(404, "Factura nu a fost găsită.");
  return *row;
}

// Reads the record back from the store, so the answer shows what was saved, derived members
// included.
json one(Service& service, std::int64_t tenant_id, std::int64_t id) {
  return provider_invoice_json(load(service, tenant_id, id), context(service, tenant_id));
}

std::optional<std::int64_t> query_id(const Request& req, const char* name, json& errors) {
  return http::query_integer(req, name, errors);
}

}  // namespace

// Errors from every filter and from paging are collected into one object and thrown together
// before the database is read; the range checks add to what query_integer found.
Reply list_provider_invoices(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_reader(access);
  json errors = json::object();
  store::InvoiceQuery q;
  q.tenant_id = access.tenant.id;
  q.year = query_id(req, "year", errors);
  q.month = query_id(req, "month", errors);
  q.provider_id = query_id(req, "provider_id", errors);
  q.expense_category_id = query_id(req, "expense_category_id", errors);
  if (q.year && (*q.year < 2000 || *q.year > 2099)) errors["year"] = json::array({"Anul trebuie să fie între 2000 și 2099."});
  if (q.month && (*q.month < 1 || *q.month > 12)) errors["month"] = json::array({"Luna trebuie să fie între 1 și 12."});
  auto paging = http::read_paging(req, errors, 100, 200);
  http::throw_if_errors(errors);
  q.per_page = paging.per_page;
  q.offset = paging.offset();
  auto page = store::ProviderInvoicesRepository(service.db()).list(q);
  // One context serves the whole page, so staircases are read once rather than once per row.
  const auto ctx = context(service, access.tenant.id);
  json data = json::array();
  for (const auto& row : page.rows) data.push_back(provider_invoice_json(row, ctx));
  return {200, http::page_envelope(std::move(data), paging, page.total)};
}

Reply show_provider_invoice(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_reader(access);
  return {200, {{"data", one(service, access.tenant.id, path_id(req))}}};
}

// Order matters: the body is read and validated into row first, then the duplicate check runs,
// then the writes, so a request rejected at either step stores nothing.
Reply create_provider_invoice(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_writer(access);
  store::ProviderInvoiceRow row;
  row.tenant_id = access.tenant.id;
  auto input = read_invoice(service, access, req, row, true);
  store::ProviderInvoicesRepository repo(service.db());

  // Without force_duplicate, any similar invoice of the same provider stops creation with a 409
  // listing each match; sending the flag skips this check. No id is excluded because nothing is
  // stored yet.
  if (!input.force_duplicate) {
    auto similar = repo.similar(access.tenant.id, row.provider_id, row.invoice_number, row.amount_total_bani,
                                row.issue_date, std::nullopt);
    if (!similar.empty()) {
      json duplicates = json::array();
      for (const auto& d : similar) duplicates.push_back(duplicate_json(d, row.invoice_number));
      return {409,
              {{"message", similar.size() == 1 ? "Există deja o factură asemănătoare la acest furnizor."
                                               : "Există deja facturi asemănătoare la acest furnizor."},
               {"data", {{"duplicates", duplicates}}}}};
    }
  }

  const auto now = service.clock().now();
  row.created_at = now;
  row.updated_at = now;
  if (input.splits.empty()) {
    row.id = repo.create(row);
    return {201, {{"data", one(service, access.tenant.id, row.id)}}};
  }

  // One record per line; the engine gives the last line the rest, so the records add up to the invoice.
  std::vector<std::int64_t> percents;
  for (const auto& line : input.splits) percents.push_back(line.percent);
  // The total and the paid amount are split separately with the same percents, so each record
  // carries its own share of both.
  const auto totals = domain::split_by_percent(row.amount_total_bani, percents);
  const auto paid = domain::split_by_percent(row.amount_paid_bani, percents);
  std::vector<std::int64_t> ids;
  for (size_t i = 0; i < input.splits.size(); ++i) {
    auto part = row;
    const auto& line = input.splits[i];
    part.amount_total_bani = totals[i];
    part.amount_paid_bani = paid[i];
    // A record whose share of the paid amount falls short of its share of the total loses paid_at,
    // so it is not shown as settled.
    if (part.amount_paid_bani < part.amount_total_bani) part.paid_at.reset();
    if (line.expense_category_id) part.expense_category_id = *line.expense_category_id;
    if (line.excluded_apartment_ids) part.excluded_apartment_ids = *line.excluded_apartment_ids;
    part.split_percent = line.percent;
    part.split_label = line.label;
    // The first record is inserted before its own id exists, so it starts with no group; each
    // later record points at the first record's id.
    part.split_group = ids.empty() ? std::nullopt : std::optional<std::int64_t>(ids.front());
    ids.push_back(repo.create(part));
    // Right after the first insert, the first record is read back and set to group with itself, so
    // every record of the split, the first included, carries the same split_group.
    if (i == 0) {
      auto first = *repo.find(access.tenant.id, ids.front());
      first.split_group = ids.front();
      repo.update(first);
    }
  }
  json data = json::array();
  const auto ctx = context(service, access.tenant.id);
  // Each created record is reloaded and presented with one shared context, in the order of the
  // split lines.
  for (auto id : ids) data.push_back(provider_invoice_json(load(service, access.tenant.id, id), ctx));
  return {201, {{"data", data}}};
}

Reply update_provider_invoice(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_writer(access);
  // read_invoice overlays the body onto this stored row; its returned splits and force flag are
  // not used here, so modification runs neither a split nor a duplicate check.
  auto row = load(service, access.tenant.id, path_id(req));
  read_invoice(service, access, req, row, false);
  row.updated_at = service.clock().now();
  store::ProviderInvoicesRepository(service.db()).update(row);
  return {200, {{"data", one(service, access.tenant.id, row.id)}}};
}

Reply delete_provider_invoice(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_writer(access);
  auto row = load(service, access.tenant.id, path_id(req));
  // The generated-list refusal is checked before the distribution one, and both refusals leave the
  // record and its document untouched.
  if (row.in_generated_list)
    throw HttpError(409, "Factura intră într-o listă de plată generată și nu se mai poate șterge.");
  if (row.distributed_bani > 0)
    throw HttpError(409, "Factura este deja repartizată: scoate întâi liniile ei din repartizarea lunii.");
  store::ProviderInvoicesRepository repo(service.db());
  // The record is removed before the document count below, so that count no longer includes this
  // invoice; a document still used by another invoice stays.
  repo.remove(access.tenant.id, row.id);
  // The attached document goes with its last invoice: the invoices of one scanned document share it.
  if (row.document_path && repo.document_users(access.tenant.id, *row.document_path) == 0)
    store::InvoiceDocumentsStore(service.options().db_path).remove(access.tenant.id, *row.document_path);
  return {200, {{"message", "Factura a fost ștearsă."}}};
}

// Only a bad provider_id or exclude_id fails the request; without a provider and a non-blank
// number the answer is an empty list.
Reply check_provider_invoice_duplicate(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_invoice_reader(access);
  json errors = json::object();
  auto provider = http::query_integer(req, "provider_id", errors);
  auto exclude = http::query_integer(req, "exclude_id", errors);
  http::throw_if_errors(errors);
  const auto number = domain_trim(req.get_param_value("invoice_number"));
  json duplicates = json::array();
  if (provider && !number.empty()) {
    std::optional<std::int64_t> amount;
    const auto amount_text = domain_trim(req.get_param_value("amount_total"));
    // A blank amount means no amount is passed to similar; any other text goes through
    // bani_from_decimal as sent.
    if (!amount_text.empty()) amount = domain::bani_from_decimal(amount_text);
    std::optional<std::string> issue;
    const auto issue_text = domain_trim(req.get_param_value("issue_date"));
    // An issue date is passed on only when is_date accepts it; a malformed one is dropped instead
    // of failing the check.
    if (is_date(issue_text)) issue = issue_text;
    for (const auto& d :
         store::ProviderInvoicesRepository(service.db()).similar(access.tenant.id, *provider, number, amount, issue, exclude))
      duplicates.push_back(duplicate_json(d, number));
  }
  // Always 200: the check only reports matches and never blocks.
  return {200, {{"data", {{"duplicates", duplicates}}}}};
}

}  // namespace dv::handlers
