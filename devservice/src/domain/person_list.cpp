/*
 * Turns the text lines of a document into apartment rows. For each line, read_line masks 13-digit
 * codes, keeps the masked line as the snippet, then peels fields off a working copy in a fixed
 * order: apartment, building, staircase, date, phone, role and persons count. Each take removes
 * its match, so later patterns never see text an earlier one consumed, and whatever is left
 * becomes the names. Confidence starts at 0.96 and drops for each guess the reading makes.
 * read_person_list walks the pages up to kMaxRows, and person_list_key reduces identifiers for
 * comparison.
 */
#include "domain/person_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>

namespace dv::domain {

namespace {

// Cap on the rows read_person_list returns; it is checked before each line is read, so no more
// than this many rows are kept.
constexpr size_t kMaxRows = 5040;
// Byte limit of a row's snippet; cut_utf8 adds the ellipsis beyond it.
constexpr size_t kSnippetBytes = 140;

bool digit(char c) { return c >= '0' && c <= '9'; }

// Lowers ASCII letters only, so the bytes of UTF-8 letters such as "Ă" pass unchanged into keys.
std::string lower_cell(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string trim_cell(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Leading blanks are dropped because `space` is only set once `out` holds a character, and
// trailing ones because the pending space is only written before a following character: "  a \t b
// " gives "a b".
std::string collapse_spaces(const std::string& s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

// Cuts at a character boundary so a snippet never ends inside a UTF-8 sequence.
std::string cut_utf8(const std::string& s, size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  // Steps back over continuation bytes (10xxxxxx) so the cut lands before a lead byte; the
  // appended ellipsis makes the result longer than max_bytes.
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end) + "…";
}

// Removes the first match of `re` from `text` and gives its sub-match `group`.
std::optional<std::string> take(std::string& text, const std::regex& re, int group) {
  std::smatch m;
  if (!std::regex_search(text, m, re)) return std::nullopt;
  std::string found = m[group].str();
  // The match becomes a space rather than nothing, so the words on either side stay apart for the
  // later patterns.
  text = m.prefix().str() + " " + m.suffix().str();
  return found;
}

// Accepts years 1900–2100 and checks the day against the month length, adding February 29 in leap
// years: 2024-02-29 passes, while 2023-02-29 and 2100-02-29 fail.
bool real_date(int y, int m, int d) {
  if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string iso(int y, int m, int d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Only the first date is taken, with the ISO form tried first; the match is removed even when the
// date is not real (empty is then returned), so its digits never reach the phone or the count.
std::string take_date(std::string& text) {
  // Groups 1 and 5 keep a date from starting or ending inside a longer digit run, and they are put
  // back around the space when the match is removed.
  static const std::regex iso_re(R"((^|[^0-9])(\d{4})-(\d{2})-(\d{2})([^0-9]|$))");
  // Day comes first, then month, and a two-digit year is read as 20yy, so "05.03.21" gives
  // 2021-03-05; the two separators may differ.
  static const std::regex ro_re(R"((^|[^0-9])(\d{1,2})[./-](\d{1,2})[./-](\d{4}|\d{2})([^0-9]|$))");
  std::smatch m;
  if (std::regex_search(text, m, iso_re)) {
    const int y = std::stoi(m[2]), mo = std::stoi(m[3]), d = std::stoi(m[4]);
    text = m.prefix().str() + m[1].str() + " " + m[5].str() + m.suffix().str();
    return real_date(y, mo, d) ? iso(y, mo, d) : "";
  }
  if (std::regex_search(text, m, ro_re)) {
    int y = std::stoi(m[4]);
    if (m[4].length() == 2) y += 2000;
    const int mo = std::stoi(m[3]), d = std::stoi(m[2]);
    text = m.prefix().str() + m[1].str() + " " + m[5].str() + m.suffix().str();
    return real_date(y, mo, d) ? iso(y, mo, d) : "";
  }
  return {};
}

std::string take_phone(std::string& text) {
  // A candidate starts and ends with a digit and may hold spaces, dots, parentheses and dashes;
  // only one with 9 to 15 digits counts, so a short number is left for the count.
  static const std::regex re(R"(\+?\d[\d .()-]{6,20}\d)");
  auto begin = std::sregex_iterator(text.begin(), text.end(), re);
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    std::string digits;
    const auto raw = it->str();
    for (char c : raw)
      if (digit(c)) digits.push_back(c);
    if (digits.size() < 9 || digits.size() > 15) continue;
    const auto pos = static_cast<size_t>(it->position());
    text = text.substr(0, pos) + " " + text.substr(pos + raw.size());
    // Stored as digits only, keeping a leading plus: "+40 (721) 123-456" gives "+40721123456".
    return (raw[0] == '+' ? "+" : "") + digits;
  }
  return {};
}

// Checked in the order owner, tenant, family member; the first match wins and only that match is
// removed.
std::string take_role(std::string& text) {
  static const std::regex owner(R"((^|[^A-Za-z])(proprietar(a|ul)?|propr\.?)([^A-Za-z]|$))", std::regex::icase);
  static const std::regex tenant(R"((^|[^A-Za-z])chiria(s|ș)(a|ă)?([^A-Za-z]|$))", std::regex::icase);
  static const std::regex family(R"((^|[^A-Za-z])(membru( de)? familie|membru|familie)([^A-Za-z]|$))", std::regex::icase);
  if (take(text, owner, 2)) return "owner";
  if (take(text, tenant, 0)) return "tenant";
  if (take(text, family, 2)) return "family_member";
  return {};
}

// Names: what is left of the line once numbers and labels are gone, split at ",", ";", "/", "și", "&".
std::vector<std::string> take_names(const std::string& text) {
  // The conjunction "și"/"si" splits only when it stands between blanks, so names that contain
  // "si" stay whole.
  static const std::regex splitter(R"(\s*(,|;|/|&|\s(și|si|Și|Si)\s)\s*)");
  static const std::regex labels(
      R"((^|[^A-Za-z])(nume|prenume|persoane|persoana|pers|locatari|locatar|nr|telefon|tel|data|din)\.?([^A-Za-z]|$))",
      std::regex::icase);
  std::string cleaned;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Keeps letters, every byte of a UTF-8 sequence, hyphens, apostrophes and the separators;
    // digits and other punctuation become spaces.
    if (std::isalpha(u) || u >= 0x80 || c == '-' || c == ',' || c == ';' || c == '/' || c == '&' || c == '\'') cleaned.push_back(c);
    else cleaned.push_back(' ');
  }
  std::string previous;
  // Repeated until nothing changes because adjacent labels share a guard character: in "Nume
  // Prenume" the first pass consumes the space after "Nume", so "Prenume" is only matched on the
  // next pass.
  while (previous != cleaned) {
    previous = cleaned;
    cleaned = std::regex_replace(cleaned, labels, "$1 $3");
  }
  std::vector<std::string> out;
  std::sregex_token_iterator it(cleaned.begin(), cleaned.end(), splitter, -1), end;
  for (; it != end; ++it) {
    auto name = collapse_spaces(trim_cell(it->str()));
    while (!name.empty() && (name.front() == '-' || name.front() == '\'')) name.erase(0, 1);
    while (!name.empty() && (name.back() == '-' || name.back() == '\'')) name.pop_back();
    // A part needs an inner space, so at least two words, to count as a name; single words such as
    // a lone surname are dropped.
    if (std::count(name.begin(), name.end(), ' ') >= 1) out.push_back(name);
  }
  return out;
}

// Gives nothing for a line that names no apartment, so headers and other text make no row.
std::optional<PersonListRow> read_line(const std::string& line, int page) {
  static const std::regex apartment(
      R"((^|[^A-Za-z])(apartamentul|apartament|apart|apt|ap)\.?\s*(nr\.?\s*)?(\d{1,4}[A-Za-z]?)([^A-Za-z0-9]|$))",
      std::regex::icase);
  // Fallback when no apartment label is found: up to four digits with an optional letter at the
  // start of the line, followed by a separator or the end.
  static const std::regex leading(R"(^\s*(\d{1,4}[A-Za-z]?)([\s.;,|)-]|$))");
  static const std::regex building(R"((^|[^A-Za-z])(blocul|bloc|bl)(\.\s*|\s+|(?=\d))([A-Za-z0-9]+(-[A-Za-z0-9]+)?))", std::regex::icase);
  static const std::regex staircase(R"((^|[^A-Za-z])(scara|sc)(\.\s*|\s+|(?=\d))([A-Za-z0-9]+))", std::regex::icase);
  // Count written before or after a label, as in "3 persoane" or "Pers.: 3".
  static const std::regex labelled_count(R"((^|[^0-9])(\d{1,3})\s*(persoane|persoana|pers)\.?)", std::regex::icase);
  static const std::regex count_labelled(R"((persoane|persoana|pers)\.?\s*:?\s*(\d{1,3})([^0-9]|$))", std::regex::icase);
  // One or two digits touching no other digit or asterisk, so the pieces of a masked code are
  // never read as a count.
  static const std::regex bare_count(R"((^|[^0-9*])(\d{1,2})([^0-9*]|$))");

  // Masking comes first, so neither the snippet nor any field can carry a code.
  const std::string masked = mask_personal_codes(line);
  std::string text = masked;
  PersonListRow row;
  row.page = page;
  row.snippet = cut_utf8(collapse_spaces(trim_cell(masked)), kSnippetBytes);
  // Worked example: a labelled apartment with no count label and two bare numbers ends at 0.96 −
  // 0.3 = 0.66, below kSurePersonListReading; a leading number with a labelled count ends at 0.88.
  row.confidence = 0.96;
  if (auto a = take(text, apartment, 4)) {
    row.apartment = *a;
  } else if (auto b = take(text, leading, 1)) {
    row.apartment = *b;
    row.confidence -= 0.08;  // a bare leading number may be a row counter rather than the apartment
  } else {
    return std::nullopt;
  }
  // The order of these takes matters, since each removes its match before the count and the names
  // are read.
  if (auto b = take(text, building, 4)) row.building = *b;
  if (auto s = take(text, staircase, 4)) row.staircase = *s;
  row.since = take_date(text);
  row.phone = take_phone(text);
  row.role = take_role(text);
  if (auto c = take(text, labelled_count, 2)) {
    row.persons = std::stoll(*c);
  } else if (auto d = take(text, count_labelled, 2)) {
    row.persons = std::stoll(*d);
  } else {
    // A lone small number is probably the count, but the reading says it is not sure.
    std::vector<std::string> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), bare_count); it != std::sregex_iterator(); ++it)
      numbers.push_back((*it)[2].str());
    if (numbers.size() == 1) {
      row.persons = std::stoll(numbers.front());
      row.confidence -= 0.2;
    } else if (numbers.size() > 1) {
      // With several candidates the last one is used, at a larger penalty than a single one.
      row.persons = std::stoll(numbers.back());
      row.confidence -= 0.3;
    } else {
      row.confidence -= 0.1;
    }
    // Leftover digits are cleared here; on the labelled paths take_names turns them into spaces
    // anyway.
    text = std::regex_replace(text, std::regex(R"(\d+)"), " ");
  }
  row.names = take_names(text);
  // A count above 50 caps confidence at 0.5, whatever else was found.
  if (row.persons && *row.persons > 50) row.confidence = std::min(row.confidence, 0.5);
  // Rounded to two decimals, so 0.96 − 0.08 reads 0.88 exactly.
  row.confidence = std::round(row.confidence * 100) / 100;
  return row;
}

}  // namespace

