/*
 * Keeps the meter rules in integer thousandths: converting and formatting quantities, reading
 * typed numbers in Romanian or plain notation, validating meter and replacement forms into
 * field-to-message maps, and judging a reading. check_meter and check_replacement take already
 * parsed doubles and only confirm they convert through quantity_e3. evaluate_reading derives the
 * index and consumption, refuses impossible values in a fixed order, and only then consults
 * consumption_anomaly, which relies on usual_consumption_e3 for the median of the history.
 */
#include "domain/meters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "domain/association_settings.h"
#include "domain/validation.h"

namespace dv::domain {

namespace {

const char* kValidDate = "Alege o dată validă.";

bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

void put(std::map<std::string, std::string>& out, const std::string& field, const std::string& message) {
  out.emplace(field, message);  // the first message of a field stays
}

void check_date(std::map<std::string, std::string>& out, const std::string& field,
                const std::optional<std::string>& date) {
  // An absent date is allowed; only a present one that is not a calendar day gets the message.
  if (date && !is_calendar_date(*date)) put(out, field, kValidDate);
}

// A typed quantity that must be a number of at least 0 and fit a meter.
bool readable_non_negative(const std::optional<double>& value, bool unreadable) {
  // A value that was sent but did not parse fails even though the optional is empty; a field never
  // sent passes.
  if (unreadable) return false;
  if (!value) return true;
  return *value >= 0 && quantity_e3(*value).has_value();
}

std::string with_unit(std::int64_t e3, const std::string& unit) { return format_quantity(e3) + " " + unit; }

}  // namespace

std::optional<std::int64_t> quantity_e3(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // std::round sends halves away from zero; for example 1.2346 gives 1234.6 and then 1235.
  const double scaled = std::round(value * 1000.0);
  // The bound is checked on the double before the cast, since converting an out-of-range double to
  // int64 is undefined.
  if (std::fabs(scaled) > static_cast<double>(kMaxQuantityE3)) return std::nullopt;
  return static_cast<std::int64_t>(scaled);
}

std::optional<double> parse_quantity(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Blanks, tabs and apostrophes are grouping marks dropped anywhere: "1 234,5" and "1'234,5"
    // both become "1234,5".
    if (c == ' ' || c == '\t' || c == '\'') continue;
    // No-break spaces (U+00A0, U+202F) group thousands in Romanian text.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) { ++i; continue; }
    // The three UTF-8 bytes of U+202F are skipped together; a lone lead byte is kept and later
    // fails the digit check.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0xAF) { i += 2; continue; }
    s += static_cast<char>(c);
  }
  bool negative = false;
  // Only one leading sign is taken; a second one, as in "--5", stays and fails the digit check.
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.erase(0, 1);
  }
  if (s.empty()) return std::nullopt;
  const auto comma = s.rfind(',');
  const auto dot = s.rfind('.');
  std::string whole, fraction;
  auto strip = [](std::string part, char mark) {
    part.erase(std::remove(part.begin(), part.end(), mark), part.end());
    return part;
  };
  // With both marks the later one is the decimal mark and every earlier comma or dot is grouping:
  // "1.234,5" and "1,234.5" both give 1234 and 5.
  if (comma != std::string::npos && dot != std::string::npos) {
    const auto mark = std::max(comma, dot);
    whole = strip(strip(s.substr(0, mark), ','), '.');
    fraction = s.substr(mark + 1);
  } else if (comma != std::string::npos) {
    // Only commas: the last is decimal and earlier ones are grouping, so "1,234,5" reads 1234.5.
    whole = strip(s.substr(0, comma), ',');
    fraction = s.substr(comma + 1);
  } else if (dot != std::string::npos && s.find('.') == dot) {
    // A single dot is decimal ("12.5", and also "1.234" reads 1.234); several dots fall to the
    // last branch as grouping, so "1.234.567" reads 1234567.
    whole = s.substr(0, dot);
    fraction = s.substr(dot + 1);
  } else {
    whole = strip(s, '.');
  }
  // A lone mark such as "," leaves both parts empty; ".5" and "5." read as 0.5 and 5.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if ((!whole.empty() && !all_digits(whole)) || (!fraction.empty() && !all_digits(fraction))) return std::nullopt;
  // Fifteen digits keep the whole part below 2^53, where a double still holds every integer
  // exactly.
  if (whole.size() > 15) return std::nullopt;
  const double v = std::stod((whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction));
  return negative ? -v : v;
}

