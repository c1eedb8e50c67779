// One amount of a month spread over the apartments of an area by a method: the apartments the area
// holds, the weights the method reads (register facts, the month's readings and meters, the dated
// parameters, typed amounts) and the money engine. Both the preview and the month's overview go
// through here, so the spread shown is the one the lists will charge.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/distribution.h"
#include "store/database.h"
#include "store/distribution_lines_repository.h"
#include "store/expense_categories_repository.h"

namespace dv::handlers {

struct SpreadAsk {
  std::int64_t tenant_id = 0;
  domain::Bani amount = 0;
  std::string method = "per_apartment";  // canonical
  std::string parameter_key = "quota";
  std::optional<std::int64_t> utility_type_id;  // none: the column's meter type
  std::map<std::int64_t, domain::Bani> manual;
  std::optional<std::int64_t> eligible_units;  // equal slots over a fixed number of units
  std::int64_t year = 0;
  std::int64_t month = 0;
};

struct SpreadItem {
  std::int64_t apartment_id = 0;
  std::string number;
  domain::Bani amount = 0;
  nlohmann::json basis = nlohmann::json::object();
};

struct LineSpread {
  std::vector<SpreadItem> items;
  domain::Bani allocated = 0;
  domain::Bani unallocated = 0;
  bool is_estimate = false;
  bool no_weight = false;
};

// The apartments of a line's area (active, not exempt, minus the column's exclusions), in register
// order. Unknown targets give no apartment.
std::vector<store::SpreadUnitRow> line_area(store::DistributionLinesRepository& repo, std::int64_t tenant_id,
                                            const store::ExpenseCategoryRow& column, const std::string& scope_type,
                                            std::optional<std::int64_t> scope_id,
                                            const std::vector<std::int64_t>& apartment_ids);

// The area of an invoice without lines: its staircases (else the column's; none means the whole
// association) less its own exclusions and the column's, in register order.
std::vector<store::SpreadUnitRow> invoice_area(const std::vector<store::SpreadUnitRow>& units,
                                               const store::ExpenseCategoryRow& column,
                                               const std::vector<std::int64_t>& staircase_ids,
                                               const std::vector<std::int64_t>& excluded_apartment_ids);

LineSpread spread_line(store::Database& db, const store::ExpenseCategoryRow& column, const SpreadAsk& ask,
                       const std::vector<store::SpreadUnitRow>& units);

// The answer of POST /distribution-lines/preview.
nlohmann::json spread_json(const LineSpread& spread, domain::Bani amount);

}  // namespace dv::handlers
