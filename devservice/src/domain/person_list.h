// A list of apartments and the persons living in them, read from the text lines of a document: one row
// per line that names an apartment, with the persons count, the names, the quality, the move-in date
// and the phone found on that line, and how sure the reading is. Identity codes (CNP) never leave here:
// a 13-digit code is masked in every text and never taken as a phone. Pure: lines in, rows out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain {

struct PersonListRow {
  std::string apartment;
  std::string building;
  std::string staircase;
  std::optional<std::int64_t> persons;
  std::vector<std::string> names;
  std::string role;   // "owner", "tenant", "family_member" or empty
  std::string since;  // YYYY-MM-DD or empty
  std::string phone;
  double confidence = 0;
  int page = 1;
  std::string snippet;
};

// Below this a row is shown as needing a look at the source.
constexpr double kSurePersonListReading = 0.85;

// Each run of 13 digits starting with 1–9 that touches no other digit becomes thirteen asterisks.
std::string mask_personal_codes(const std::string& text);

// Rows of one document; pages[i] holds the text lines of page i + 1. At most 5040 rows.
std::vector<PersonListRow> read_person_list(const std::vector<std::vector<std::string>>& pages);

// An apartment number, building or staircase reduced to what comparing needs: lower-case letters
// and digits, leading words ("ap.", "bl.", "sc." …) and leading zeros removed.
std::string person_list_key(const std::string& text);

}  // namespace dv::domain
