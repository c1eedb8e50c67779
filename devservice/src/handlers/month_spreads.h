// Every spread of one month, exactly as the distribution screen shows it: each invoice that covers the
// month with that month's share, through its own lines (each line over its area by its method) or,
// without lines, through its column's current method over the invoice's own area (its staircases, else
// the column's, less both exclusion lists, over its fixed number of paying units when it has one).
// Bill generation and its checks read the month from here, so the lists charge what the screen showed.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "handlers/distribution_spread.h"
#include "store/database.h"
#include "store/distribution_lines_repository.h"
#include "store/expense_categories_repository.h"
#include "store/provider_invoices_repository.h"

namespace dv::handlers {

struct MonthSpread {
  const store::ProviderInvoiceRow* invoice = nullptr;
  store::ExpenseCategoryRow column;
  std::optional<store::DistributionLineRow> line;  // none in category mode
  std::string method;                              // canonical
  std::optional<std::int64_t> utility_type_id;     // the meter type a consumption spread read
  domain::Bani amount = 0;
  LineSpread spread;
};

struct MonthSpreads {
  std::vector<store::ProviderInvoiceRow> invoices;  // the month's invoices, held ones left out
  std::vector<MonthSpread> spreads;                 // pointers into `invoices`: keep the object whole
  domain::Bani total = 0;                           // Σ monthly shares
  domain::Bani remaining = 0;                       // Σ what lines leave uncovered
  MonthSpreads() = default;
  MonthSpreads(const MonthSpreads&) = delete;
  MonthSpreads& operator=(const MonthSpreads&) = delete;
};

// The first month an invoice is distributed in, as year × 12 + month − 1: its own consumption month,
// or the chosen start of a span.
std::int64_t first_month_index(const store::ProviderInvoiceRow& inv);

// The month's share of an invoice: the whole invoice in its own month, else its part of a span; none
// when the invoice does not cover the month.
std::optional<domain::Bani> month_share_of(const store::ProviderInvoiceRow& inv, std::int64_t month_index);

// Held by hand, or until a date after `today`: left out of every month until released.
bool invoice_held(const store::ProviderInvoiceRow& inv, const std::string& today);

// The invoices that cover a month (index = year × 12 + month − 1), held ones left out, each with its own
// distribution lines (none: the whole share goes to its column). `today` decides which are still held.
struct MonthInvoices {
  std::vector<store::ProviderInvoiceRow> invoices;
  std::map<std::int64_t, std::vector<store::DistributionLineRow>> lines;  // by invoice id
};
MonthInvoices month_invoices(store::Database& db, std::int64_t tenant_id, std::int64_t month_index,
                             const std::string& today);

// `today` decides which invoices are still held.
void month_spreads(store::Database& db, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                   const std::string& today, MonthSpreads& out);

}  // namespace dv::handlers
