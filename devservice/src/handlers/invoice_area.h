// The apartments an invoice reaches and what each would pay: the area (staircases, exclusions, the
// column's own area), the column's method and the money engine. Shared by the preview and by the
// checks on save, so both count the same apartments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/distribution.h"
#include "store/expense_categories_repository.h"
#include "store/provider_invoices_repository.h"

namespace dv::handlers {

struct InvoiceArea {
  std::vector<std::int64_t> staircase_ids;           // empty: the column's staircases, else the association
  std::vector<std::int64_t> excluded_apartment_ids;  // added to the column's own exclusions
};

// The active, non-exempt apartments of the area minus the exclusions, in apartment order.
std::vector<store::DistributionUnitRow> area_units(const std::vector<store::DistributionUnitRow>& all,
                                                   const store::ExpenseCategoryRow& column, const InvoiceArea& area);

struct Preview {
  std::vector<store::DistributionUnitRow> units;
  domain::Spread spread;
  bool is_estimate = false;
  std::string method;
};

// The column's method over the units (or equal shares over `eligible_units` slots when given). The
// caller has checked that eligible_units is not below the number of units.
Preview preview_distribution(domain::Bani total, const store::ExpenseCategoryRow& column,
                             std::vector<store::DistributionUnitRow> units, std::optional<std::int64_t> eligible_units);

}  // namespace dv::handlers
