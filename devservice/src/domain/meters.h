// The rules of an apartment's meters and their readings: quantities in thousandths, the checks of a
// meter record and of a replacement, the consumption anomaly rule, and the verdict on one reading
// (an index below the previous one, past the next one, or a large jump). No SQL, no HTTP.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain {

// The largest index a meter may show, in thousandths (a billion units is far past any real meter, and
// keeps every sum of thousandths well inside 64 bits).
inline constexpr std::int64_t kMaxQuantityE3 = 1'000'000'000'000LL;

// A quantity rounded to thousandths (halves away from zero); nothing when it is not finite or beyond
// kMaxQuantityE3 in size.
std::optional<std::int64_t> quantity_e3(double value);
// A quantity typed as text: "12", "12.5", "12,5", "1.234,5", "1 234,5"; nothing when it does not read.
std::optional<double> parse_quantity(const std::string& text);
// Romanian form with up to three decimals: 1234500 → "1.234,5", 0 → "0", -2000 → "-2".
std::string format_quantity(std::int64_t e3);

// The technical states a meter may be in.
bool is_meter_status(const std::string& status);

// A meter record as the form sends it; texts trimmed, empty ones absent.
struct MeterFields {
  std::optional<std::string> serial;
  std::optional<std::string> location;
  std::string status = "functional";
  std::optional<std::string> install_date;
  std::optional<std::string> calibration_date;
  std::optional<std::string> next_calibration_date;
  std::optional<std::string> notes;
  // The initial index as read; `initial_index_unreadable` when something was sent that is no number.
  std::optional<double> initial_index;
  bool initial_index_unreadable = false;
};

// Field → first message; empty when the meter may be stored. A serial has at most 50 characters, a
// location at most 50, notes at most 2000; the next verification may not precede the last one.
std::map<std::string, std::string> check_meter(const MeterFields& m);

// What a replacement sends: the new meter's serial, the old meter's final index, the new one's
// initial index (0 when absent), the reason and the installation date.
struct ReplaceFields {
  std::optional<std::string> serial;
  std::optional<double> final_index;
  bool final_index_unreadable = false;
  std::optional<double> initial_index;
  bool initial_index_unreadable = false;
  std::optional<std::string> reason;
  std::optional<std::string> install_date;
};

// Field → first message, in the dialog's order of checks.
std::map<std::string, std::string> check_replacement(const ReplaceFields& r);

// A reason of at least three characters, at most 255.
std::optional<std::string> check_reason(const std::optional<std::string>& reason);

// The consumption anomaly rule over a history of consumptions (newest first, thousandths).
struct Anomaly {
  enum class Kind { None, Decrease, Spike, Zero };
  Kind kind = Kind::None;
  std::string message;
};

// The median of the positive values (the mean of the two middle ones for an even count); nothing
// with fewer than three positive values.
std::optional<std::int64_t> usual_consumption_e3(const std::vector<std::int64_t>& history_e3);

// Decrease when the current index is below the previous one; with at least three positive history
// values of median m, a spike when the consumption is above 3 × m and more than 2 units above m, a
// zero when the consumption is exactly 0 while m is above 1 unit.
Anomaly consumption_anomaly(std::int64_t consumption_e3, std::optional<std::int64_t> current_e3,
                            std::optional<std::int64_t> previous_e3, const std::vector<std::int64_t>& history_e3,
                            const std::string& unit);

// One reading to record: either the index or the consumption, against the meter's previous index (its
// last reading before the month, else its initial index) and its next reading's index, if any.
struct ReadingInput {
  std::optional<std::int64_t> index_e3;
  std::optional<std::int64_t> consumption_e3;
  std::int64_t previous_e3 = 0;
  std::optional<std::int64_t> next_e3;
  std::vector<std::int64_t> history_e3;  // earlier consumptions of the meter's place, newest first
  bool confirm_jump = false;
  // A large jump is refused unless confirmed; when false it is only flagged (a meter being closed).
  bool refuse_jump = true;
  std::string unit = "mc";
};

struct ReadingVerdict {
  enum class Outcome { Accepted, Negative, BelowPrevious, AboveNext, JumpLarge };
  Outcome outcome = Outcome::Accepted;
  std::int64_t index_e3 = 0;
  std::int64_t consumption_e3 = 0;
  bool anomaly = false;
  std::string field;    // the body member a refusal belongs to
  std::string message;  // the refusal
  std::vector<std::string> warnings;
};

ReadingVerdict evaluate_reading(const ReadingInput& in);

}  // namespace dv::domain