std::string format_quantity(std::int64_t e3) {
  const bool negative = e3 < 0;
  // Negating in unsigned arithmetic also handles the most negative int64, whose absolute value has
  // no signed form.
  const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(e3) : static_cast<std::uint64_t>(e3);
  std::string whole = std::to_string(a / 1000);
  // Dots go in every three digits from the right: "1234567" gets them at positions 4 and then 1,
  // giving "1.234.567".
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ".");
  char frac[8];
  // The thousandths are padded to three digits and trailing zeros dropped: 500 gives "5", 50 gives
  // "05", 0 gives nothing.
  std::snprintf(frac, sizeof frac, "%03u", static_cast<unsigned>(a % 1000));
  std::string fraction = frac;
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "," + fraction);
}

bool is_meter_status(const std::string& status) {
  return status == "functional" || status == "defect" || status == "sigiliu_rupt" || status == "lipsa";
}

std::map<std::string, std::string> check_meter(const MeterFields& m) {
  std::map<std::string, std::string> out;
  if (!m.serial) put(out, "serial_number", "Seria contorului este obligatorie.");
  else if (utf8_length(*m.serial) > 50) put(out, "serial_number", "Seria poate avea cel mult 50 de caractere.");
  if (!readable_non_negative(m.initial_index, m.initial_index_unreadable))
    put(out, "initial_index", "Indexul inițial trebuie să fie un număr, 0 sau mai mare.");
  check_date(out, "install_date", m.install_date);
  if (m.location && utf8_length(*m.location) > 50) put(out, "location", "Locația poate avea cel mult 50 de caractere.");
  check_date(out, "calibration_date", m.calibration_date);
  check_date(out, "next_calibration_date", m.next_calibration_date);
  // The order check runs only when both dates pass is_calendar_date, so an invalid date reports
  // validity rather than order; the two dates are compared as text.
  if (m.calibration_date && m.next_calibration_date && is_calendar_date(*m.calibration_date) &&
      is_calendar_date(*m.next_calibration_date) && *m.next_calibration_date < *m.calibration_date)
    put(out, "next_calibration_date", "Următoarea verificare nu poate fi înaintea celei curente.");
  if (!is_meter_status(m.status)) put(out, "status", "Alege starea tehnică din listă.");
  if (m.notes && utf8_length(*m.notes) > 2000) put(out, "notes", "Observațiile pot avea cel mult 2000 de caractere.");
  return out;
}

std::optional<std::string> check_reason(const std::optional<std::string>& reason) {
  // Length is counted in characters after trimming; an absent reason counts as 0 and gets the
  // required message.
  const auto length = reason ? utf8_length(trim(*reason)) : 0;
  if (length < 3) return "Motivul e obligatoriu (cel puțin 3 caractere).";
  if (length > 255) return "Motivul poate avea cel mult 255 de caractere.";
  return std::nullopt;
}

std::map<std::string, std::string> check_replacement(const ReplaceFields& r) {
  std::map<std::string, std::string> out;
  if (!r.serial) put(out, "serial_number", "Seria contorului nou este obligatorie.");
  else if (utf8_length(*r.serial) > 50) put(out, "serial_number", "Seria poate avea cel mult 50 de caractere.");
  // Unlike the new meter's initial index, the old meter's final index is required, so an absent
  // value fails.
  if (!r.final_index || !readable_non_negative(r.final_index, r.final_index_unreadable))
    put(out, "final_index", "Indexul final al contorului vechi trebuie să fie un număr, 0 sau mai mare.");
  if (!readable_non_negative(r.initial_index, r.initial_index_unreadable))
    put(out, "initial_index", "Indexul inițial al contorului nou trebuie să fie un număr, 0 sau mai mare.");
  if (auto problem = check_reason(r.reason)) put(out, "reason", *problem);
  check_date(out, "install_date", r.install_date);
  return out;
}

std::optional<std::int64_t> usual_consumption_e3(const std::vector<std::int64_t>& history_e3) {
  std::vector<std::int64_t> positive;
  for (auto v : history_e3)
    if (v > 0) positive.push_back(v);
  // Zero and negative consumptions are dropped before counting, so a history like {0, 4000, 5000}
  // has too few values.
  if (positive.size() < 3) return std::nullopt;
  std::sort(positive.begin(), positive.end());
  const size_t n = positive.size();
  // An odd count takes the middle value; an even one such as {1000, 2000, 2001, 9000} gives (2000
  // + 2001 + 1) / 2 = 2001.
  if (n % 2 == 1) return positive[n / 2];
  // The mean of the two middle values, rounded half up to a thousandth.
  return (positive[n / 2 - 1] + positive[n / 2] + 1) / 2;
}

