// The month's bills as money: which column is a fund, how the spreads of a month become one bill per
// apartment, how a payment settles the kinds of a bill, what an unpaid bill carries into the next one,
// and the late-payment penalty of one period. Whole bani throughout. No HTTP, no SQL.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/distribution.h"

namespace dv::domain::bills {

enum class Fund { none, repair, rolling };

// The fund a column feeds, read from its name alone: "fond repar…"/"fond de repar…" is the repair
// fund (even when the name also names the rolling fund), "fond rul…"/"fond de rul…" the rolling fund,
// anything else an expense.
Fund fund_of(const std::string& column_name);

// The kinds of debt a payment settles, in the order it settles them: the month's maintenance, arrears
// carried from earlier lists, penalties, the rolling fund, the repair fund.
struct Kinds {
  Bani maintenance = 0;
  Bani arrears = 0;
  Bani penalties = 0;
  Bani rolling = 0;
  Bani repair = 0;
  Bani total() const { return maintenance + arrears + penalties + rolling + repair; }
  bool operator==(const Kinds&) const = default;
};

// Settles up to `amount` of what `due` still owes after `paid`, kind by kind in order. Returns what this
// settlement puts on each kind; `amount` minus its total is what is left for the next bill or credit.
Kinds settle(const Kinds& due, const Kinds& paid, Bani amount);

// What an unpaid bill carries into the next one, by kind.
struct Brought {
  Bani maintenance_arrears = 0;  // unpaid maintenance and maintenance arrears
  Bani funds = 0;                // unpaid fund contributions
  Bani penalties = 0;            // unpaid penalties
  Bani total() const { return maintenance_arrears + funds + penalties; }
};

// A bill's amounts: its own charges, what it carries and what it bills of penalties.
struct BillMoney {
  Bani expenses = 0;
  Bani repair = 0;
  Bani rolling = 0;
  Brought brought;
  Bani penalties = 0;
  Bani total_due() const { return expenses + repair + rolling + brought.total() + penalties; }
  // The kinds a payment settles. Carried funds are arrears; carried penalties stay penalties.
  Kinds due() const;
};

// The rest of a bill by kind (due minus paid, never negative), as the next bill carries it.
Brought carried(const BillMoney& bill, const Kinds& paid);

// One line of a spread, as a bill reads it: the column it belongs to and one apartment's part.
struct ColumnShare {
  std::int64_t column_id = 0;
  std::int64_t apartment_id = 0;
  Bani amount = 0;
  std::optional<double> quantity;  // the apartment's consumption, for metered spreads
  std::string method;
};

struct Column {
  std::int64_t id = 0;
  std::string name;
  std::int64_t display_order = 0;
  bool penalizable = true;
};

struct BillLine {
  std::int64_t column_id = 0;
  std::string name;
  std::int64_t sort_order = 0;
  Bani amount = 0;
  Fund fund = Fund::none;
  bool penalizable = true;
  std::string method;              // the method of the spreads, or "mixed" when they differ
  std::optional<double> quantity;  // summed over metered spreads, when every spread of the line had one
};

struct ApartmentCharges {
  std::vector<BillLine> lines;  // one per column, by display order then name
  Bani expenses = 0;
  Bani repair = 0;
  Bani rolling = 0;
  Bani penalizable = 0;  // expenses on penalizable columns
};

// The month's spreads gathered per apartment: one line per column (a column's shares from several
// invoices or lines add up), the funds by the column's name. Zero lines are kept only when the spread
// gave the apartment a share of zero on purpose (they show the column on the bill); columns unknown
// to `columns` are skipped.
std::map<std::int64_t, ApartmentCharges> gather(const std::vector<ColumnShare>& shares,
                                                const std::vector<Column>& columns);

// The association's penalty rule: the daily rate and the cap in ten-thousandths of a percent
// (0,2 % a day = 2000; 100 % = 1000000), the grace days after the due date.
struct PenaltyRule {
  bool enabled = true;
  std::int64_t rate_e4 = 2000;
  std::int64_t grace_days = 30;
  std::int64_t cap_e4 = 1000000;
};

// round2(base × rate ÷ 100 × days), capped at round2(base × cap ÷ 100); 0 for no base or no days.
Bani penalty_amount(Bani base, std::int64_t days, const PenaltyRule& rule);

// Whole days from `from` to `to` (both "YYYY-MM-DD"); negative when `to` is earlier.
std::int64_t days_between(const std::string& from, const std::string& to);
// The date `days` after a date.
std::string add_days(const std::string& date, std::int64_t days);

// One original bill period of an apartment: its own charges by kind (never what it carried) and when
// it fell due.
struct PeriodCharge {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::string due_date;
  Bani penalizable = 0;      // maintenance on penalizable columns
  Bani other = 0;            // maintenance on the other columns
  Bani penalties = 0;        // penalties billed on it
  Bani rolling = 0;
  Bani repair = 0;
};

struct PeriodPenalty {
  std::int64_t year = 0;
  std::int64_t month = 0;
  Bani base = 0;              // unpaid penalizable maintenance
  std::int64_t days_overdue = 0;
  Bani amount = 0;
};

// The penalties of an apartment on `today`: everything paid settles the periods oldest first, each
// period's kinds in the payment order (penalizable maintenance before the rest of the maintenance);
// what stays unpaid of the penalizable maintenance bears penalties from the day after due date + grace.
// Penalties never bear penalties. Periods without a base or not yet overdue give no row.
std::vector<PeriodPenalty> penalties_on(std::vector<PeriodCharge> periods, Bani paid, const PenaltyRule& rule,
                                        const std::string& today);

}  // namespace dv::domain::bills
