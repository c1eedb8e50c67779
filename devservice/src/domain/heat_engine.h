// The heat cost engine: splits a building's heating invoice (energy in Gcal and cost in lei) over its
// apartments by the method of a heat configuration — allocators (Order ANRE 7/2024), equivalent
// thermal surface (Order 483/2008), individual heat meters, the free methods an assembly may decide and
// the two old simplified formulas. Every component total is taken in whole bani (and whole thousandths
// of a Gcal) from the invoice by largest remainder, then spread over the apartments the same way, so
// every column and the whole add up exactly to the invoice. No HTTP, no SQL.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/distribution.h"

namespace dv::domain::heat {

// Thousandths of a Gcal: energy is kept exact to 0,001 Gcal the way money is kept in bani.
using MilliGcal = std::int64_t;

// The six states of an apartment line.
enum class State { Connected, DisconnectedPipes, DisconnectedNoPipes, OwnBoiler, Partial, Commercial };

// "connected", "disconnected_pipes"…; nullopt for anything else.
std::optional<State> state_from_code(const std::string& code);
std::string state_code(State state);
// The three disconnected states: no individual consumption.
bool is_disconnected(State state);
// Disconnected, but the building's columns cross the apartment (own boiler counts as such).
bool has_pipes(State state);

// The methods, by their stored codes.
bool is_known_method(const std::string& method);
bool is_legacy_method(const std::string& method);
// Methods that read a monthly consumption per apartment (units or Gcal).
bool reads_consumption(const std::string& method);
// The free methods where disconnected apartments with pipes pay a chosen share of the base.
bool uses_pipes_percent(const std::string& method);
std::string method_label(const std::string& method);

struct Line {
  std::int64_t apartment_id = 0;
  std::string label;
  State state = State::Connected;
  bool has_repartitor = false;
  double set_value = 0;
  double useful_area = 0;
  double cota = 0;
  std::optional<double> k_factor;     // none = 1
  std::optional<double> coefficient;  // none = 1
  double heated_volume = 0;
  double radiator_elements = 0;
  double installed_power_kw = 0;
  std::optional<std::int64_t> radiators_total;
  std::optional<std::int64_t> radiators_connected;
};

struct Settings {
  std::optional<std::string> temperature_zone;  // "temperate" or "cold"; none = not chosen
  std::string common_percent_mode = "table";    // "table" or "manual"
  std::optional<double> common_percent_manual;
  double fixed_percent = 30;
  std::string fixed_basis = "useful_area";  // useful_area, cota, volume, elements, power, set
  double disconnected_pipes_percent = 0;
  std::optional<double> cap_multiple_of_average;
  std::optional<double> min_percent_of_average;
};

struct Config {
  std::string method;
  double total_heated_area = 0;  // the association's SET T; 0 = the sum of the components
  double common_area_set = 0;
  double loss_percent = 0;
  Settings settings;
  std::vector<Line> lines;
};

struct Invoice {
  int year = 0;
  int month = 0;
  MilliGcal energy = 0;
  Bani cost = 0;
  // The month's reading per apartment (units, or Gcal for individual meters); absent = not read.
  std::map<std::int64_t, double> readings;
};

// The components of a split, in display order.
inline const std::vector<std::string> kComponents = {"common", "loss", "fixed", "variable", "pipes", "economic"};

struct ApartmentShare {
  std::int64_t apartment_id = 0;
  std::string label;
  State state = State::Connected;
  double set_value = 0;
  std::optional<double> units;  // the consumption the split used, read or estimated
  bool estimated = false;
  std::map<std::string, MilliGcal> energy;  // component → energy
  std::map<std::string, Bani> cost;         // component → cost
  MilliGcal energy_share = 0;
  Bani cost_share = 0;
  std::vector<std::string> notes;
};

struct Warning {
  std::string severity;  // error, warn, info
  std::string message;
  std::string basis;
};

struct Parameters {
  std::optional<double> common_percent;
  std::optional<double> disconnection_degree;
  std::optional<std::string> temperature_zone;
  std::optional<std::string> month_band;
  std::optional<double> x1, x2, x3, x4;
  std::optional<double> fixed_percent;
  std::optional<double> disconnected_pipes_percent;
  std::optional<double> loss_percent;
};

struct Result {
  // Set when the data cannot be split at all (nothing else is filled then).
  std::optional<std::string> error;
  std::string engine;  // "v2" for the current methods, "v1" for the old formulas
  std::vector<ApartmentShare> apartments;
  std::map<std::string, MilliGcal> energy_totals;
  std::map<std::string, Bani> cost_totals;
  std::vector<Warning> warnings;
  Parameters parameters;
  // The whole split by who carries it: common (and losses), the lines of the connected states and
  // the lines of the disconnected ones. The three add up to the invoice.
  MilliGcal energy_common = 0, energy_connected = 0, energy_disconnected = 0;
  Bani cost_common = 0, cost_connected = 0, cost_disconnected = 0;
  Bani allocated_cost = 0;
  MilliGcal allocated_energy = 0;
};

// The common percent of the allocator method from the table of annex 2 of Order ANRE 7/2024: by the
// temperature zone, the month's band of the heating season and the building's disconnection degree
// (the useful area of disconnected apartments over the whole, in percent).
struct CommonPercent {
  double percent = 0;
  std::string month_band;
};
CommonPercent annex2_common_percent(const std::string& zone, int month, double disconnection_degree);

Result calculate(const Config& config, const Invoice& invoice);

}  // namespace dv::domain::heat