Anomaly consumption_anomaly(std::int64_t consumption_e3, std::optional<std::int64_t> current_e3,
                            std::optional<std::int64_t> previous_e3, const std::vector<std::int64_t>& history_e3,
                            const std::string& unit) {
  // A falling index is reported before the history is consulted, so it needs no median.
  if (current_e3 && previous_e3 && *current_e3 < *previous_e3) {
    return {Anomaly::Kind::Decrease, "Indexul a scăzut: " + with_unit(*current_e3, unit) + " după " +
                                         with_unit(*previous_e3, unit) + ". Contor schimbat sau citire greșită."};
  }
  const auto m = usual_consumption_e3(history_e3);
  if (!m) return {};
  // Both limits must hold: with m = 300, a consumption of 1500 is five times m but only 1.2 units
  // above it, so it is no spike.
  if (consumption_e3 > 3 * *m && consumption_e3 - *m > 2000) {
    // The ratio with one decimal, rounded half up, written with a decimal comma.
    const std::int64_t tenths = (consumption_e3 * 10 * 2 + *m) / (2 * *m);
    // tenths is consumption × 10 / m rounded half up: 10000 with m = 3000 gives (200000 + 3000) /
    // 6000 = 33, written "3,3".
    const std::string ratio = std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
    return {Anomaly::Kind::Spike, "Consum de " + with_unit(consumption_e3, unit) + ", de " + ratio +
                                      " ori peste obișnuitul apartamentului (" + with_unit(*m, unit) + ")."};
  }
  // Zero consumption is only noted when the usual value exceeds one unit (1000 thousandths).
  if (consumption_e3 == 0 && *m > 1000) {
    return {Anomaly::Kind::Zero,
            "Consum zero, deși apartamentul consumă de obicei " + with_unit(*m, unit) + " pe lună."};
  }
  return {};
}

ReadingVerdict evaluate_reading(const ReadingInput& in) {
  ReadingVerdict v;
  // A refusal is attached to whichever body member the reading came in.
  const std::string field = in.index_e3 ? "index_value" : "consumption";
  auto refuse = [&](ReadingVerdict::Outcome outcome, const std::string& message) {
    v.outcome = outcome;
    v.field = field;
    v.message = message;
    return v;
  };
  if (in.index_e3 && *in.index_e3 < 0) return refuse(ReadingVerdict::Outcome::Negative, "Indexul nu poate fi negativ.");
  // Without an index, a missing consumption is refused the same way as a negative one.
  if (!in.index_e3 && (!in.consumption_e3 || *in.consumption_e3 < 0))
    return refuse(ReadingVerdict::Outcome::Negative, "Consumul nu poate fi negativ.");
  // A consumption reading becomes an index: previous 12000 plus consumption 3500 gives 15500, so
  // the checks below treat both forms alike.
  v.index_e3 = in.index_e3 ? *in.index_e3 : in.previous_e3 + *in.consumption_e3;
  // An index past kMaxQuantityE3 is reported under the Negative outcome with its own message.
  if (v.index_e3 > kMaxQuantityE3) return refuse(ReadingVerdict::Outcome::Negative, "Valoarea e prea mare pentru un contor.");
  v.consumption_e3 = v.index_e3 - in.previous_e3;
  // Only an index reading can land here, since a consumption reading is non-negative and is added
  // to previous_e3.
  if (v.index_e3 < in.previous_e3) {
    return refuse(ReadingVerdict::Outcome::BelowPrevious,
                  "Indexul nou (" + with_unit(v.index_e3, in.unit) + ") e sub cel anterior (" +
                      with_unit(in.previous_e3, in.unit) + "). Dacă s-a schimbat contorul, folosește „Înlocuiește”.");
  }
  // An index must not pass the reading already stored for the following month.
  if (in.next_e3 && v.index_e3 > *in.next_e3) {
    return refuse(ReadingVerdict::Outcome::AboveNext,
                  "Indexul (" + with_unit(v.index_e3, in.unit) + ") trece de citirea lunii următoare (" +
                      with_unit(*in.next_e3, in.unit) + ").");
  }
  // The current index was already checked against the previous one above, so the Decrease kind
  // cannot come back from this call.
  const auto anomaly = consumption_anomaly(v.consumption_e3, v.index_e3, in.previous_e3, in.history_e3, in.unit);
  if (anomaly.kind == Anomaly::Kind::Spike) {
    // A spike blocks the reading only when jumps are refused and not confirmed; otherwise the
    // reading is kept, marked as an anomaly and warned about.
    if (in.refuse_jump && !in.confirm_jump) {
      return refuse(ReadingVerdict::Outcome::JumpLarge,
                    anomaly.message + " Verifică indexul; dacă e corect, confirmă valoarea.");
    }
    v.anomaly = true;
    v.warnings.push_back(anomaly.message);
  } else if (anomaly.kind == Anomaly::Kind::Zero) {
    // A zero consumption is only a warning; anomaly stays false.
    v.warnings.push_back(anomaly.message);
  }
  return v;
}

}  // namespace dv::domain
