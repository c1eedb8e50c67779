/*
 * Builds one month's distribution. month_invoices gathers the invoices that have distribution
 * lines in the month, drops missing or held ones, and groups their lines by invoice id.
 * month_spreads then takes each invoice's share for the month and spreads it either line by line
 * or, when it has no lines, by its column's method over its own area. Months are counted as year ×
 * 12 + month − 1 throughout, so March 2024 is 24290. Column rows are looked up once per id for the
 * call. The spreads hold pointers into out.invoices, so that vector must not change after it is
 * filled.
 */
#include "handlers/month_spreads.h"

#include <map>

namespace dv::handlers {

std::int64_t first_month_index(const store::ProviderInvoiceRow& inv) {
  // An invoice spread over one month, or over none, sits in its own year and month; for example,
  // year 2024 and month 1 give 24288.
  if (inv.distribution_months <= 1) return inv.year * 12 + inv.month - 1;
  // A span with no stored start year or start month falls back to the invoice's own year or month,
  // each part separately.
  return inv.distribution_start_year.value_or(inv.year) * 12 + inv.distribution_start_month.value_or(inv.month) - 1;
}

std::optional<domain::Bani> month_share_of(const store::ProviderInvoiceRow& inv, std::int64_t month_index) {
  // A single-month invoice gives its whole amount only to its own month; any other index gives
  // none, so a caller's value_or(0) adds nothing.
  if (inv.distribution_months <= 1)
    return first_month_index(inv) == month_index ? std::optional(inv.amount_total_bani) : std::nullopt;
  // For a span, domain::month_share cuts this month's part from the total, the number of months
  // and the first index.
  return domain::month_share(inv.amount_total_bani, inv.distribution_months, first_month_index(inv), month_index);
}

bool invoice_held(const store::ProviderInvoiceRow& inv, const std::string& today) {
  // hold_until is compared with today as text, so both must use the same sortable date format for
  // the comparison to mean later.
  return inv.is_held || (inv.hold_until && *inv.hold_until > today);
}

MonthInvoices month_invoices(store::Database& db, std::int64_t tenant_id, std::int64_t month_index,
                             const std::string& today) {
  store::ProviderInvoicesRepository invoices(db);
  store::DistributionLinesRepository lines_repo(db);
  MonthInvoices out;
  std::vector<std::int64_t> ids;
  for (auto id : lines_repo.month_invoice_ids(tenant_id, month_index)) {
    auto inv = invoices.find(tenant_id, id);
    // An id that the invoices repository no longer finds is skipped in the same way as a held
    // invoice.
    if (!inv || invoice_held(*inv, today)) continue;  // held invoices wait until they are released
    ids.push_back(id);
    out.invoices.push_back(std::move(*inv));
  }
  // Lines are read once for all kept ids and grouped by invoice id, so the lines of held invoices
  // are never fetched.
  for (auto& l : lines_repo.for_invoices(tenant_id, ids)) out.lines[l.provider_invoice_id].push_back(std::move(l));
  return out;
}

void month_spreads(store::Database& db, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                   const std::string& today, MonthSpreads& out) {
  const auto index = year * 12 + month - 1;
  store::DistributionLinesRepository lines_repo(db);
  store::ExpenseCategoriesRepository columns_repo(db);
  auto found = month_invoices(db, tenant_id, index, today);
  out.invoices = std::move(found.invoices);
  auto& by_invoice = found.lines;
  // Caches column lookups for this call, including misses stored as nullopt, so a missing column
  // is queried only once.
  std::map<std::int64_t, std::optional<store::ExpenseCategoryRow>> columns;
  auto column = [&](std::int64_t id) -> const std::optional<store::ExpenseCategoryRow>& {
    auto it = columns.find(id);
    if (it == columns.end()) it = columns.emplace(id, columns_repo.find(tenant_id, id)).first;
    return it->second;
  };
  const auto units = lines_repo.units(tenant_id);

  for (const auto& inv : out.invoices) {
    // An invoice with no share in this month adds 0 to the total, but its lines are still spread
    // below.
    const auto share = month_share_of(inv, index).value_or(0);
    out.total += share;
    // operator[] inserts an empty list for an invoice without lines, and that empty list is what
    // sends the invoice to category mode.
    const auto& own = by_invoice[inv.id];
    if (!own.empty()) {
      domain::Bani on_lines = 0;
      for (const auto& l : own) {
        on_lines += l.amount_bani;
        const auto& col = column(l.expense_category_id);
        // A line whose column no longer exists still counts toward on_lines but produces no
        // spread.
        if (!col) continue;
        SpreadAsk ask;
        ask.tenant_id = tenant_id;
        ask.amount = l.amount_bani;
        ask.method = domain::canonical_method(l.method);
        // A line without a parameter key is spread by the quota key.
        ask.parameter_key = l.parameter_key.value_or("quota");
        ask.utility_type_id = l.utility_type_id;
        ask.manual = l.manual_amounts;
        ask.year = year;
        ask.month = month;
        auto area = line_area(lines_repo, tenant_id, *col, l.scope_type, l.scope_id, l.scope_apartment_ids);
        // The line's own meter type takes precedence over the column's when it is set.
        MonthSpread s{&inv, *col, l, ask.method, ask.utility_type_id ? ask.utility_type_id : col->utility_type_id,
                      l.amount_bani, spread_line(db, *col, ask, area)};
        out.spreads.push_back(std::move(s));
      }
      // Adds what the lines leave uncovered, which is negative when they exceed the share; for
      // example, a share of 10000 bani with lines of 7000 and 2000 adds 1000.
      out.remaining += share - on_lines;
      continue;
    }
    const auto& col = column(inv.expense_category_id);
    if (!col) continue;
    // Category mode: the column's current method over the invoice's own area.
    const auto area = invoice_area(units, *col, inv.staircase_ids, inv.excluded_apartment_ids);
    SpreadAsk ask;
    ask.tenant_id = tenant_id;
    ask.amount = share;
    ask.method = domain::canonical_method(col->distribution_method);
    ask.year = year;
    ask.month = month;
    // The invoice's fixed count of paying units is passed only when it is at least the number of
    // units in the area; otherwise the area's size decides.
    if (inv.eligible_units && *inv.eligible_units >= static_cast<std::int64_t>(area.size()))
      ask.eligible_units = inv.eligible_units;
    MonthSpread s{&inv, *col, std::nullopt, ask.method, col->utility_type_id, share, spread_line(db, *col, ask, area)};
    out.spreads.push_back(std::move(s));
  }
}

}  // namespace dv::handlers
