// The rows of a bulk meter import checked before anything is created: each row's apartment found by its
// number (narrowed by building and staircase), its utility by name or by a kind word ("apă rece",
// "gaz"…), its serial required and free for the utility (among the association's active meters and the
// rows above it in the same request), its initial index a number of at least 0 (0 when blank, with a
// warning) and its dates in Romanian or ISO form. No SQL, no HTTP.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dv::domain::meters_import {

// One row of the file: its row number there and the trimmed cell text of every mapped column.
struct FileRow {
  std::int64_t row = 0;
  std::map<std::string, std::string> cells;
};

struct Apartment {
  std::int64_t id = 0;
  std::string number;
  std::string building;   // empty when the apartment has none
  std::string staircase;  // empty when it has none
};

struct UtilityType {
  std::int64_t id = 0;
  std::string name;
};

// What a row creates once accepted.
struct Resolved {
  std::int64_t apartment_id = 0;
  std::string apartment;
  std::int64_t utility_type_id = 0;
  std::string utility;
  std::string serial;
  std::int64_t initial_index_e3 = 0;
  std::optional<std::string> install_date, calibration_date, next_calibration_date, location, notes;
};

struct Verdict {
  std::int64_t row = 0;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::optional<Resolved> resolved;  // only for an accepted row
  bool ok() const { return errors.empty(); }
};

struct Context {
  std::vector<Apartment> apartments;
  std::vector<UtilityType> types;
  // Whether an active meter of the association already has this serial for this utility type.
  std::function<bool(std::int64_t utility_type_id, const std::string& serial)> serial_taken;
};

// A date as "2026-03-01", from "01.03.2026", "1/3/2026", "01-03-2026" or "2026-03-01"; nothing when the
// text names no calendar day.
std::optional<std::string> read_date(const std::string& text);

// The utility type a cell names: its own name (without diacritics or case), else the one kind word it
// carries ("rece", "cald", "gaz", "electric"/"curent"/"energie", "căldur"); nothing when none or several.
std::optional<UtilityType> find_utility(const std::vector<UtilityType>& types, const std::string& text);

// The verdicts of the rows, in order.
std::vector<Verdict> check_rows(const std::vector<FileRow>& rows, const Context& context);

}  // namespace dv::domain::meters_import
