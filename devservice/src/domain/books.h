// The association's books without HTTP or SQL: the cash book's and bank books' running balances, the
// cash ceiling, what a cash payment may pay of a provider invoice, and the names the books accept for
// document types and categories. Whole bani throughout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain::books {

using Bani = std::int64_t;

// The most cash the association may hold at the end of a day (50.000 lei). The cash book's summary
// reports a balance above it.
inline constexpr Bani kCashCeilingBani = 5'000'000;

// One operation of a book: income (credit) positive, expense (debit) negative.
struct Movement {
  std::string date;  // YYYY-MM-DD
  std::int64_t id = 0;
  Bani signed_bani = 0;
};

// Σ of the movements' signed amounts.
Bani net(const std::vector<Movement>& movements);

// The balance after each movement, for movements given oldest first, starting from `opening`.
std::vector<Bani> balances_after(Bani opening, const std::vector<Movement>& oldest_first);

// The balance after each movement, for movements given newest first, walking back from the balance
// after the newest one (`closing`). A list cut to its newest rows still shows each row's true balance.
std::vector<Bani> balances_back_from(Bani closing, const std::vector<Movement>& newest_first);

// Sorts movements oldest first: by date, then by id.
void sort_oldest_first(std::vector<Movement>& movements);

bool over_cash_ceiling(Bani balance);

// What a cash payment of `amount` may do to an invoice with `total` and `paid`: an empty text when it
// fits its remainder, else the Romanian reason.
std::string invoice_payment_problem(Bani amount, Bani total, Bani paid);

// The remainder of an invoice, never below zero.
Bani invoice_remainder(Bani total, Bani paid);

bool is_cash_document_type(const std::string& value);
// The categories offered when recording by hand (the service's own entries carry further ones).
bool is_cash_category(const std::string& value);
bool is_bank_category(const std::string& value);

}  // namespace dv::domain::books
