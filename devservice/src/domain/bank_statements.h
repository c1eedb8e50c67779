// Reading a bank statement file without HTTP or SQL: the format recognised from the content (MT940,
// CAMT.053 XML, CSV exports by their header row), the account's IBAN, the opening and closing
// balances, and each line with its dates, direction, amount, references, counterparty and details.
// PDF files and images are refused: reading them needs OCR, which this service does not have.
// Amounts in whole bani.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain::statements {

using Bani = std::int64_t;

struct Line {
  std::string value_date;    // YYYY-MM-DD
  std::string booking_date;  // YYYY-MM-DD, the value date when the file has none
  bool incoming = true;
  Bani amount_bani = 0;      // always positive
  std::string bank_reference;
  std::string counterparty_name;
  std::string counterparty_iban;
  std::string details;
  std::string counterparty_cif;  // "RO12345678" or "12345678"; empty when the file names none
};

struct Statement {
  std::string format;  // "mt940", "camt053", "csv:generic", "csv:bt" …
  std::string iban;    // without blanks, upper case; empty when the file names none
  std::optional<Bani> opening_bani;
  std::optional<Bani> closing_bani;
  std::vector<Line> lines;
};

struct ParseResult {
  std::optional<Statement> statement;
  std::string problem;  // the Romanian reason when there is no statement
};

ParseResult parse(const std::string& bytes);

// opening + in − out = closing, to the ban (whole bani leave no tolerance to apply).
bool balance_ok(const Statement& s);
Bani total_in(const Statement& s);
Bani total_out(const Statement& s);

// What makes a line the same payment in another file: the bank's reference when there is one, else
// its value date, direction, amount, counterparty IBAN and details.
std::string line_key(const Line& line);

// Lower-case hex SHA-256 of the bytes: the same file uploaded again is found by it.
std::string sha256_hex(const std::string& bytes);

}  // namespace dv::domain::statements
