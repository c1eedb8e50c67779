// Matching bank statement lines without HTTP or SQL: an incoming amount scored against the
// association's units (the unit named in the details, the payer's name, an IBAN that paid for the unit
// before, the amount against the unit's debt), an outgoing amount against the open provider invoices
// (the provider's IBAN, fiscal code or name, the invoice number, the amount against its remainder),
// each score explained by reasons with points; and the checks of an allocation typed by hand.
// Amounts in whole bani.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dv::domain::reconciliation {

using Bani = std::int64_t;

// The largest rest of an outgoing payment over the invoices it pays that is booked as a bank fee.
inline constexpr Bani kFeeLimitBani = 200;

struct Reason {
  std::string code;
  std::string text;
  int points = 0;
};

struct Allocation {
  std::string target_type;  // "apartment" or "provider_invoice"
  std::int64_t target_id = 0;
  Bani amount = 0;
  std::string label;
};

struct Candidate {
  std::string type;  // "apartment" or "provider_invoice"
  std::string label;
  int score = 0;
  std::string confidence;
  bool amount_exact = false;
  bool partial = false;
  std::vector<Allocation> allocations;
  std::vector<Reason> reasons;
};

struct Unit {
  std::int64_t id = 0;
  std::string number;
  std::string staircase;
  std::string building;
  std::vector<std::string> names;  // residents' full names
  std::vector<std::string> ibans;  // counterparty IBANs whose payments were posted to the unit
  Bani debt = 0;
};

struct Invoice {
  std::int64_t id = 0;
  std::string number;
  std::string provider;
  std::string provider_iban;
  std::string provider_cif;
  Bani remaining = 0;
};

struct LineFacts {
  bool incoming = true;
  Bani amount = 0;
  std::string details;
  std::string counterparty_name;
  std::string counterparty_iban;
  std::string counterparty_cif;
};

struct Outcome {
  std::string state;  // matched, review, unmatched
  int score = 0;
  std::string confidence;
  std::vector<Candidate> candidates;  // best first, at most three
  std::vector<Reason> reasons;        // the line's own reasons (why nothing fits, ambiguity)
};

// "high" from 80, "medium" from 50, "low" above 0, else "".
std::string confidence_of(int score);

// A line is `matched` only when its best candidate pays an exact amount, scores high and no other
// candidate comes close; with any candidate it is `review`, else `unmatched`.
Outcome match_incoming(const LineFacts& line, const std::vector<Unit>& units);
Outcome match_outgoing(const LineFacts& line, const std::vector<Invoice>& invoices);

// One allocation typed by hand, with what its target may still take (the invoice's remainder; for a
// unit its debt, which an incoming payment may exceed as advance).
struct Ask {
  std::string target_type;
  std::int64_t target_id = 0;
  Bani amount = 0;
  Bani remaining = 0;
  std::string label;
};

struct Checked {
  std::string problem;  // the first failing check, in Romanian; empty when the allocation holds
  Bani fee = 0;         // an outgoing payment's rest booked as bank fee
};

// The checks in order: a target, a positive amount on each row, each target once, the right kind of
// target for the direction; incoming: the amounts add up to the line; outgoing: no invoice above its
// remainder, nothing above the amount paid, a rest of at most 2 lei (booked as a fee).
Checked check_allocations(bool incoming, Bani line_amount, const std::vector<Ask>& asks);

}  // namespace dv::domain::reconciliation
