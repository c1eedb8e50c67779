/*
 * Computes the books' balances and checks on plain movement lists in whole bani. balances_after
 * walks forward from an opening balance and needs the order that sort_oldest_first produces.
 * balances_back_from walks backward from a closing balance for lists read newest first. The
 * invoice check builds on invoice_remainder, and the name checks match exact strings against fixed
 * lists.
 */
#include "domain/books.h"

#include <algorithm>
#include <array>

#include "domain/distribution.h"

namespace dv::domain::books {

namespace {

template <size_t N>
bool one_of(const std::array<const char*, N>& values, const std::string& value) {
  // The match is exact and case-sensitive, with no trimming.
  return std::any_of(values.begin(), values.end(), [&](const char* v) { return value == v; });
}

}  // namespace

Bani net(const std::vector<Movement>& movements) {
  Bani sum = 0;
  for (const auto& m : movements) sum += m.signed_bani;
  return sum;
}

std::vector<Bani> balances_after(Bani opening, const std::vector<Movement>& oldest_first) {
  std::vector<Bani> out;
  out.reserve(oldest_first.size());
  Bani running = opening;
  for (const auto& m : oldest_first) {
    running += m.signed_bani;
    out.push_back(running);
  }
  return out;
}

std::vector<Bani> balances_back_from(Bani closing, const std::vector<Movement>& newest_first) {
  std::vector<Bani> out;
  out.reserve(newest_first.size());
  Bani running = closing;
  for (const auto& m : newest_first) {
    // Each balance is pushed before its own movement is undone. Example: closing 1000 with
    // movements +200 then −50 (newest first) gives [1000, 800].
    out.push_back(running);
    running -= m.signed_bani;
  }
  return out;
}

void sort_oldest_first(std::vector<Movement>& movements) {
  std::stable_sort(movements.begin(), movements.end(), [](const Movement& a, const Movement& b) {
    // "YYYY-MM-DD" text sorts chronologically as a string, and the id orders movements of the same
    // day.
    return a.date != b.date ? a.date < b.date : a.id < b.id;
  });
}

// Strictly above: a balance of exactly 50.000 lei is not over the ceiling.
bool over_cash_ceiling(Bani balance) { return balance > kCashCeilingBani; }

Bani invoice_remainder(Bani total, Bani paid) { return std::max<Bani>(0, total - paid); }

// A full payment is reported before the amount is checked, so an invoice paid beyond its total
// gets that message; an amount equal to the rest is accepted.
std::string invoice_payment_problem(Bani amount, Bani total, Bani paid) {
  const Bani rest = invoice_remainder(total, paid);
  if (rest == 0) return "Factura este deja plătită integral.";
  if (amount > rest) return "Suma depășește restul de plată al facturii (" + domain::lei_text(rest) + " lei).";
  return {};
}

bool is_cash_document_type(const std::string& value) {
  static const std::array<const char*, 10> kTypes = {
      "chitanta",     "bon_fiscal",     "factura",    "dispozitie_plata", "dispozitie_de_plata",
      "dispozitie_de_incasare", "ordin_plata", "ordin_de_plata", "extras_cont", "alt_document"};
  return one_of(kTypes, value);
}

bool is_cash_category(const std::string& value) {
  static const std::array<const char*, 10> kCategories = {
      "intretinere", "restante",  "penalizari",    "fond_rulment", "fond_reparatii",
      "utilitati",   "reparatii", "administrativ", "salariu",      "alte_cheltuieli"};
  return one_of(kCategories, value);
}

bool is_bank_category(const std::string& value) {
  static const std::array<const char*, 7> kCategories = {"intretinere",  "reparatii",      "utilitati", "administrativ",
                                                         "fond_rulment", "fond_reparatii", "altele"};
  return one_of(kCategories, value);
}

}  // namespace dv::domain::books
