// Receipts without HTTP or SQL: how a typed total spreads over the kinds of debt, which receipts a
// collection produces, the next free numbers of a series, and the amount written in Romanian words.
// Whole bani throughout.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace dv::domain::receipts {

using Bani = std::int64_t;

// The kinds a collection settles, in the order a typed total fills them.
inline const std::vector<std::string>& base_categories() {
  static const std::vector<std::string> order = {"intretinere", "restante", "penalitati", "fond_rulment",
                                                 "fond_reparatii"};
  return order;
}

struct Amount {
  std::string category;
  Bani bani = 0;
  bool operator==(const Amount&) const = default;
};

// Fills the owed kinds in the fixed order (then any further owed category in its given order) with a
// typed total; what is left after every debt is paid goes on "intretinere", where the bills keep it as
// advance. A total of zero or less allocates nothing.
std::vector<Amount> allocate(const std::vector<Amount>& owed, Bani total);

// A fund category ("fond_rulment", "fond_custom_1") is issued on a receipt of its own.
bool is_fund(const std::string& category);
// The base kinds, "alte", and "fond_" followed by one of the association's fund keys.
bool is_known(const std::string& category, const std::vector<std::string>& fund_keys);
// The part of a receipt that pays the unit's bills: the base kinds.
Bani bill_part(const std::vector<Amount>& items);

struct Planned {
  std::string type;  // empty for the main receipt, else the fund category it carries
  std::vector<Amount> items;
  Bani total() const;
};

// The main receipt with every non-fund item (absent when there is none), then one receipt per fund
// item, in the items' order. Items of the same category are merged.
std::vector<Planned> plan(const std::vector<Amount>& items);

// `count` numbers from `start` upwards, skipping those in `used`.
std::vector<std::int64_t> next_numbers(std::int64_t start, const std::set<std::int64_t>& used, int count);
// The number a receipt text holds when it is made of digits only (leading zeros allowed), else -1.
std::int64_t numeric_value(const std::string& number);

// "o sută douăzeci de lei și cincizeci de bani".
std::string amount_in_words(Bani bani);

}  // namespace dv::domain::receipts
