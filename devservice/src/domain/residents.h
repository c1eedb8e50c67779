// The people of an apartment: the checks of a person record, the state of a resident on a given
// day, and the parsing of a co-owner's share. No SQL, no HTTP.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace dv::domain {

// A person record as the form edits it; texts are trimmed, empty ones absent.
struct PersonFields {
  std::string first_name;
  std::optional<std::string> last_name;
  std::string quality = "tenant";
  std::optional<std::string> cnp;
  std::optional<std::string> id_series;
  std::optional<std::string> id_number;
  std::optional<std::string> phone;
  std::optional<std::string> phone_secondary;
  std::optional<std::string> contact_email;
  std::optional<std::string> move_in_date;
  std::optional<std::string> move_out_date;
};

// The qualities a person may hold in an apartment.
bool is_person_quality(const std::string& quality);
// Thirteen digits, the first not 0.
bool is_valid_cnp(const std::string& cnp);

// Field → first message, in the form's order; empty when the record may be stored. The last name
// is required only when `last_name_required` (the register's first owner may be a company name
// written in one field).
std::map<std::string, std::string> check_person(const PersonFields& p, bool last_name_required);

// A resident has left once the move-out date is on or before `today` (both "YYYY-MM-DD").
bool has_moved_out(const std::optional<std::string>& move_out_date, const std::string& today);

// A share typed as "33,5" or "33.5": the number, or nothing when it does not read as one.
std::optional<double> parse_share(const std::string& text);

}  // namespace dv::domain
