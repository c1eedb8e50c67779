// The month's official payment-list documents, laid out from the stored bills: "Cheltuieli" (the list
// per staircase for the notice board, A4 landscape), "Centralizator" (the month summed by provider,
// apartment type and staircase, A4 portrait) and "Bază de calcul" (invoices and funds up to the total
// to collect, with room for signatures, A4 portrait). Every total is a sum of the bills' own figures in
// whole bani, so the documents print exactly what the bills hold. Pure: figures in, PDF bytes out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain::documents {

struct Line {
  std::string column;  // the expense column's name
  std::int64_t amount = 0;
  std::optional<double> quantity;
  std::string unit;
  std::string fund;  // "" for an expense, "repair" or "rolling" for a fund's own row
  std::string provider;
  std::string invoice;
  std::optional<std::int64_t> invoice_total;
  std::int64_t sort_order = 0;
};

struct Bill {
  std::string number;
  std::string building;
  std::string staircase;
  std::string type = "apartment";
  std::int64_t expenses = 0;
  std::int64_t repair = 0;
  std::int64_t rolling = 0;
  std::int64_t brought = 0;
  std::int64_t penalties = 0;
  std::int64_t total_due = 0;
  std::string issue_date;  // YYYY-MM-DD
  std::string due_date;
  std::vector<Line> lines;
};

struct Header {
  std::string name;
  std::string fiscal_code;
  std::string address;
  std::string iban;
  std::string bank;
  bool penalties = false;
  double penalty_rate_per_day = 0;  // percent
  std::int64_t penalty_after_days = 0;
};

struct Ask {
  Header header;
  int year = 0;
  int month = 0;
  bool draft = false;  // carries the "PENTRU VERIFICARE" watermark
  std::vector<Bill> bills;
};

std::string expenses_pdf(const Ask& ask);
std::string summary_pdf(const Ask& ask);
std::string calculation_pdf(const Ask& ask);

// "1.234,56": lei from bani, thousands grouped with dots, the sign in front.
std::string money_text(std::int64_t bani);
// "Martie 2026".
std::string period_text(int year, int month);
// Compares apartment numbers as people read them: "2" before "10", "3A" after "3".
bool apartment_before(const std::string& a, const std::string& b);

// A small square PNG emblem (a house on a coloured ground), the logo of an association that has none
// of its own yet.
std::string emblem_png(int size, std::uint32_t rgb);

}  // namespace dv::domain::documents
