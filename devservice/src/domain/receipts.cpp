/*
 * Turns payments into receipt content. A paid total is split across owed categories, items are
 * grouped into a main receipt and one receipt per fund, and receipt numbers are chosen and parsed.
 * Amounts, in bani with 100 to a leu, are written out in Romanian words by below_thousand,
 * number_words and counted. These call one another: counted adds the noun and the "de" particle,
 * while number_words handles the million and thousand groups.
 */
#include "domain/receipts.h"

#include <algorithm>
#include <map>

namespace dv::domain::receipts {

namespace {

// Romanian counting words. Counts of feminine and neuter-plural nouns ("mii", "milioane") take the
// feminine forms "una", "două", "douăsprezece"; counts of lei and bani the masculine ones.
const char* const kUnitsMasculine[] = {"", "unu", "doi", "trei", "patru", "cinci", "șase", "șapte", "opt", "nouă"};
const char* const kUnitsFeminine[] = {"", "una", "două", "trei", "patru", "cinci", "șase", "șapte", "opt", "nouă"};
const char* const kTeens[] = {"zece",        "unsprezece",   "doisprezece",  "treisprezece", "paisprezece",
                              "cincisprezece", "șaisprezece", "șaptesprezece", "optsprezece", "nouăsprezece"};
const char* const kTens[] = {"", "", "douăzeci", "treizeci", "patruzeci", "cincizeci", "șaizeci", "șaptezeci",
                             "optzeci", "nouăzeci"};

void append(std::string& out, const std::string& word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

// 0 < n < 1000.
std::string below_thousand(int n, bool feminine) {
  std::string out;
  const int hundreds = n / 100;
  const int rest = n % 100;
  if (hundreds == 1) append(out, "o sută");
  else if (hundreds == 2) append(out, "două sute");
  else if (hundreds > 2) append(out, std::string(kUnitsMasculine[hundreds]) + " sute");
  if (rest >= 10 && rest < 20) {
    std::string teen = kTeens[rest - 10];
    if (feminine && rest == 12) teen = "douăsprezece";
    append(out, teen);
  } else if (rest >= 20) {
    std::string tens = kTens[rest / 10];
    // Units after tens are joined with "și": 21 gives "douăzeci și unu", or "douăzeci și una" when
    // feminine.
    if (rest % 10) tens += std::string(" și ") + (feminine ? kUnitsFeminine : kUnitsMasculine)[rest % 10];
    append(out, tens);
  } else if (rest > 0) {
    append(out, (feminine ? kUnitsFeminine : kUnitsMasculine)[rest]);
  }
  return out;
}

// "de" goes between a count and its noun when the count's last two digits are 00 or 20–99.
bool needs_de(std::int64_t n) { return n >= 20 && (n % 100 == 0 || n % 100 >= 20); }

// A count followed by its noun: `one` for exactly one ("un leu", "o mie"), else the count's words,
// "de" when due, and the plural.
std::string counted(std::int64_t n, bool feminine, const std::string& one, const std::string& plural);

// Millions and thousands are counted as feminine nouns whatever `feminine` says; it governs only
// the last group, so 2021 masculine gives "două mii douăzeci și unu".
std::string number_words(std::int64_t n, bool feminine) {
  std::string out;
  const std::int64_t millions = n / 1000000;
  const std::int64_t thousands = (n / 1000) % 1000;
  const int rest = static_cast<int>(n % 1000);
  if (millions > 0) append(out, counted(millions, true, "un milion", "milioane"));
  if (thousands > 0) append(out, counted(thousands, true, "o mie", "mii"));
  if (rest > 0) append(out, below_thousand(rest, feminine));
  return out;
}

std::string counted(std::int64_t n, bool feminine, const std::string& one, const std::string& plural) {
  // Only exactly one takes the singular phrase; 101 gives "o sută unu lei".
  if (n == 1) return one;
  // Counts of a thousand millions and more (never reached by an amount of money here) are written out
  // in full before the noun.
  std::string words = n < 1000 ? below_thousand(static_cast<int>(n), feminine) : number_words(n, feminine);
  // Worked examples: 20 gives "douăzeci de lei", 100 "o sută de lei", 105 "o sută cinci lei", and
  // 1000 "o mie de lei".
  return words + (needs_de(n) ? " de " : " ") + plural;
}

}  // namespace

std::vector<Amount> allocate(const std::vector<Amount>& owed, Bani total) {
  std::vector<Amount> out;
  // A zero or negative total allocates nothing.
  if (total <= 0) return out;
  // Base categories are paid first in their fixed order, then other owed categories in order of
  // first appearance; owed entries of one category are summed before paying.
  std::vector<std::string> order = base_categories();
  for (const auto& o : owed)
    if (std::find(order.begin(), order.end(), o.category) == order.end()) order.push_back(o.category);
  Bani remainder = total;
  for (const auto& category : order) {
    if (remainder <= 0) break;
    Bani debt = 0;
    for (const auto& o : owed)
      if (o.category == category) debt += o.bani;
    if (debt <= 0) continue;
    const Bani part = std::min(remainder, debt);
    out.push_back({category, part});
    remainder -= part;
  }
  // Money left after every debt is paid goes to "intretinere", added to its part or put first if
  // it got none; with only 100 owed on "intretinere" and 150 paid, its part is 150.
  if (remainder > 0) {
    auto it = std::find_if(out.begin(), out.end(), [](const Amount& a) { return a.category == "intretinere"; });
    if (it != out.end()) it->bani += remainder;
    else out.insert(out.begin(), {"intretinere", remainder});
  }
  return out;
}

bool is_fund(const std::string& category) { return category.rfind("fond_", 0) == 0; }

// Known means a base category, "alte", or "fond_" followed by a key in fund_keys, which is the
// text after the five-character prefix.
bool is_known(const std::string& category, const std::vector<std::string>& fund_keys) {
  const auto& base = base_categories();
  if (category == "alte" || std::find(base.begin(), base.end(), category) != base.end()) return true;
  if (!is_fund(category)) return false;
  const auto key = category.substr(5);
  return std::find(fund_keys.begin(), fund_keys.end(), key) != fund_keys.end();
}

// Sums only items in base categories; "alte" and fund items are left out.
Bani bill_part(const std::vector<Amount>& items) {
  const auto& base = base_categories();
  Bani sum = 0;
  for (const auto& i : items)
    if (std::find(base.begin(), base.end(), i.category) != base.end()) sum += i.bani;
  return sum;
}

Bani Planned::total() const {
  Bani sum = 0;
  for (const auto& i : items) sum += i.bani;
  return sum;
}

// Items of one category are merged by summing; the main receipt comes first only when it has
// items, followed by one per fund type in order of first appearance.
std::vector<Planned> plan(const std::vector<Amount>& items) {
  Planned main;
  std::vector<Planned> funds;
  auto add = [](std::vector<Amount>& list, const Amount& a) {
    for (auto& existing : list)
      if (existing.category == a.category) {
        existing.bani += a.bani;
        return;
      }
    list.push_back(a);
  };
  for (const auto& item : items) {
    if (!is_fund(item.category)) {
      add(main.items, item);
      continue;
    }
    auto it = std::find_if(funds.begin(), funds.end(), [&](const Planned& p) { return p.type == item.category; });
    if (it == funds.end()) funds.push_back({item.category, {item}});
    else add(it->items, item);
  }
  std::vector<Planned> out;
  if (!main.items.empty()) out.push_back(main);
  out.insert(out.end(), funds.begin(), funds.end());
  return out;
}

// Starts at `start` or 1, whichever is greater, and skips used numbers: start 0, used {1, 3},
// count 2 gives 2 and 4; a count of zero or less gives none.
std::vector<std::int64_t> next_numbers(std::int64_t start, const std::set<std::int64_t>& used, int count) {
  std::vector<std::int64_t> out;
  for (std::int64_t n = std::max<std::int64_t>(start, 1); static_cast<int>(out.size()) < count; ++n)
    if (!used.count(n)) out.push_back(n);
  return out;
}

std::int64_t numeric_value(const std::string& number) {
  // Empty input, anything but ASCII digits, or more than 15 digits gives −1; 15 digits always fit
  // in int64.
  if (number.empty() || number.size() > 15) return -1;
  std::int64_t n = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string amount_in_words(Bani bani) {
  // Lei and bani are counted separately and joined with "și": 10105 gives "o sută unu lei și cinci
  // bani", and 0 gives "zero lei".
  if (bani < 0) return "minus " + amount_in_words(-bani);
  const Bani lei = bani / 100;
  const Bani cents = bani % 100;
  std::string out;
  if (lei > 0) out = counted(lei, false, "un leu", "lei");
  if (cents > 0) {
    const auto part = counted(cents, false, "un ban", "bani");
    out = out.empty() ? part : out + " și " + part;
  }
  return out.empty() ? "zero lei" : out;
}

}  // namespace dv::domain::receipts
