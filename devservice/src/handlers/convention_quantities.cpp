/*
 * Computes how much consumption a convention bills an apartment in a given month. It builds a
 * basis for the shared domain rule and passes it to that rule. A per-person rule gets the persons
 * parameter in force on the month's first day. An average rule gets past reading history, either
 * for the whole apartment or for one meter place. month_quantities applies `quantity` to every
 * apartment without a reading of the utility in the month, giving at most one convention per
 * apartment.
 */
#include "handlers/convention_quantities.h"

#include <algorithm>

#include "domain/conventions.h"
#include "store/apartment_parameters_repository.h"
#include "store/readings_repository.h"

namespace dv::handlers::convention_quantities {

namespace {

// The longest average a convention may ask for.
constexpr std::int64_t kLongestAverage = 24;

// Copies the stored rule's fields into the domain type, in the order the domain Rule expects.
domain::conventions::Rule domain_rule(const store::ConventionRule& r) {
  return {r.rule_type, r.monthly_e3, r.per_person_e3, r.average_months};
}

}  // namespace

std::int64_t persons_e4(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t year,
                        std::int64_t month) {
  const auto values = store::ApartmentParametersRepository(db).apartment_values_at(
      tenant_id, apartment_id, domain::conventions::first_day(year * 12 + month - 1));
  // An apartment with no declared persons counts as zero persons, not as missing.
  const auto it = values.find("persons");
  return it == values.end() ? 0 : it->second;
}

std::optional<std::int64_t> quantity(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id,
                                     const store::ConventionRule& rule, std::int64_t year, std::int64_t month,
                                     std::optional<std::int64_t> slot) {
  domain::conventions::Basis basis;
  // Each basis field is filled only for the rule type that uses it. For other rule types, the
  // domain computation gets an empty basis.
  if (rule.rule_type == "per_person") basis.persons_e4 = persons_e4(db, tenant_id, apartment_id, year, month);
  if (rule.rule_type == "average") {
    // Without a configured length, the average uses 6 months; longer requests are capped at 24.
    const auto months = std::min(rule.average_months.value_or(6), kLongestAverage);
    store::ReadingsRepository readings(db);
    // With a slot, the history comes from that single meter place; otherwise it comes from the
    // apartment's readings of the utility.
    basis.history_e3 = slot ? readings.place_history(tenant_id, apartment_id, rule.utility_type_id, *slot, year, month,
                                                     months)
                            : readings.apartment_history(tenant_id, apartment_id, rule.utility_type_id, year, month,
                                                         months);
  }
  return domain::conventions::quantity_e3(domain_rule(rule), basis);
}

std::map<std::int64_t, std::int64_t> month_quantities(store::Database& db, std::int64_t tenant_id,
                                                      std::int64_t utility_type_id, std::int64_t year,
                                                      std::int64_t month) {
  std::map<std::int64_t, std::int64_t> out;
  const auto read = store::ReadingsRepository(db).consumption(tenant_id, utility_type_id, year, month);
  const auto first = domain::conventions::first_day(year * 12 + month - 1);
  for (const auto& c : store::ConventionsRepository(db).all_in_force(tenant_id, first)) {
    // Skips conventions for other utilities, apartments that already have consumption recorded
    // this month, and apartments already billed by an earlier convention in the list.
    if (c.rule.utility_type_id != utility_type_id || read.count(c.apartment_id) || out.count(c.apartment_id)) continue;
    if (auto q = quantity(db, tenant_id, c.apartment_id, c.rule, year, month)) out[c.apartment_id] = *q;
  }
  return out;
}

}  // namespace dv::handlers::convention_quantities