// Scans whole digit runs: only a run of exactly 13 digits that starts with 1–9 is replaced, so
// 14-digit runs and 13-digit runs with a leading zero stay; letters next to a run do not stop it.
std::string mask_personal_codes(const std::string& text) {
  std::string out = text;
  size_t i = 0;
  while (i < out.size()) {
    if (!digit(out[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < out.size() && digit(out[j])) ++j;
    if (j - i == 13 && out[i] != '0') out.replace(i, 13, std::string(13, '*'));
    i = j;
  }
  return out;
}

std::vector<PersonListRow> read_person_list(const std::vector<std::vector<std::string>>& pages) {
  std::vector<PersonListRow> rows;
  // Page numbers are 1-based, taken from the index in `pages`.
  for (size_t p = 0; p < pages.size(); ++p) {
    for (const auto& line : pages[p]) {
      if (rows.size() >= kMaxRows) return rows;
      if (auto row = read_line(line, static_cast<int>(p + 1))) rows.push_back(std::move(*row));
    }
  }
  return rows;
}

std::string person_list_key(const std::string& text) {
  // Only one leading word is removed, and only at the start; the pattern lists lower-case forms
  // because it runs on the lowered text.
  static const std::regex word(R"(^\s*(apartamentul|apartament|apart|apt|ap|numarul|numar|nr|blocul|bloc|bl|scara|sc|corp)(\.|\s|(?=\d)))");
  std::string s = std::regex_replace(lower_cell(trim_cell(text)), word, "");
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || digit(c) || u >= 0x80) out.push_back(c);
  }
  // Leading zeros go, but an all-zero key stays "0": "Ap. 007" gives "7", "00" gives "0", and an
  // empty input stays empty.
  const auto first = out.find_first_not_of('0');
  if (first == std::string::npos) return out.empty() ? out : "0";
  return out.substr(first);
}

}  // namespace dv::domain
