// The association's rules (penalties, billing, receipt numbering, the meter-reading window, payment
// documents) and its funds: defaults, the merge of a partial change into what is stored, and every
// check the settings screen makes, with the field's Romanian message. No HTTP, no SQL.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace dv::domain {

// What the checks need from the rest of the association.
struct SettingsContext {
  // The highest receipt number already issued: the next number must be above it.
  std::int64_t last_issued_receipt = 0;
};

struct SettingsOutcome {
  nlohmann::json settings;                                  // the complete, merged settings
  nlohmann::json errors = nlohmann::json::object();         // "settings.penalties.rate_per_day" → [message]
  bool ok() const { return errors.empty(); }
};

// Every section with its defaults, filled over what is stored (unknown or malformed stored members
// give way to the defaults). The penalty values appear under both of their names.
nlohmann::json complete_settings(const nlohmann::json& stored);

// Merges `patch` (the body's `settings` member: any subset of sections, each any subset of members)
// into `stored`. A section's members replace the stored ones one by one; the meter-reading periods
// are replaced as a whole, keeping only those the mode uses.
SettingsOutcome merge_settings(const nlohmann::json& stored, const nlohmann::json& patch, const SettingsContext& context);

// The funds: repair, rolling and named custom funds, amounts in whole bani. `patch` is the body's
// `funds` member; a custom fund without a key gets a new one.
SettingsOutcome merge_funds(const nlohmann::json& stored, const nlohmann::json& patch);
// The funds as the service answers them (amounts in lei, the repair fund's monthly share).
nlohmann::json funds_json(const nlohmann::json& stored);

// A number sent as a JSON number or a decimal string with a point; empty when neither.
bool read_number(const nlohmann::json& value, double& out);
// Lei with at most two decimals, as whole bani; false for anything else (3 decimals, NaN, too large).
bool lei_to_bani(double lei, std::int64_t& bani);
double bani_to_lei(std::int64_t bani);

// "YYYY-MM-DD" naming a real calendar day.
bool is_calendar_date(const std::string& text);
// The day before a calendar date ("2026-03-01" → "2026-02-28").
std::string previous_day(const std::string& date);

// Romanian count wording: singular for 1; plural for 0 and for counts whose last two digits are 1–19;
// "de" and the plural otherwise ("1 valoare", "5 valori", "20 de valori").
std::string count_with_de(std::int64_t count, const std::string& singular, const std::string& plural);

}  // namespace dv::domain
