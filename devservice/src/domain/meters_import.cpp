/*
 * Checks each row of a bulk meter import against the association's apartments and utility types,
 * collecting errors and warnings into one Verdict per row. Cells are trimmed, names are compared
 * through folded keys, numbers pass through parse_quantity and quantity_e3, dates through
 * read_date, and lengths and date order are left to check_meter. Serial uniqueness is checked
 * last, against the serial_taken callback and against earlier accepted rows of the same request,
 * so the result depends on the order of the rows.
 */
#include "domain/meters_import.h"

#include "domain/association_settings.h"
#include "domain/invoice_text.h"
#include "domain/meters.h"
#include "domain/validation.h"

namespace dv::domain::meters_import {

namespace {

std::string cell(const FileRow& r, const std::string& field) {
  auto it = r.cells.find(field);
  // A missing column reads as an empty string, which every caller treats as a blank cell.
  return it == r.cells.end() ? std::string() : trim(it->second);
}

std::optional<std::string> optional_cell(const FileRow& r, const std::string& field) {
  auto text = cell(r, field);
  if (text.empty()) return std::nullopt;
  return text;
}

bool digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Apartment numbers compare without case or blanks, so "12 a" is "12A".
std::string number_key(const std::string& text) {
  std::string out;
  // Only spaces are dropped here; a dash or dot stays, so "12-A" never keys like "12A".
  for (char c : fold_ro(text))
    if (c != ' ') out += c;
  return out;
}

// Building and staircase names compare without case, diacritics or the words "bloc", "scara" and "sc".
std::string place_key(const std::string& text) {
  std::string folded = fold_ro(trim(text)), out, word;
  auto flush = [&] {
    // Label words are dropped only as whole words: after folding, "bloc a1" keys as "a1" and "sc.
    // 2" as "2", while "blocul" stays.
    if (!word.empty() && word != "bloc" && word != "bl" && word != "scara" && word != "sc") out += word;
    word.clear();
  };
  for (char c : folded) {
    if (c == ' ' || c == '.' || c == '-') flush();
    else word += c;
  }
  flush();
  return out;
}

// Each row lists the folded words of one kind, and its index is the kind number kind_of returns;
// null marks an unused slot.
const char* kKindWords[][3] = {
    {"apa rece", "rece", nullptr}, {"apa cald", "cald", nullptr}, {"gaz", nullptr, nullptr},
    {"energie", "electric", "curent"}, {"caldur", nullptr, nullptr}};

int kind_of(const std::string& folded) {
  // "căldură" also holds "cald": the heat words are looked at first.
  if (folded.find("caldur") != std::string::npos) return 4;
  // Only rows 0 to 3 are scanned here, since row 4 was handled above; the first matching row wins.
  for (int k = 0; k < 4; ++k)
    for (const char* w : kKindWords[k])
      if (w && folded.find(w) != std::string::npos) return k;
  return -1;
}

}  // namespace

std::optional<std::string> read_date(const std::string& raw) {
  const auto text = trim(raw);
  std::string parts[3];
  int n = 0;
  for (char c : text) {
    if (c == '.' || c == '/' || c == '-') {
      if (++n > 2) return std::nullopt;
    } else {
      parts[n] += c;
    }
  }
  if (n != 2 || !digits(parts[0]) || !digits(parts[1]) || !digits(parts[2])) return std::nullopt;
  std::string iso;
  // Year-first text needs four digits in front ("2026-3-1") and day-first text needs them at the
  // end ("1.3.2026"); a year of any other width fails.
  if (parts[0].size() == 4 && parts[2].size() <= 2 && parts[1].size() <= 2)
    iso = parts[0] + "-" + two(std::stoi(parts[1])) + "-" + two(std::stoi(parts[2]));
  else if (parts[2].size() == 4 && parts[0].size() <= 2 && parts[1].size() <= 2)
    iso = parts[2] + "-" + two(std::stoi(parts[1])) + "-" + two(std::stoi(parts[0]));
  else return std::nullopt;
  // Whether the numbers form a real day is left to is_calendar_date.
  if (!is_calendar_date(iso)) return std::nullopt;
  return iso;
}

std::optional<UtilityType> find_utility(const std::vector<UtilityType>& types, const std::string& text) {
  const auto wanted = fold_ro(trim(text));
  if (wanted.empty()) return std::nullopt;
  // An exact match on the folded name is tried first, so a type is still found by its full name
  // when several types share its kind.
  for (const auto& t : types)
    if (fold_ro(trim(t.name)) == wanted) return t;
  const int kind = kind_of(wanted);
  if (kind < 0) return std::nullopt;
  std::optional<UtilityType> found;
  for (const auto& t : types) {
    if (kind_of(fold_ro(t.name)) != kind) continue;
    if (found) return std::nullopt;  // two types of the kind: the cell must name one
    found = t;
  }
  return found;
}

std::vector<Verdict> check_rows(const std::vector<FileRow>& rows, const Context& context) {
  std::vector<Verdict> out;
  // Keys pair the utility type id with the lower-cased serial, so a serial may repeat across
  // utilities but not within one, whatever its case.
  std::map<std::pair<std::int64_t, std::string>, std::int64_t> seen;  // serial → the row that has it
  for (const auto& r : rows) {
    Verdict v;
    v.row = r.row;
    Resolved res;

    const auto number = cell(r, "apartment");
    const auto building = cell(r, "building");
    const auto staircase = cell(r, "staircase");
    if (number.empty()) {
      v.errors.push_back("Lipsește apartamentul.");
    } else {
      std::vector<const Apartment*> found;
      for (const auto& a : context.apartments) {
        // Building and staircase narrow the search only when given; a blank cell matches every
        // apartment with that number.
        if (number_key(a.number) != number_key(number)) continue;
        if (!building.empty() && place_key(a.building) != place_key(building)) continue;
        if (!staircase.empty() && place_key(a.staircase) != place_key(staircase)) continue;
        found.push_back(&a);
      }
      if (found.empty())
        v.errors.push_back("Apartamentul „" + number + "” nu există" +
                           (building.empty() && staircase.empty() ? std::string(" în asociație.") : std::string(" în blocul sau scara date.")));
      else if (found.size() > 1)
        v.errors.push_back("Apartamentul „" + number + "” apare în mai multe blocuri sau scări; completează Bloc și Scara.");
      else {
        res.apartment_id = found[0]->id;
        res.apartment = found[0]->number;
      }
    }

    const auto utility = cell(r, "utility");
    if (utility.empty()) {
      v.errors.push_back("Lipsește utilitatea.");
    } else if (auto t = find_utility(context.types, utility)) {
      res.utility_type_id = t->id;
      res.utility = t->name;
    } else {
      v.errors.push_back("Utilitatea „" + utility + "” nu e una a asociației.");
    }

    res.serial = cell(r, "serial");
    // With no serial, check_meter below is also given none and adds its own required-serial
    // message.
    if (res.serial.empty()) v.errors.push_back("Lipsește seria contorului.");

    const auto index = cell(r, "initial_index");
    if (index.empty()) {
      v.warnings.push_back("Fără index inițial: contorul pornește de la 0.");
    } else {
      auto q = parse_quantity(index);
      auto e3 = q ? quantity_e3(*q) : std::nullopt;
      // parse_quantity accepts a sign, so a negative index reads as a number and is refused here
      // by the e3 < 0 test.
      if (!e3 || *e3 < 0) v.errors.push_back("Indexul inițial „" + index + "” trebuie să fie un număr, 0 sau mai mare.");
      else res.initial_index_e3 = *e3;
    }

    const std::pair<const char*, const char*> dates[] = {
        {"install_date", "Data montării"}, {"calibration_date", "Ultima verificare"}, {"next_calibration_date", "Următoarea verificare"}};
    // Each date cell is optional; a present one that does not read is an error, and the remaining
    // dates are still checked.
    for (const auto& [field, label] : dates) {
      const auto text = cell(r, field);
      if (text.empty()) continue;
      auto iso = read_date(text);
      if (!iso) {
        v.errors.push_back(std::string(label) + " „" + text + "” nu e o dată (zz.ll.aaaa).");
        continue;
      }
      (std::string(field) == "install_date" ? res.install_date
       : std::string(field) == "calibration_date" ? res.calibration_date
                                                  : res.next_calibration_date) = iso;
    }
    res.location = optional_cell(r, "location");
    res.notes = optional_cell(r, "notes");

    MeterFields f;
    // Only the fields read above go to check_meter; status keeps its default and the initial index
    // stays absent, so neither adds a message.
    if (!res.serial.empty()) f.serial = res.serial;
    f.location = res.location;
    f.install_date = res.install_date;
    f.calibration_date = res.calibration_date;
    f.next_calibration_date = res.next_calibration_date;
    f.notes = res.notes;
    // Lengths, and the next verification not before the last one (the dates are already calendar days).
    for (const auto& [field, message] : check_meter(f)) v.errors.push_back(message);

    // Uniqueness is checked only for an otherwise valid row, and only such a row enters seen, so a
    // rejected row never blocks a later one with the same serial.
    if (v.errors.empty()) {
      const auto key = std::make_pair(res.utility_type_id, lower_ascii(res.serial));
      // serial_taken gets the serial as typed while seen uses its lower-cased form; an empty
      // callback skips the check against stored meters.
      if (context.serial_taken && context.serial_taken(res.utility_type_id, res.serial))
        v.errors.push_back("Există deja un contor activ cu seria " + res.serial + " pentru " + res.utility + ".");
      else if (auto earlier = seen.find(key); earlier != seen.end())
        v.errors.push_back("Seria „" + res.serial + "” apare și în rândul " + std::to_string(earlier->second) + ".");
      else seen.emplace(key, r.row);
    }
    // resolved is filled only when no error was found; warnings never block a row.
    if (v.errors.empty()) v.resolved = res;
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace dv::domain::meters_import
