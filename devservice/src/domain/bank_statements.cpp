/*
 * Turns the bytes of a bank statement file into a Statement of dated, unsigned amounts with a
 * direction, plus optional opening and closing balances. parse first turns away PDFs and images.
 * It then sends XML that carries CAMT markers to the CAMT.053 reader and tagged files with :61:
 * (or :25: together with :60F:) to the MT940 reader. Everything else goes to a CSV reader that
 * finds its header row by known column names. All three readers share read_amount for amounts in
 * bani, read_date for several date layouts, and find_iban/find_cif to pull counterparty
 * identifiers out of free text. total_in, total_out and balance_ok check the lines against the
 * balances, line_key gives each line an identity for spotting repeats, and sha256_hex fingerprints
 * the file.
 */
#include "domain/bank_statements.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <sstream>

#include "domain/association_settings.h"

namespace dv::domain::statements {

namespace {

// Strips leading and trailing whitespace. Each byte is cast to unsigned char so that UTF-8 bytes
// above 127 are valid arguments to isspace.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Drops whitespace anywhere in the text, not only at the ends, and upper-cases the rest. This
// makes "ro49 aaaa 1b31" one contiguous candidate for the IBAN and fiscal-code scans.
std::string upper_no_blanks(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// rfind starting at position 0 can only match at position 0, so this is a prefix test that never
// scans the rest of the string.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Lower case without the Romanian diacritics, for matching header names.
std::string fold(const std::string& s) {
  static const std::pair<const char*, char> kLetters[] = {
      {"ă", 'a'}, {"â", 'a'}, {"î", 'i'}, {"ș", 's'}, {"ş", 's'}, {"ț", 't'}, {"ţ", 't'},
      {"Ă", 'a'}, {"Â", 'a'}, {"Î", 'i'}, {"Ș", 's'}, {"Ş", 's'}, {"Ț", 't'}, {"Ţ", 't'}};
  std::string out;
  // Advances by the byte length of a matched diacritic, since each is multi-byte in UTF-8, and by
  // one byte otherwise. Example: " Dată Tranzacției" becomes "data tranzactiei", which is the form
  // the synonyms table uses.
  for (size_t i = 0; i < s.size();) {
    bool replaced = false;
    for (const auto& [from, to] : kLetters) {
      const std::string f(from);
      if (s.compare(i, f.size(), f) == 0) {
        out += to;
        i += f.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
  }
  return trim(out);
}

// An amount as banks write it: "1.234,56", "1234.56", "-12,00", "1 234,56"; signed bani.
std::optional<Bani> read_amount(std::string text) {
  // Blanks, apostrophes and double quotes are used as digit grouping or are left over from CSV
  // quoting, so they are removed first. "1 234,56" and "1'234.56" then read alike.
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\'' || c == '"'; }), text.end());
  // A leading UTF-8 no-break space, left in some exports before the number, is dropped.
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xC2 && static_cast<unsigned char>(text[1]) == 0xA0) text.erase(0, 2);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.erase(0, 1);
  }
  if (text.empty()) return std::nullopt;
  // Chooses the decimal mark. When both a comma and a dot appear, the later one wins ("1.234,56"
  // uses the comma). A lone comma always counts. A lone dot counts only if it is the sole dot, so
  // in "1.234.567" every dot is grouping.
  const auto comma = text.rfind(','), dot = text.rfind('.');
  size_t mark = std::string::npos;
  if (comma != std::string::npos && dot != std::string::npos) mark = std::max(comma, dot);
  else if (comma != std::string::npos) mark = comma;
  else if (dot != std::string::npos && text.find('.') == dot) mark = dot;
  std::string whole, fraction;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == mark) continue;
    if (c == '.' || c == ',') {
      if (mark != std::string::npos && i > mark) return std::nullopt;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    (mark != std::string::npos && i > mark ? fraction : whole) += c;
  }
  // At most two decimals, at most 15 whole digits (so multiplying by 100 stays well inside int64),
  // and at least one digit. A single dot is read as decimal, so "1.234" fails here as three
  // decimals.
  if (fraction.size() > 2 || whole.size() > 15 || (whole.empty() && fraction.empty())) return std::nullopt;
  while (fraction.size() < 2) fraction += '0';
  // Worked example: "-12,5" gives whole "12" and fraction "50", so 1250, which becomes -1250.
  // "1.234,56" gives 123456.
  const Bani bani = (whole.empty() ? 0 : std::stoll(whole)) * 100 + std::stoll(fraction);
  return negative ? -bani : bani;
}

