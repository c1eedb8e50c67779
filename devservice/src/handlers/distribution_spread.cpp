/*
 * Chooses the apartments an amount is spread over and computes each one's part. line_area narrows
 * the tenant's units by a line's scope, and invoice_area narrows them by an invoice's staircases
 * and exclusions. spread_line takes those units with a SpreadAsk and reads what the method needs:
 * readings topped up by convention quantities, meter counts, dated parameters, or typed manual
 * amounts. It then hands the weights to the domain money engine. spread_json shapes the result and
 * adds a message when the area is empty or has no weights. Units keep the order repo.units returns
 * them in.
 */
#include "handlers/distribution_spread.h"

#include <cstdio>
#include <set>
#include <unordered_set>

#include "handlers/convention_quantities.h"
#include "handlers/provider_invoice_json.h"
#include "store/apartment_parameters_repository.h"
#include "store/meters_repository.h"
#include "store/readings_repository.h"

namespace dv::handlers {

using nlohmann::json;

std::vector<store::SpreadUnitRow> line_area(store::DistributionLinesRepository& repo, std::int64_t tenant_id,
                                            const store::ExpenseCategoryRow& column, const std::string& scope_type,
                                            std::optional<std::int64_t> scope_id,
                                            const std::vector<std::int64_t>& apartment_ids) {
  // The column's exclusions apply whatever the scope. The member set is filled only for sections
  // and groups (from area_members) and for an apartment list, so an unknown section gives no unit.
  std::unordered_set<std::int64_t> excluded(column.excluded_apartment_ids.begin(), column.excluded_apartment_ids.end());
  std::unordered_set<std::int64_t> members;
  if (scope_type == "section" || scope_type == "group") {
    if (scope_id)
      if (auto m = repo.area_members(tenant_id, *scope_id)) members.insert(m->begin(), m->end());
  } else if (scope_type == "apartments") {
    members.insert(apartment_ids.begin(), apartment_ids.end());
  }
  std::vector<store::SpreadUnitRow> out;
  for (const auto& u : repo.units(tenant_id)) {
    if (excluded.contains(u.id)) continue;
    bool in = true;
    // A building or staircase scope without a scope_id matches nothing. Any other scope, such as
    // association, keeps every unit that is not excluded.
    if (scope_type == "building") in = scope_id && u.building_id == scope_id;
    else if (scope_type == "staircase") in = scope_id && u.staircase_id == scope_id;
    else if (scope_type == "section" || scope_type == "group" || scope_type == "apartments") in = members.contains(u.id);
    if (in) out.push_back(u);
  }
  return out;
}

std::vector<store::SpreadUnitRow> invoice_area(const std::vector<store::SpreadUnitRow>& units,
                                               const store::ExpenseCategoryRow& column,
                                               const std::vector<std::int64_t>& staircase_ids,
                                               const std::vector<std::int64_t>& excluded_apartment_ids) {
  // The invoice's staircases replace the column's only when non-empty. If both are empty there is
  // no staircase filter. While a filter is active, a unit without a staircase is dropped.
  const auto& stairs = staircase_ids.empty() ? column.staircase_ids : staircase_ids;
  std::unordered_set<std::int64_t> in_stairs(stairs.begin(), stairs.end());
  std::unordered_set<std::int64_t> excluded(excluded_apartment_ids.begin(), excluded_apartment_ids.end());
  // The exclusions are the union of the invoice's list and the column's list.
  excluded.insert(column.excluded_apartment_ids.begin(), column.excluded_apartment_ids.end());
  std::vector<store::SpreadUnitRow> out;
  for (const auto& u : units) {
    if (!in_stairs.empty() && (!u.staircase_id || !in_stairs.contains(*u.staircase_id))) continue;
    if (!excluded.contains(u.id)) out.push_back(u);
  }
  return out;
}

namespace {

// A quantity in thousandths or ten-thousandths as a JSON number with its decimals, exact in decimal.
json scaled(std::int64_t value, int decimals) {
  // Any decimals value other than 3 divides by 10000. The rounded text is parsed back, so 12345
  // with 3 decimals gives 12.345.
  double divisor = decimals == 3 ? 1000.0 : 10000.0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value) / divisor);
  return json::parse(buf);
}

}  // namespace

