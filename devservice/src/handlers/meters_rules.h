// The reading rules shared by the meter handlers (meters.cpp, meters_grid.cpp): reading a typed
// quantity, the rule inputs of one reading, storing an accepted reading with the next month kept in
// step, and the refusal body the interface reads.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/meters.h"
#include "handlers/handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/meters_repository.h"
#include "store/readings_repository.h"

namespace dv::handlers::meter_rules {

// A quantity member: absent, null or blank gives no value; a number or a decimal text its value;
// anything else is unreadable.
struct Quantity {
  std::optional<double> value;
  bool unreadable = false;
};
Quantity read_quantity(const nlohmann::json& raw, const std::string& field);

struct TypeInfo {
  std::string name;
  std::string unit;
};
TypeInfo type_info(Service& service, std::int64_t tenant_id, std::int64_t type_id);

std::string today(Service& service);
double quantity_json(std::int64_t e3);
nlohmann::json reading_json(const store::ReadingRow& r);
Reply refusal(const domain::ReadingVerdict& v, const std::string& field);
void read_period(http::Body& body, std::int64_t& year, std::int64_t& month);

// A reading that restarts the meter's count from `initial_e3` (reset or replaced in place).
struct Reset {
  std::string reason;
  std::int64_t initial_e3 = 0;
};

// `reset`, `reset_reason` and `reset_initial_index` of a reading body; nothing without `reset` true.
// A reset needs a reason of at least three characters and a readable start of at least 0 (0 when
// absent); an unreadable start is refused rather than taken as 0.
std::optional<Reset> read_reset(http::Body& body);

// The rule inputs of one reading of `m` in the month: its previous index (the reset's start when
// given), the next reading's index and the place's history.
domain::ReadingInput reading_input(Service& service, const store::MeterRow& m, std::int64_t year, std::int64_t month,
                                   const std::optional<Reset>& reset = std::nullopt);

// Stores an accepted reading and keeps the next month's consumption in step with it.
store::ReadingRow save_reading(Service& service, const http::Caller& caller, const store::MeterRow& m,
                               std::int64_t year, std::int64_t month, const domain::ReadingVerdict& v,
                               const std::string& source = "admin", const std::optional<Reset>& reset = std::nullopt);

// Recomputes the consumption of the first reading after the month from whatever now precedes it.
void recompute_next(Service& service, const store::MeterRow& m, std::int64_t year, std::int64_t month);

}  // namespace dv::handlers::meter_rules