// "2026-03-05", "05.03.2026", "05/03/2026", "05-03-2026", "260305" (MT940): a real calendar day.
std::string read_date(const std::string& raw) {
  // Only the first ten characters are read, so a timestamp such as "2026-03-05T10:00:00" yields
  // its date part.
  const std::string t = trim(raw).substr(0, std::min<size_t>(trim(raw).size(), 10));
  std::string out;
  // Year-first text is checked before day-first text, because both are ten characters long and "-"
  // can appear at index 4 or at index 2.
  if (t.size() == 10 && t[4] == '-') out = t;
  else if (t.size() == 10 && (t[2] == '.' || t[2] == '/' || t[2] == '-'))
    out = t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2);
  else if (t.size() >= 6 && std::all_of(t.begin(), t.begin() + 6, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    out = "20" + t.substr(0, 2) + "-" + t.substr(2, 2) + "-" + t.substr(4, 2);
  return is_calendar_date(out) ? out : std::string();
}

// Splits on "\n" and removes a trailing "\r", so both CRLF and LF files work. Empty lines in the
// middle are kept as empty entries. Only a final unterminated fragment is added when it is
// non-empty.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// A fiscal code as banks write it ("RO 12345678", "12345678"): "RO" kept when written, blanks dropped;
// empty unless 2 to 10 digits follow.
std::string read_cif(const std::string& raw) {
  std::string t = upper_no_blanks(raw);
  std::string prefix;
  if (starts_with(t, "RO")) prefix = "RO", t.erase(0, 2);
  if (t.size() < 2 || t.size() > 10 || !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return {};
  return prefix + t;
}

// The fiscal code named in free text: after "CIF", "CUI", "C.I.F." or "cod fiscal", with an optional ':'
// and "RO" before the digits ("CUI: RO 1234567", "cif 1234567").
std::string find_cif(const std::string& text) {
  // The text is folded first, so "CUI", "Cui" and forms with diacritics all match the lower-case
  // words. The "RO" prefix is upper-cased again when it is returned.
  const std::string f = fold(text);
  static const char* const kWords[] = {"cif", "cui", "c.i.f.", "c.u.i.", "cod fiscal"};
  for (const char* word : kWords) {
    const std::string w(word);
    for (size_t at = f.find(w); at != std::string::npos; at = f.find(w, at + 1)) {
      // The word must stand alone. Neither a letter nor a digit may come right before or after it,
      // so "cuib" or "cifra" are passed over and the search moves to the next occurrence.
      if (at > 0 && std::isalnum(static_cast<unsigned char>(f[at - 1]))) continue;
      size_t i = at + w.size();
      if (i < f.size() && std::isalnum(static_cast<unsigned char>(f[i]))) continue;
      while (i < f.size() && (f[i] == ' ' || f[i] == ':' || f[i] == '.' || f[i] == '=')) ++i;
      std::string code;
      if (f.compare(i, 2, "ro") == 0) code = "RO", i += 2;
      while (i < f.size() && f[i] == ' ') ++i;
      std::string digits;
      while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) digits += f[i++];
      // Digits that run straight into a letter are not a code. Neither is a run shorter than 2 or
      // longer than 10 digits. Example: "plata cui: ro 1234567 luna" gives "RO1234567".
      if (i < f.size() && std::isalnum(static_cast<unsigned char>(f[i]))) continue;
      if (digits.size() >= 2 && digits.size() <= 10) return code + digits;
    }
  }
  return {};
}

// An IBAN written somewhere in a text (Romanian first, else any country), without blanks.
std::string find_iban(const std::string& text, const std::string& except = "") {
  // Blanks are removed before scanning. Each position that starts with two capital letters and two
  // digits is a candidate, and a text shorter than 15 characters has none.
  const std::string t = upper_no_blanks(text);
  for (size_t i = 0; i + 15 <= t.size(); ++i) {
    if (!std::isupper(static_cast<unsigned char>(t[i])) || !std::isupper(static_cast<unsigned char>(t[i + 1])) ||
        !std::isdigit(static_cast<unsigned char>(t[i + 2])) || !std::isdigit(static_cast<unsigned char>(t[i + 3])))
      continue;
    // Only a candidate that begins with "RO" gets a length, which is 24. Other country codes give
    // length 0 and are passed over.
    const size_t length = t.compare(i, 2, "RO") == 0 ? 24 : 0;
    if (length && i + length <= t.size()) {
      auto candidate = t.substr(i, length);
      // The candidate is rejected when it equals `except`, which the callers pass as the
      // statement's own account, so the scan goes on to the counterparty's account.
      if (candidate != except && std::all_of(candidate.begin(), candidate.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return candidate;
    }
  }
  return {};
}

// ---------------------------------------------------------------------------------------------- MT940

std::optional<Bani> mt940_balance(const std::string& field) {
  // C260301RON1234,56
  if (field.size() < 11 || (field[0] != 'C' && field[0] != 'D')) return std::nullopt;
  // The amount starts at index 10, after the 'C' or 'D' mark, the six-digit date and the
  // three-letter currency. "D260301RON1234,56" gives -123456.
  auto amount = read_amount(field.substr(10));
  if (!amount) return std::nullopt;
  return field[0] == 'D' ? -*amount : *amount;
}

// Reads one :61: line: value date YYMMDD, an optional MMDD entry date, an optional 'R' for
// reversal, 'C' or 'D', an optional funds-code letter, the amount, a four-character transaction
// type, and then the references.
std::optional<Line> mt940_line(const std::string& field) {
  // 2603050305C150,00NTRFCUSTREF//BANKREF
  Line line;
  size_t i = 0;
  if (field.size() < 8) return std::nullopt;
  line.value_date = read_date(field.substr(0, 6));
  if (line.value_date.empty()) return std::nullopt;
  i = 6;
  if (i + 4 <= field.size() && std::all_of(field.begin() + 6, field.begin() + 10, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    i += 4;  // entry date MMDD
  bool reversal = false;
  if (i < field.size() && field[i] == 'R') {
    reversal = true;
    ++i;
  }
  if (i >= field.size() || (field[i] != 'C' && field[i] != 'D')) return std::nullopt;
  // A reversal flips the direction: "RC" is outgoing and "RD" is incoming. The amount itself stays
  // positive.
  line.incoming = (field[i] == 'C') != reversal;
  ++i;
  if (i < field.size() && std::isalpha(static_cast<unsigned char>(field[i]))) ++i;  // funds code
  size_t j = i;
  while (j < field.size() && (std::isdigit(static_cast<unsigned char>(field[j])) || field[j] == ',')) ++j;
  auto amount = read_amount(field.substr(i, j - i));
  // A zero or unreadable amount drops the whole line. parse_mt940 then attaches any following :86:
  // text to the previous line.
  if (!amount || *amount <= 0) return std::nullopt;
  line.amount_bani = *amount;
  if (j + 4 <= field.size()) j += 4;  // transaction type, e.g. NTRF
  auto rest = field.substr(std::min(j, field.size()));
  // parse_mt940 joins continuation lines with "\n". Only the first physical line holds the
  // references.
  auto newline = rest.find('\n');
  if (newline != std::string::npos) rest = rest.substr(0, newline);
  auto slashes = rest.find("//");
  std::string customer = trim(slashes == std::string::npos ? rest : rest.substr(0, slashes));
  std::string bank = slashes == std::string::npos ? "" : trim(rest.substr(slashes + 2));
  // The bank's reference after "//" is preferred. Otherwise the customer reference is used, unless
  // it is "NONREF". Example: "2603050305C150,00NTRFCUSTREF//BANKREF" gives 2026-03-05, incoming,
  // 15000 bani, "BANKREF".
  line.bank_reference = !bank.empty() ? bank : (customer == "NONREF" ? "" : customer);
  // The entry date has no year and is not kept, so the booking date repeats the value date.
  line.booking_date = line.value_date;
  return line;
}

std::optional<Statement> parse_mt940(const std::string& text) {
  Statement s;
  s.format = "mt940";
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& raw : split_lines(text)) {
    // A line such as ":61:" or ":60F:" starts a field when the closing colon is at most at index
    // 5, which allows tags of up to four characters.
    if (raw.size() > 1 && raw[0] == ':') {
      auto close = raw.find(':', 1);
      if (close != std::string::npos && close <= 5) {
        fields.emplace_back(raw.substr(1, close - 1), raw.substr(close + 1));
        continue;
      }
    }
    // Any other line continues the previous field. The lone "-" and "-}" lines that close a
    // message are skipped, and lines before the first tag are ignored.
    if (!fields.empty() && raw != "-" && raw != "-}") fields.back().second += "\n" + raw;
  }
  for (const auto& [tag, value] : fields) {
    if (tag == "25") {
      // The text before '/' is searched first. The whole value is the fallback.
      auto account = trim(value.substr(0, value.find('/')));
      s.iban = find_iban(account);
      if (s.iban.empty()) s.iban = find_iban(value);
    } else if ((tag == "60F" || tag == "60M") && !s.opening_bani) {
      s.opening_bani = mt940_balance(trim(value));
    } else if (tag == "62F" || tag == "62M") {
      s.closing_bani = mt940_balance(trim(value));
    } else if (tag == "61") {
      if (auto line = mt940_line(value)) s.lines.push_back(*line);
    } else if (tag == "86" && !s.lines.empty()) {
      std::string details;
      for (char c : value) {
        const bool blank = std::isspace(static_cast<unsigned char>(c));
        if (!blank) details += c;
        else if (!details.empty() && details.back() != ' ') details += ' ';
      }
      s.lines.back().details = trim(details);
      s.lines.back().counterparty_iban = find_iban(details, s.iban);
      s.lines.back().counterparty_cif = find_cif(details);
    }
  }
  // A file with neither lines nor an opening balance counts as unreadable.
  if (s.lines.empty() && !s.opening_bani) return std::nullopt;
  return s;
}

// ---------------------------------------------------------------------------------------------- CAMT.053

std::string xml_unescape(std::string s) {
  // "&amp;" comes last, so that "&amp;lt;" becomes the literal text "&lt;" and not "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    // The search resumes after the inserted replacement, so replaced text is never scanned again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + std::string(to).size()))
      s.replace(at, std::string(from).size(), to);
  }
  return trim(s);
}

// The content of the first <tag …>…</tag> inside [from, to), and where it ends.
std::optional<std::pair<std::string, size_t>> element(const std::string& xml, const std::string& tag, size_t from,
                                                     size_t to = std::string::npos) {
  // The tag must be followed by '>', a space or '/'. This way "Dt" does not match "<DtTm>".
  const std::string open = "<" + tag;
  for (size_t at = xml.find(open, from); at != std::string::npos && at < to; at = xml.find(open, at + 1)) {
    const char after = at + open.size() < xml.size() ? xml[at + open.size()] : '\0';
    if (after != '>' && after != ' ' && after != '/') continue;
    const auto start = xml.find('>', at);
    if (start == std::string::npos) return std::nullopt;
    // A self-closing element gives empty content.
    if (xml[start - 1] == '/') return std::make_pair(std::string(), start + 1);
    // Ends at the first closing tag of that name, so an element nested in one of the same name
    // cuts the outer one short. The reader at the organisation id works around this.
    const auto end = xml.find("</" + tag + ">", start);
    if (end == std::string::npos || end > to) return std::nullopt;
    // The second value points just past "</tag>", whose length is the tag length plus 3. elements
    // continues from there.
    return std::make_pair(xml.substr(start + 1, end - start - 1), end + tag.size() + 3);
  }
  return std::nullopt;
}

// The raw content at the end of a path of nested elements; empty when any is missing.
std::string block_of(const std::string& xml, std::initializer_list<const char*> path) {
  // Each step looks only inside the content of the previous match. {"Acct", "Id", "IBAN"} reads
  // the IBAN of the first Id of the first Acct.
  std::string scope = xml;
  for (const char* tag : path) {
    auto found = element(scope, tag, 0);
    if (!found) return {};
    scope = found->first;
  }
  return scope;
}

std::string text_of(const std::string& xml, std::initializer_list<const char*> path) {
  return xml_unescape(block_of(xml, path));
}

// Collects every occurrence in order. The matches do not overlap, because each search starts after
// the previous closing tag.
std::vector<std::string> elements(const std::string& xml, const std::string& tag) {
  std::vector<std::string> out;
  size_t at = 0;
  while (auto found = element(xml, tag, at)) {
    out.push_back(found->first);
    at = found->second;
  }
  return out;
}

std::optional<Bani> camt_amount(const std::string& block) {
  auto amount = read_amount(text_of(block, {"Amt"}));
  if (!amount) return std::nullopt;
  // Only the indicator "DBIT" makes the balance negative. Any other value, or none, leaves it
  // positive.
  return text_of(block, {"CdtDbtInd"}) == "DBIT" ? -*amount : *amount;
}

std::optional<Statement> parse_camt053(const std::string& xml) {
  Statement s;
  s.format = "camt053";
  // Only the first Stmt is read. Without one, the whole document is searched.
  auto stmt = element(xml, "Stmt", 0);
  const std::string body = stmt ? stmt->first : xml;
  s.iban = upper_no_blanks(text_of(body, {"Acct", "Id", "IBAN"}));
  for (const auto& bal : elements(body, "Bal")) {
    const auto code = text_of(bal, {"Tp", "CdOrPrtry", "Cd"});
    // An opening balance is taken from either code, and the first one found wins. The closing
    // balance is overwritten by each later match.
    if ((code == "OPBD" || code == "PRCD") && !s.opening_bani) s.opening_bani = camt_amount(bal);
    else if (code == "CLBD") s.closing_bani = camt_amount(bal);
  }
  for (const auto& entry : elements(body, "Ntry")) {
    Line line;
    auto amount = read_amount(text_of(entry, {"Amt"}));
    // Entry amounts are unsigned. Zero or unreadable entries are skipped, and any indicator other
    // than "DBIT" counts as incoming.
    if (!amount || *amount <= 0) continue;
    line.amount_bani = *amount;
    line.incoming = text_of(entry, {"CdtDbtInd"}) != "DBIT";
    // Dates fall back in a chain: booking date from Dt, else from the date part of DtTm. The value
    // date falls back to the booking date, and the booking date to the value date. An entry with
    // neither is skipped.
    line.booking_date = read_date(text_of(entry, {"BookgDt", "Dt"}));
    if (line.booking_date.empty()) line.booking_date = read_date(text_of(entry, {"BookgDt", "DtTm"}));
    line.value_date = read_date(text_of(entry, {"ValDt", "Dt"}));
    if (line.value_date.empty()) line.value_date = line.booking_date;
    if (line.booking_date.empty()) line.booking_date = line.value_date;
    if (line.value_date.empty()) continue;
    line.bank_reference = text_of(entry, {"AcctSvcrRef"});
    const auto parties = block_of(entry, {"RltdPties"});
    // For incoming money the counterparty is the debtor. For outgoing money it is the creditor.
    const char* party = line.incoming ? "Dbtr" : "Cdtr";
    const char* account = line.incoming ? "DbtrAcct" : "CdtrAcct";
    line.counterparty_name = text_of(parties, {party, "Nm"});
    if (line.counterparty_name.empty()) line.counterparty_name = text_of(parties, {party, "Pty", "Nm"});
    line.counterparty_iban = upper_no_blanks(text_of(parties, {account, "Id", "IBAN"}));
    std::string details;
    // Every unstructured remittance text is joined with single spaces. The additional entry
    // information is used only when there is none.
    for (const auto& remittance : elements(entry, "RmtInf"))
      for (const auto& unstructured : elements(remittance, "Ustrd")) details += (details.empty() ? "" : " ") + xml_unescape(unstructured);
    if (details.empty()) details = text_of(entry, {"AddtlNtryInf"});
    line.details = details;
    // The party's organisation id is its fiscal code in Romanian statements; else one named in the details.
    // (Searched as descendants: the outer <Id> would end at the inner one's closing tag.)
    line.counterparty_cif = read_cif(text_of(parties, {party, "OrgId", "Othr", "Id"}));
    if (line.counterparty_cif.empty()) line.counterparty_cif = find_cif(details);
    s.lines.push_back(std::move(line));
  }
  return s;
}

// ---------------------------------------------------------------------------------------------- CSV

std::vector<std::string> csv_cells(const std::string& line, char separator) {
  // Quotes switch quoted mode and are not kept, so a separator inside quotes stays in the cell,
  // and a doubled quote gives a literal one. Example: a;"b;""c""";d gives a, b;"c", d.
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      cells.push_back(trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell is always added, so a trailing separator yields a final empty cell.
  cells.push_back(trim(cell));
  return cells;
}

// The roles a header cell can be mapped to. The map `at` in parse_csv holds at most one column
// index for each role.
enum class Column { Date, ValueDate, Amount, Debit, Credit, Direction, Details, Reference, Name, Iban, Cif, Balance };

// Header names (folded) the exports use for each column.
const std::map<std::string, Column>& synonyms() {
  // The keys are in folded form, because parse_csv folds each header cell before looking it up.
  // The table is built once, on first use.
  static const std::map<std::string, Column> m = {
      {"data", Column::Date}, {"data tranzactie", Column::Date}, {"data tranzactiei", Column::Date},
      {"data operatiunii", Column::Date}, {"data inregistrarii", Column::Date}, {"data contabila", Column::Date},
      {"data procesarii", Column::Date}, {"booking date", Column::Date}, {"date", Column::Date},
      {"transaction date", Column::Date}, {"date completed (utc)", Column::Date}, {"date completed", Column::Date},
      {"data valuta", Column::ValueDate}, {"data valutei", Column::ValueDate}, {"value date", Column::ValueDate},
      {"suma", Column::Amount}, {"amount", Column::Amount}, {"valoare", Column::Amount}, {"suma tranzactiei", Column::Amount},
      {"debit", Column::Debit}, {"suma debit", Column::Debit}, {"debit amount", Column::Debit}, {"plati", Column::Debit},
      {"credit", Column::Credit}, {"suma credit", Column::Credit}, {"credit amount", Column::Credit}, {"incasari", Column::Credit},
      {"tip", Column::Direction}, {"d/c", Column::Direction}, {"debit/credit", Column::Direction},
      {"descriere", Column::Details}, {"detalii", Column::Details}, {"description", Column::Details},
      {"detalii tranzactie", Column::Details}, {"explicatie", Column::Details}, {"explicatii", Column::Details},
      {"referinta", Column::Reference}, {"referinta tranzactiei", Column::Reference}, {"reference", Column::Reference},
      {"id tranzactie", Column::Reference}, {"transaction id", Column::Reference}, {"id", Column::Reference},
      {"beneficiar/ordonator", Column::Name}, {"nume beneficiar/ordonator", Column::Name}, {"partener", Column::Name},
      {"nume partener", Column::Name}, {"counterparty", Column::Name}, {"payer", Column::Name}, {"beneficiar", Column::Name},
      {"ordonator", Column::Name}, {"platitor", Column::Name},
      {"iban partener", Column::Iban}, {"cont partener", Column::Iban}, {"counterparty iban", Column::Iban},
      {"iban beneficiar/ordonator", Column::Iban}, {"cont beneficiar/ordonator", Column::Iban}, {"beneficiary iban", Column::Iban},
      {"cif", Column::Cif}, {"cui", Column::Cif}, {"cod fiscal", Column::Cif}, {"cif partener", Column::Cif},
      {"cui partener", Column::Cif}, {"cod fiscal partener", Column::Cif}, {"cif beneficiar/ordonator", Column::Cif},
      {"cod fiscal beneficiar/ordonator", Column::Cif}, {"fiscal code", Column::Cif},
      {"sold", Column::Balance}, {"sold final", Column::Balance}, {"sold contabil", Column::Balance}, {"balance", Column::Balance},
  };
  return m;
}

// Exports recognised by their own header names (folded); anything else readable is csv:generic.
struct Signature {
  const char* format;
  std::array<const char*, 3> headers;
};
// Checked in order, and the first format whose three headers all appear in the folded header row
// wins. With no match the format stays csv:generic.
const Signature kSignatures[] = {
    {"csv:bt", {"data tranzactie", "referinta tranzactiei", "sold contabil"}},
    {"csv:bcr", {"data inregistrarii", "data valutei", "nume beneficiar/ordonator"}},
    {"csv:ing", {"data", "detalii tranzactie", "iban partener"}},
    {"csv:raiffeisen", {"data inregistrarii", "cont beneficiar/ordonator", "suma debit"}},
    {"csv:cec", {"data operatiunii", "explicatii", "sold final"}},
    {"csv:revolut", {"date completed (utc)", "description", "balance"}},
};

std::optional<Statement> parse_csv(const std::string& text, std::string& problem) {
  auto rows = split_lines(text);
  if (rows.empty()) return std::nullopt;
  // The separator the first rows use most.
  char separator = ';';
  size_t best = 0;
  // The separator that occurs most often in the first 15 rows wins. Because the test is strictly
  // greater, a tie keeps the earlier candidate, and ';' is used when none occurs.
  for (char candidate : {';', ',', '\t'}) {
    size_t count = 0;
    for (size_t r = 0; r < std::min<size_t>(rows.size(), 15); ++r) count += std::count(rows[r].begin(), rows[r].end(), candidate);
    if (count > best) best = count, separator = candidate;
  }
  // The header row: the first one naming a date and an amount (banks put account details above it).
  std::map<Column, size_t> at;
  std::vector<std::string> header;
  size_t first = rows.size();
  // Only the first 30 rows are searched. The search stops at the first row that has a date column
  // and at least one amount, debit or credit column.
  for (size_t r = 0; r < std::min<size_t>(rows.size(), 30) && first == rows.size(); ++r) {
    auto cells = csv_cells(rows[r], separator);
    std::map<Column, size_t> found;
    for (size_t c = 0; c < cells.size(); ++c) {
      auto it = synonyms().find(fold(cells[c]));
      // When a header name repeats, the leftmost column is kept.
      if (it != synonyms().end() && !found.count(it->second)) found[it->second] = c;
    }
    const bool amounts = found.count(Column::Amount) || found.count(Column::Debit) || found.count(Column::Credit);
    if (found.count(Column::Date) && amounts) {
      at = found;
      for (auto& cell : cells) header.push_back(fold(cell));
      first = r + 1;
    }
  }
  // A header found on the very last row leaves `at` non-empty, so parsing goes on and ends with
  // the no-transaction message.
  if (first == rows.size() && at.empty()) {
    problem = "Fișierul nu pare un extras de cont: nu am găsit coloanele cu data și suma.";
    return std::nullopt;
  }
  Statement s;
  s.format = "csv:generic";
  for (const auto& sig : kSignatures) {
    if (std::all_of(sig.headers.begin(), sig.headers.end(),
                    [&](const char* h) { return std::find(header.begin(), header.end(), h) != header.end(); })) {
      s.format = sig.format;
      break;
    }
  }
  // The account's own IBAN is looked for in the rows above the header, and the first one found is
  // kept.
  for (size_t r = 0; r < first; ++r) {
    if (s.iban.empty()) s.iban = find_iban(rows[r]);
  }
  // A role without a column, or a short row, reads as an empty cell.
  auto cell = [&](const std::vector<std::string>& cells, Column c) -> std::string {
    auto it = at.find(c);
    return it != at.end() && it->second < cells.size() ? cells[it->second] : std::string();
  };
  std::optional<Bani> last_balance;
  for (size_t r = first; r < rows.size(); ++r) {
    if (trim(rows[r]).empty()) continue;
    auto cells = csv_cells(rows[r], separator);
    Line line;
    line.booking_date = read_date(cell(cells, Column::Date));
    if (line.booking_date.empty()) continue;  // totals and notes under the lines
    line.value_date = read_date(cell(cells, Column::ValueDate));
    if (line.value_date.empty()) line.value_date = line.booking_date;
    std::optional<Bani> signed_amount;
    if (at.count(Column::Amount)) {
      signed_amount = read_amount(cell(cells, Column::Amount));
      const auto direction = fold(cell(cells, Column::Direction));
      // With a single amount column, the number's own sign decides the direction. A direction cell
      // of "debit" or "d" forces it negative.
      if (signed_amount && (direction == "debit" || direction == "d")) signed_amount = -std::llabs(*signed_amount);
    } else {
      auto debit = read_amount(cell(cells, Column::Debit));
      auto credit = read_amount(cell(cells, Column::Credit));
      // With separate columns, a non-zero credit beats the debit, and llabs ignores the signs
      // written in them. Debit "-150,00" with an empty credit gives -15000, so an outgoing line of
      // 15000 bani.
      if (credit && *credit != 0) signed_amount = std::llabs(*credit);
      else if (debit && *debit != 0) signed_amount = -std::llabs(*debit);
    }
    if (!signed_amount || *signed_amount == 0) continue;
    line.incoming = *signed_amount > 0;
    line.amount_bani = std::llabs(*signed_amount);
    line.details = cell(cells, Column::Details);
    line.bank_reference = cell(cells, Column::Reference);
    line.counterparty_name = cell(cells, Column::Name);
    line.counterparty_iban = upper_no_blanks(cell(cells, Column::Iban));
    // The counterparty IBAN falls back to one named in the details, skipping the statement's own
    // account.
    if (line.counterparty_iban.empty()) line.counterparty_iban = find_iban(line.details, s.iban);
    line.counterparty_cif = read_cif(cell(cells, Column::Cif));
    if (line.counterparty_cif.empty()) line.counterparty_cif = find_cif(line.details);
    if (auto balance = read_amount(cell(cells, Column::Balance))) last_balance = balance;
    s.lines.push_back(std::move(line));
  }
  if (s.lines.empty()) {
    problem = "Extrasul nu are nicio tranzacție pe care s-o pot citi.";
    return std::nullopt;
  }
  (void)last_balance;
  return s;
}

bool is_pdf_or_image(const std::string& bytes) {
  // Recognised by their leading bytes only. The check runs on the bytes as received, before the
  // byte-order mark is removed.
  static const std::array<std::string, 5> kMagic = {"%PDF", "\x89PNG", "\xFF\xD8\xFF", "GIF8", std::string("II*\0", 4)};
  for (const auto& m : kMagic)
    if (starts_with(bytes, m)) return true;
  // WEBP is a RIFF container, so its marker sits at offset 8 and not at the start.
  return bytes.size() > 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0;
}

}  // namespace

ParseResult parse(const std::string& raw) {
  std::string bytes = raw;
  // The UTF-8 byte-order mark is removed, so the first CSV header cell and the tags are matched
  // without it.
  if (starts_with(bytes, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (is_pdf_or_image(raw)) {
    return {std::nullopt,
            "Extrasele în PDF sau ca imagine se citesc doar cu recunoaștere optică, care nu este disponibilă aici. "
            "Descarcă din bancă extrasul în format MT940, CAMT.053 (XML) sau CSV."};
  }
  // The XML test comes before the MT940 test, so an XML file whose text happens to contain ":61:"
  // is still read as CAMT.053.
  if (bytes.find("<BkToCstmrStmt") != std::string::npos || bytes.find("camt.053") != std::string::npos) {
    auto s = parse_camt053(bytes);
    if (s) return {s, {}};
    return {std::nullopt, "Fișierul XML nu este un extras CAMT.053 pe care să-l pot citi."};
  }
  if (bytes.find(":61:") != std::string::npos || (bytes.find(":25:") != std::string::npos && bytes.find(":60F:") != std::string::npos)) {
    if (auto s = parse_mt940(bytes)) return {s, {}};
    return {std::nullopt, "Fișierul MT940 nu are solduri sau tranzacții pe care să le pot citi."};
  }
  std::string problem;
  if (auto s = parse_csv(bytes, problem)) return {s, {}};
  // Returns the CSV reader's own reason when it gave one, and the general message otherwise.
  return {std::nullopt, problem.empty() ? "Formatul fișierului nu este recunoscut." : problem};
}

// Amounts are unsigned, so direction alone decides which total a line goes into. total_out mirrors
// this for outgoing lines.
Bani total_in(const Statement& s) {
  Bani sum = 0;
  for (const auto& l : s.lines)
    if (l.incoming) sum += l.amount_bani;
  return sum;
}

Bani total_out(const Statement& s) {
  Bani sum = 0;
  for (const auto& l : s.lines)
    if (!l.incoming) sum += l.amount_bani;
  return sum;
}

// False unless both balances were read. Example: opening 100000 plus 15000 in, minus 5000 out,
// must equal closing 110000.
bool balance_ok(const Statement& s) {
  return s.opening_bani && s.closing_bani && *s.opening_bani + total_in(s) - total_out(s) == *s.closing_bani;
}

// A bank reference alone identifies a line. Without one, the key joins value date, direction,
// amount, counterparty IBAN and details, for example "v:2026-03-05|C|15000|RO…|Plata". Lines
// identical in all of these get the same key.
std::string line_key(const Line& l) {
  if (!l.bank_reference.empty()) return "ref:" + l.bank_reference;
  std::ostringstream key;
  key << "v:" << l.value_date << '|' << (l.incoming ? 'C' : 'D') << '|' << l.amount_bani << '|' << l.counterparty_iban << '|'
      << l.details;
  return key.str();
}

// Hashes with the libsodium SHA-256 and writes the 32-byte digest as 64 lower-case hex characters,
// high nibble first.
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace dv::domain::statements