LineSpread spread_line(store::Database& db, const store::ExpenseCategoryRow& column, const SpreadAsk& ask,
                       const std::vector<store::SpreadUnitRow>& units) {
  LineSpread out;
  const auto& method = ask.method;
  if (method == "manual") {
    // Typed amounts: what the area's apartments were given, nothing more; the rest stays unallocated.
    for (const auto& u : units) {
      // Area apartments missing from the map get 0, and typed ids outside the area are ignored. A
      // 150.00 line with 100.00 typed leaves 50.00 unallocated.
      auto it = ask.manual.find(u.id);
      const domain::Bani amount = it == ask.manual.end() ? 0 : it->second;
      out.items.push_back({u.id, u.number, amount, json::object()});
      out.allocated += amount;
    }
    out.unallocated = ask.amount - out.allocated;
    return out;
  }
  if (ask.eligible_units) {
    // A fixed number of paying units means equal shares, whatever the method.
    std::vector<std::int64_t> ids;
    for (const auto& u : units) ids.push_back(u.id);
    // When spread_over_units gives no result, an unweighted spread is used instead. no_weight is
    // reported only when there are units.
    auto spread = domain::spread_over_units(ask.amount, ids, *ask.eligible_units);
    auto s = spread ? *spread : domain::spread(ask.amount, {});
    for (size_t i = 0; i < units.size(); ++i)
      out.items.push_back({units[i].id, units[i].number, s.amounts[i].amount,
                           {{"total_apartments", *ask.eligible_units}}});
    out.allocated = s.allocated;
    out.unallocated = s.unallocated;
    out.no_weight = s.no_weight && !units.empty();
    return out;
  }

  // The line's meter type overrides the column's.
  const auto meter_type = ask.utility_type_id ? ask.utility_type_id : column.utility_type_id;
  std::map<std::int64_t, std::int64_t> consumption_e3;
  std::map<std::int64_t, std::int64_t> meters;
  bool meters_kept = false;
  std::map<std::int64_t, std::int64_t> parameter_e4;
  std::set<std::int64_t> on_convention;
  if (method == "per_consumption" && meter_type) {
    // Quantities are in thousandths. emplace keeps an existing reading, so a convention quantity
    // only fills a gap and is marked for the basis. per_consumption with no meter type reads
    // nothing.
    consumption_e3 = store::ReadingsRepository(db).consumption(ask.tenant_id, *meter_type, ask.year, ask.month);
    // An apartment without a reading of the month is billed the quantity its convention sets; a
    // reading of the month always wins.
    for (const auto& [id, q] :
         convention_quantities::month_quantities(db, ask.tenant_id, *meter_type, ask.year, ask.month))
      if (consumption_e3.emplace(id, q).second) on_convention.insert(id);
  }
  if (method == "per_meter_count") {
    meters = store::MetersRepository(db).counts(ask.tenant_id, meter_type);
    // Counts are applied only when some apartment has a meter. An apartment missing from the
    // counts then weighs 0; otherwise the meters fact stays unset.
    meters_kept = !meters.empty();
  }
  if (method == "per_parameter") {
    char date[16];
    // Parameters are valued as of the first day of the ask's month, for example month 3 gives
    // "-03-01" after the padded year. A missing key or a missing apartment row counts as 0.
    std::snprintf(date, sizeof date, "%04lld-%02lld-01", static_cast<long long>(ask.year), static_cast<long long>(ask.month));
    for (const auto& row : store::ApartmentParametersRepository(db).values_at(ask.tenant_id, date)) {
      auto it = row.values_e4.find(ask.parameter_key);
      parameter_e4[row.apartment_id] = it == row.values_e4.end() ? 0 : it->second;
    }
  }

  std::vector<domain::UnitFacts> facts;
  facts.reserve(units.size());
  for (const auto& u : units) {
    domain::UnitFacts f{u.id, u.surface_mp, u.quota, u.persons, std::nullopt};
    // The consumption fact converts thousandths to units, so 12345 becomes 12.345.
    if (auto it = consumption_e3.find(u.id); it != consumption_e3.end()) f.consumption = static_cast<double>(it->second) / 1000.0;
    if (meters_kept) f.meters = meters.contains(u.id) ? meters[u.id] : 0;
    if (method == "per_parameter") f.parameter_e4 = parameter_e4.contains(u.id) ? parameter_e4[u.id] : 0;
    facts.push_back(f);
  }
  auto weights = domain::weights_for(method, facts);
  auto s = domain::spread(ask.amount, weights.shares);
  for (size_t i = 0; i < units.size(); ++i) {
    const auto& u = units[i];
    json basis = json::object();
    if (method == "per_apartment") basis["total_apartments"] = units.size();
    else if (method == "per_person") basis["persons"] = u.persons;
    else if (method == "per_quota") basis["quota"] = u.quota;
    else if (method == "per_shares") basis["shares"] = u.surface_mp;
    else if (method == "per_consumption") {
      if (weights.is_estimate) basis["persons"] = u.persons;
      else {
        // When the weights are an estimate, the basis shows persons instead. operator[] yields 0
        // for an apartment with no quantity.
        basis["consumption"] = scaled(consumption_e3[u.id], 3);
        if (on_convention.contains(u.id)) basis["convention"] = true;
      }
    } else if (method == "per_meter_count") basis["meters"] = facts[i].meters.value_or(1);
    else if (method == "per_parameter") basis["parameter_value"] = scaled(facts[i].parameter_e4.value_or(0), 4);
    out.items.push_back({u.id, u.number, s.amounts[i].amount, basis});
  }
  // With no weights at all, allocated is forced to 0, so the whole amount stays unallocated.
  out.allocated = s.no_weight ? 0 : s.allocated;
  out.unallocated = ask.amount - out.allocated;
  out.is_estimate = weights.is_estimate;
  out.no_weight = s.no_weight && !units.empty();
  return out;
}

json spread_json(const LineSpread& spread, domain::Bani amount) {
  json amounts = json::array();
  for (const auto& item : spread.items)
    amounts.push_back({{"apartment_id", item.apartment_id},
                       {"number", item.number},
                       {"amount", lei(item.amount)},
                       {"basis", item.basis}});
  json data = {{"amounts", amounts},
               {"apartment_count", spread.items.size()},
               {"amount", lei(amount)},
               {"allocated_amount", lei(spread.allocated)},
               {"unallocated_amount", lei(spread.unallocated)},
               {"is_estimate", spread.is_estimate},
               {"no_weight", spread.no_weight}};
  // An empty area takes precedence over the no-weight message.
  if (spread.items.empty()) data["message"] = "Aria aleasă nu are niciun apartament care plătește.";
  else if (spread.no_weight)
    data["message"] = "Niciun apartament din arie nu are pondere pentru această metodă: nu se repartizează nimic.";
  return data;
}

}  // namespace dv::handlers
