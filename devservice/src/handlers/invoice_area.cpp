/*
 * Picks the apartments an invoice reaches and spreads its total over them: area_units filters the
 * association's units by staircase and exclusions, and preview_distribution takes that result by
 * value, computes the shares and keeps the units in the preview.
 */
#include "handlers/invoice_area.h"

#include <algorithm>
#include <unordered_set>

namespace dv::handlers {

std::vector<store::DistributionUnitRow> area_units(const std::vector<store::DistributionUnitRow>& all,
                                                   const store::ExpenseCategoryRow& column, const InvoiceArea& area) {
  // The invoice's staircases replace the column's; when both are empty no staircase filter
  // applies.
  const auto& stairs = area.staircase_ids.empty() ? column.staircase_ids : area.staircase_ids;
  std::unordered_set<std::int64_t> in_stairs(stairs.begin(), stairs.end());
  std::unordered_set<std::int64_t> excluded(area.excluded_apartment_ids.begin(), area.excluded_apartment_ids.end());
  // Exclusions are the union of the invoice's and the column's.
  excluded.insert(column.excluded_apartment_ids.begin(), column.excluded_apartment_ids.end());
  std::vector<store::DistributionUnitRow> out;
  out.reserve(all.size());
  for (const auto& u : all) {
    // With a staircase filter, a unit without a staircase is dropped.
    if (!in_stairs.empty() && (!u.staircase_id || !in_stairs.contains(*u.staircase_id))) continue;
    if (excluded.contains(u.id)) continue;
    out.push_back(u);
  }
  return out;
}

Preview preview_distribution(domain::Bani total, const store::ExpenseCategoryRow& column,
                             std::vector<store::DistributionUnitRow> units, std::optional<std::int64_t> eligible_units) {
  Preview p;
  p.method = domain::canonical_method(column.distribution_method);
  if (eligible_units) {
    // A fixed number of paying units means equal shares, whatever the column's method.
    std::vector<std::int64_t> ids;
    ids.reserve(units.size());
    for (const auto& u : units) ids.push_back(u.id);
    auto spread = domain::spread_over_units(total, ids, *eligible_units);
    // When spread_over_units gives nothing, the spread falls back to one with no weights.
    p.spread = spread ? *spread : domain::spread(total, {});
    p.method = "per_apartment";
  } else {
    std::vector<domain::UnitFacts> facts;
    facts.reserve(units.size());
    for (const auto& u : units) facts.push_back({u.id, u.surface_mp, u.shares, u.persons, std::nullopt});
    auto weights = domain::weights_for(p.method, facts);
    p.spread = domain::spread(total, weights.shares);
    p.is_estimate = weights.is_estimate;
  }
  p.units = std::move(units);
  return p;
}

}  // namespace dv::handlers
