/*
 * Reads meter readings from text lines, one line at a time. A line is split into tokens, and a
 * first pass fills apartment, building, staircase, serial and index from the token that follows a
 * label word. Then a serial is sought among the tokens the caller's known_serial accepts, and the
 * index falls back to the last unused number. Tokens consumed as labels or values are marked used,
 * so the fallbacks never pick them. A line lacking a serial or an index gives nothing, and output
 * stops at kMaxReadings.
 */
#include "domain/readings_ocr.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "domain/invoice_text.h"

namespace dv::domain {

namespace {

constexpr size_t kMaxReadings = 5000;

// Starts with a digit and holds at most one comma or dot, which may not be last: "12,5" passes,
// while "12." and "1.2.3" fail.
bool ocr_is_number(const std::string& t) {
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return false;
  bool separator = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) continue;
    if ((c == ',' || c == '.') && !separator && i + 1 < t.size()) {
      separator = true;
      continue;
    }
    return false;
  }
  return true;
}

double ocr_number(std::string t) {
  for (char& c : t)
    if (c == ',') c = '.';
  // A comma is read as the decimal point and the value is rounded to three decimals: "123,4567"
  // gives 123.457.
  return std::round(std::strtod(t.c_str(), nullptr) * 1000.0) / 1000.0;
}

// A label word as compared: folded, without the dot or comma that follows an abbreviation.
std::string ocr_label(const std::string& token) {
  std::string folded = fold_ro(token);
  while (!folded.empty() && (folded.back() == '.' || folded.back() == ',')) folded.pop_back();
  return folded;
}

std::vector<std::string> ocr_tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  for (char c : line) {
    // Colons, semicolons and bars split like blanks, so "Index:123" gives two tokens.
    if (c == ' ' || c == '\t' || c == ':' || c == ';' || c == '|') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(current);
  // A value after a dot belongs apart from its abbreviation ("Ap.12" is "Ap." and "12").
  std::vector<std::string> split;
  for (const auto& t : out) {
    const auto label = fold_ro(t);
    size_t dot = t.find('.');
    // Only for tokens that do not start with a digit, whose folded form starts with "ap.", "bl."
    // or "sc." and that hold something after the dot; the parts come from the unfolded token, so
    // the value keeps its case.
    if (dot != std::string::npos && dot + 1 < t.size() && !std::isdigit(static_cast<unsigned char>(t[0])) &&
        (label.rfind("ap.", 0) == 0 || label.rfind("bl.", 0) == 0 || label.rfind("sc.", 0) == 0)) {
      split.push_back(t.substr(0, dot + 1));
      split.push_back(t.substr(dot + 1));
    } else {
      split.push_back(t);
    }
  }
  return split;
}

}  // namespace

std::string reading_serial_key(const std::string& serial) {
  std::string key;
  for (char c : fold_ro(serial))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key.push_back(c);
  size_t zeros = 0;
  while (zeros + 1 < key.size() && key[zeros] == '0') ++zeros;
  return key.substr(zeros);
}

std::vector<OcrReading> read_meter_readings(const std::vector<std::vector<std::string>>& pages,
                                            const std::function<bool(const std::string&)>& known_serial) {
  static const std::set<std::string> apartment_words = {"ap", "apt", "apartament", "apartamentul"};
  static const std::set<std::string> building_words = {"bloc", "bl", "cladire", "cladirea"};
  static const std::set<std::string> staircase_words = {"scara", "sc", "tronson"};
  static const std::set<std::string> serial_words = {"serie", "seria", "serial"};
  static const std::set<std::string> filler_words = {"contor", "apometru", "nr", "numar", "nou", "noua", "curent", "citit",
                                                     "actual", "final", "de"};
  std::vector<OcrReading> out;
  for (size_t p = 0; p < pages.size(); ++p) {
    for (const auto& line : pages[p]) {
      const auto tokens = ocr_tokens(line);
      std::vector<bool> used(tokens.size(), false);
      OcrReading r;
      r.page = static_cast<int>(p + 1);
      std::optional<double> index;
      // The value after a label, skipping filler words ("Serie contor nr. 123").
      auto value_after = [&](size_t i) -> std::optional<size_t> {
        size_t j = i + 1;
        while (j < tokens.size() && filler_words.count(ocr_label(tokens[j]))) ++j;
        if (j >= tokens.size()) return std::nullopt;
        return j;
      };
      for (size_t i = 0; i < tokens.size(); ++i) {
        const auto label = ocr_label(tokens[i]);
        // Each slot is filled once: a repeated label is skipped, and its value stays free for the
        // fallbacks.
        std::string* slot = apartment_words.count(label)   ? &r.apartment
                            : building_words.count(label)  ? &r.building
                            : staircase_words.count(label) ? &r.staircase
                            : serial_words.count(label)    ? &r.serial
                                                           : nullptr;
        if (slot && slot->empty()) {
          if (auto j = value_after(i)) {
            *slot = tokens[*j];
            used[i] = used[*j] = true;
            // The loop resumes after the value, so a value that is itself a label word is not read
            // again as a label.
            i = *j;
          }
        } else if (label == "index" && !index) {
          // An index label followed by a non-number consumes nothing, and a later "index" may
          // still give the value.
          if (auto j = value_after(i); j && ocr_is_number(tokens[*j])) {
            index = ocr_number(tokens[*j]);
            used[i] = used[*j] = true;
            i = *j;
          }
        }
      }
      if (r.serial.empty()) {
        for (size_t i = 0; i < tokens.size(); ++i) {
          // Takes the first unused token, in line order, whose key known_serial accepts; marking
          // it used keeps it out of the index fallback.
          if (used[i] || !known_serial(reading_serial_key(tokens[i]))) continue;
          r.serial = tokens[i];
          used[i] = true;
          break;
        }
      }
      if (!index) {
        // Scans backwards so the last unused number wins; an apartment or serial number read after
        // its label is already marked used.
        for (size_t i = tokens.size(); i-- > 0;) {
          if (used[i] || !ocr_is_number(tokens[i])) continue;
          index = ocr_number(tokens[i]);
          break;
        }
      }
      if (r.serial.empty() || !index) continue;
      r.new_index = *index;
      out.push_back(std::move(r));
      if (out.size() >= kMaxReadings) return out;
    }
  }
  return out;
}

}  // namespace dv::domain
