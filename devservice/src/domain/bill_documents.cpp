/*
 * Turns a month's bills into the association's printed documents: a landscape payment list with
 * one column per expense, a summary by provider, apartment type and staircase, and a calculation
 * basis listing each invoice and how much of it was spread. It also holds the shared money, month
 * and apartment-order formatting and a small PNG emblem. Each document orders the bills with
 * `ordered`, takes each bill's expense rows through `expense_lines`, and puts the part of
 * `expenses` those rows do not cover under `kOther`, so column sums equal the bills' own totals.
 * Drawing goes through `PdfPages`. Every `Table` and `Figures` call returns the next vertical
 * position, which the caller keeps and checks against the page foot before it draws. `finish` adds
 * the draft watermark just before `render`.
 */
#include "domain/bill_documents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "domain/simple_pdf.h"

namespace dv::domain::documents {

namespace {

// Page margin in the coordinate units `PdfPages` uses, applied on every side; a fresh page's
// content starts at `kMargin + 10`.
constexpr double kMargin = 28;
// Romanian month names; `period_text` indexes this array with `month - 1`.
constexpr const char* kMonths[12] = {"Ianuarie", "Februarie", "Martie",     "Aprilie", "Mai",      "Iunie",
                                     "Iulie",    "August",    "Septembrie", "Octombrie", "Noiembrie", "Decembrie"};

// Rearranges an ISO date by character position into day.month.year, without checking the
// separators. A string shorter than ten characters is returned unchanged, so an empty due date
// prints as empty.
std::string date_text(const std::string& iso) {
  if (iso.size() < 10) return iso;
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

// `printf` rounding to `decimals` places, then the decimal point becomes a comma. For example,
// 1.23456 with 4 decimals gives "1,2346". Unlike `money_text`, thousands are not grouped.
std::string decimal_text(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  auto dot = s.find('.');
  if (dot != std::string::npos) s[dot] = ',';
  return s;
}

// Building alone, "Scara X" when only the staircase is known, "B, scara X" when both are known, or
// the all-apartments label when neither is. The text itself is the grouping key in `expenses_pdf`
// and `summary_pdf`, so bills with equal labels land in one group.
std::string group_label(const Bill& b) {
  std::string out;
  if (!b.building.empty()) out = b.building;
  if (!b.staircase.empty()) out += (out.empty() ? "Scara " : ", scara ") + b.staircase;
  return out.empty() ? "Toate apartamentele" : out;
}

// Known type codes map to Romanian plural labels. Any other code is shown as written, and an empty
// code shows as "Nespecificat".
std::string type_label(const std::string& type) {
  if (type == "apartment") return "Apartamente";
  if (type == "commercial") return "Spații comerciale";
  if (type == "office") return "Birouri";
  if (type == "parking") return "Parcări";
  if (type == "storage") return "Boxe";
  return type.empty() ? "Nespecificat" : type;
}

// Bills in the order of the notice board: building, staircase, then apartment number.
std::vector<const Bill*> ordered(const std::vector<Bill>& bills) {
  // The result points into `bills`, so it is valid only while that vector lives unchanged. The
  // stable sort keeps input order for bills whose building, staircase and number compare equal;
  // building and staircase compare as plain strings.
  std::vector<const Bill*> out;
  for (const auto& b : bills) out.push_back(&b);
  std::stable_sort(out.begin(), out.end(), [](const Bill* a, const Bill* b) {
    if (a->building != b->building) return a->building < b->building;
    if (a->staircase != b->staircase) return a->staircase < b->staircase;
    return apartment_before(a->number, b->number);
  });
  return out;
}

std::vector<const Line*> expense_lines(const Bill& b) {
  // Only lines with an empty `fund` count as expenses; lines carrying a fund are left out here.
  std::vector<const Line*> out;
  for (const auto& l : b.lines)
    if (l.fund.empty()) out.push_back(&l);
  // The stable sort keeps the bill's own order among lines with equal `sort_order`.
  std::stable_sort(out.begin(), out.end(), [](const Line* x, const Line* y) { return x->sort_order < y->sort_order; });
  return out;
}

// The part of a bill's expenses its expense rows do not explain (rows written before a column was
// named, or rounding the generator kept aside); shown as its own figure so totals stay the bills'.
std::int64_t unexplained(const Bill& b) {
  // The result can be negative when the rows add up to more than `expenses`. For example, expenses
  // of 10000 bani with rows of 9950 leave 50 bani for `kOther`.
  std::int64_t rows = 0;
  for (const auto* l : expense_lines(b)) rows += l->amount;
  return b.expenses - rows;
}

// Column name that receives each bill's unexplained remainder. A real expense column with this
// same name merges into it.
constexpr const char* kOther = "Alte cheltuieli";

// Running totals over a set of bills; `count` is the number of bills added. It is used per
// apartment type, per group and for the whole association.
struct Sums {
  std::int64_t expenses = 0, repair = 0, rolling = 0, brought = 0, penalties = 0, total = 0;
  int count = 0;
  void add(const Bill& b) {
    expenses += b.expenses;
    repair += b.repair;
    rolling += b.rolling;
    brought += b.brought;
    penalties += b.penalties;
    total += b.total_due;
    ++count;
  }
};

// Words of `text` laid into lines no wider than `width` at the given size; a word longer than the
// width keeps a line of its own.
std::vector<std::string> wrap(const std::string& text, double width, double size, bool bold) {
  // Consecutive spaces produce empty words, which are skipped, so the output never contains
  // doubled blanks.
  std::vector<std::string> lines;
  std::string current;
  size_t i = 0;
  // The loop runs while `i <= size` so the last word, which ends at the string's end rather than
  // at a space, is still taken. After it, `i` becomes `size + 1` and the loop stops.
  while (i <= text.size()) {
    auto space = text.find(' ', i);
    if (space == std::string::npos) space = text.size();
    auto word = text.substr(i, space - i);
    i = space + 1;
    if (word.empty()) continue;
    auto candidate = current.empty() ? word : current + " " + word;
    // The first word of a line is always accepted, however wide it is. With a `width` of 0, as
    // `expenses_pdf` passes, every word therefore ends up on its own line.
    if (!current.empty() && PdfPages::text_width(candidate, size, bold) > width) {
      lines.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// The heading every document starts with: the association on the left, the document and the month
// on the right. Returns the height used.
double heading(PdfPages& pdf, const Header& h, const std::string& title, int year, int month, bool draft) {
  // Vertical positions grow downward the page. Each `y +=` steps past the line just drawn, and the
  // return value is where the caller's content begins.
  double y = kMargin + 10;
  pdf.text(kMargin, y, h.name, 11, true);
  const double right = pdf.width() - kMargin;
  pdf.text(right, y, title, 12, true, PdfAlign::Right);
  y += 12;
  // A missing fiscal code or IBAN is printed as "(nu e completat)" rather than left blank.
  std::string identity = "CIF: " + (h.fiscal_code.empty() ? std::string("(nu e completat)") : h.fiscal_code);
  if (!h.address.empty()) identity += " · " + h.address;
  pdf.text(kMargin, y, identity, 8);
  pdf.text(right, y, "Luna " + period_text(year, month), 10, false, PdfAlign::Right);
  y += 10;
  std::string account = "IBAN: " + (h.iban.empty() ? std::string("(nu e completat)") : h.iban);
  if (!h.bank.empty()) account += " · " + h.bank;
  pdf.text(kMargin, y, account, 8);
  // The draft notice goes on the account line's right side, in the grey given by the last
  // argument.
  if (draft) pdf.text(right, y, "Variantă de verificat", 8, true, PdfAlign::Right, 0.35);
  y += 6;
  pdf.rule(kMargin, y, right, y, 0.8);
  return y + 6;
}

struct Column {
  // Header lines are filled in by the caller, for the payment list by `wrap` after the column
  // widths are settled.
  std::vector<std::string> head;  // header lines
  double width = 0;
  PdfAlign align = PdfAlign::Right;
};

// A simple ruled table drawn row by row; a row that would pass the page's foot starts a new page that
// repeats the header (and whatever `on_new_page` draws above it).
class Table {
 public:
  // The table keeps a reference to `pdf`, so the `PdfPages` must outlive it. `x` is the table's
  // left edge, and `size` is the font size for both header and rows.
  Table(PdfPages& pdf, std::vector<Column> columns, double size, double x)
      : m_pdf(pdf), m_columns(std::move(columns)), m_size(size), m_x(x) {}

  // A plain row is 1.65 times the font size; a row with grey second lines is 1.6 times that.
  double row_height() const { return m_size * 1.65; }

  double header(double y) {
    // The header is as tall as the column with the most header lines. For example, at size 8 with
    // two lines it is 2 × 8 × 1.2 + 4 = 23.2.
    size_t lines = 1;
    for (const auto& c : m_columns) lines = std::max(lines, c.head.size());
    const double h = lines * m_size * 1.2 + 4;
    m_pdf.band(m_x, y, total_width(), h, 0.9);
    double x = m_x;
    for (const auto& c : m_columns) {
      for (size_t i = 0; i < c.head.size(); ++i)
        place(x, y + 2 + (i + 1) * m_size * 1.2 - m_size * 0.25, c, c.head[i], true);
      x += c.width;
    }
    m_pdf.rule(m_x, y + h, m_x + total_width(), y + h, 0.6);
    return y + h;
  }

  // Draws one row (extra second lines in `below`, smaller and grey); returns the next row's top.
  double row(double y, const std::vector<std::string>& cells, bool bold = false,
             const std::vector<std::string>& below = {}, double shade = 1) {
    // This height must match the one `expenses_pdf` checks against the page foot before calling
    // `row`.
    const double h = row_height() * (below.empty() ? 1 : 1.6);
    // A `shade` of 1 draws no band; the bold total rows pass 0.94, 0.9 or 0.88.
    if (shade < 1) m_pdf.band(m_x, y, total_width(), h, shade);
    double x = m_x;
    // Cells beyond the column count are ignored, and missing cells leave their columns blank.
    for (size_t i = 0; i < m_columns.size() && i < cells.size(); ++i) {
      place(x, y + m_size * 1.2, m_columns[i], cells[i], bold);
      if (i < below.size() && !below[i].empty()) {
        Column small = m_columns[i];
        // `place` draws at `m_size`, so the size is lowered to 0.8 of itself for the second line
        // and restored straight after.
        auto keep = m_size;
        m_size = keep * 0.8;
        place(x, y + keep * 1.2 + m_size * 1.25, small, below[i], false, 0.4);
        m_size = keep;
      }
      x += m_columns[i].width;
    }
    m_pdf.rule(m_x, y + h, m_x + total_width(), y + h, 0.25, 0.6);
    return y + h;
  }

  // Sum of the column widths; both band and rule span exactly this width from `m_x`.
  double total_width() const {
    double w = 0;
    for (const auto& c : m_columns) w += c.width;
    return w;
  }

 private:
  // Right-aligned text ends 3 units inside the column's right edge, and left-aligned text starts 3
  // units inside its left edge. The 6 added to each width in `expenses_pdf` covers these two pads.
  void place(double x, double baseline, const Column& c, const std::string& text, bool bold, double gray = 0) {
    if (c.align == PdfAlign::Right) m_pdf.text(x + c.width - 3, baseline, text, m_size, bold, PdfAlign::Right, gray);
    else if (c.align == PdfAlign::Center) m_pdf.text(x + c.width / 2, baseline, text, m_size, bold, PdfAlign::Center, gray);
    else m_pdf.text(x + 3, baseline, text, m_size, bold, PdfAlign::Left, gray);
  }

  PdfPages& m_pdf;
  std::vector<Column> m_columns;
  double m_size;
  double m_x;
};

std::string title_of(const std::string& name, const Ask& ask) {
  // The title passed to `render`; drafts carry the "(de verificat)" suffix.
  return name + " — " + period_text(ask.year, ask.month) + (ask.draft ? " (de verificat)" : "");
}

void finish(PdfPages& pdf, const Ask& ask) {
  // Only drafts get a watermark. Each document calls this after its last page and before `render`.
  if (ask.draft) pdf.set_watermark("PENTRU VERIFICARE");
}

// A two-column figure table ("label ... amount") used by the summary and the calculation basis.
struct Figures {
  // `y` is the shared cursor: callers assign each `Table` call's result back to it, so `need` sees
  // the real position.
  PdfPages& pdf;
  double y;
  double size = 9;
  double bottom() const { return pdf.height() - kMargin - 20; }
  void need(double h) {
    // The foot lies 20 units above the bottom margin. A new page starts its content at `kMargin +
    // 10`, with no heading repeated.
    if (y + h > bottom()) {
      pdf.new_page();
      y = kMargin + 10;
    }
  }
  void section(const std::string& title) {
    // Reserving 40 keeps a section title from being left alone at the foot of a page.
    need(40);
    y += 8;
    pdf.text(kMargin, y + 10, title, 10.5, true);
    y += 16;
  }
};

}  // namespace

std::string money_text(std::int64_t bani) {
  // The sign is handled apart and the magnitude is divided as unsigned. Dots group thousands and a
  // comma precedes the bani. For example, -123456789 gives "-1.234.567,89".
  const bool negative = bani < 0;
  auto magnitude = static_cast<unsigned long long>(negative ? -bani : bani);
  auto whole = std::to_string(magnitude / 100);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A dot goes before each position that leaves a multiple of three digits to its right. In
    // "1234567" this happens before the 2 and before the 5.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  char cents[4];
  // `magnitude % 100` is below 100, so `%02llu` always writes exactly two digits, which fits the
  // four-byte buffer with its terminator.
  std::snprintf(cents, sizeof cents, "%02llu", magnitude % 100);
  return (negative ? "-" : "") + grouped + "," + cents;
}

std::string period_text(int year, int month) {
  // A month outside 1 to 12 falls back to the year alone rather than indexing past `kMonths`.
  if (month < 1 || month > 12) return std::to_string(year);
  return std::string(kMonths[month - 1]) + " " + std::to_string(year);
}

bool apartment_before(const std::string& a, const std::string& b) {
  // Reads the leading digits, at most 15 of them so the value stays within `long long`. A name
  // with no leading digit gets -1 and so sorts before every numbered one.
  auto lead = [](const std::string& s, size_t& digits) {
    digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    return digits == 0 ? -1LL : std::stoll(s.substr(0, std::min<size_t>(digits, 15)));
  };
  size_t da = 0, db = 0;
  const auto na = lead(a, da), nb = lead(b, db);
  // Numbers compare as numbers, so "9" comes before "10". Equal numbers then compare the remaining
  // text, so "12A" comes before "12B".
  if (na != nb) return na < nb;
  return a.substr(da) < b.substr(db);
}

std::string expenses_pdf(const Ask& ask) {
  // Landscape page: 842 wide by 595 tall.
  PdfPages pdf(842, 595);
  const auto bills = ordered(ask.bills);

  // The expense columns in the order the bills' rows give them; metered columns carry their unit and
  // the month's tariff (amount over quantity, over all apartments).
  std::vector<std::string> names;
  // `emplace` keeps the first unit seen for a column; the amount and quantity sums run over every
  // bill.
  std::map<std::string, std::string> units;
  std::map<std::string, std::pair<std::int64_t, double>> metered;  // column → amount, quantity
  bool other = false;
  for (const auto* b : bills) {
    for (const auto* l : expense_lines(*b)) {
      if (std::find(names.begin(), names.end(), l->column) == names.end()) names.push_back(l->column);
      // Only lines with a non-zero quantity and a unit make a column metered.
      if (l->quantity && *l->quantity != 0 && !l->unit.empty()) {
        units.emplace(l->column, l->unit);
        metered[l->column].first += l->amount;
        metered[l->column].second += *l->quantity;
      }
    }
    if (unexplained(*b) != 0) other = true;
  }
  // The remainder column is added once, last, and only when some bill has a non-zero remainder.
  if (other && std::find(names.begin(), names.end(), kOther) == names.end()) names.push_back(kOther);

  // `heads` and every `Row::cells` share one index: apartment number, then the expense columns in
  // `names` order, then the six bill totals.
  std::vector<std::string> heads = {"Ap."};
  for (const auto& n : names) {
    std::string head = n;
    if (auto u = units.find(n); u != units.end()) {
      const auto& [amount, quantity] = metered[n];
      // Tariff is total amount over total quantity. For example, 150000 bani over a quantity of 60
      // gives 1500 / 60 = "25,0000" lei per unit.
      head += " (" + u->second + "; " + decimal_text(static_cast<double>(amount) / 100.0 / quantity, 4) + " lei/" +
              u->second + ")";
    }
    heads.push_back(head);
  }
  for (const char* h : {"Total cheltuieli", "Fond reparații", "Fond rulment", "Restanțe", "Penalizări", "Total de plată"})
    heads.push_back(h);

  // One row of cells per bill (amount, and the quantity under metered columns).
  struct Row {
    std::vector<std::string> cells, below;
  };
  auto row_of = [&](const Bill& b) {
    Row r;
    r.cells.push_back(b.number);
    r.below.push_back("");
    std::map<std::string, std::pair<std::int64_t, double>> by;
    // `seen` separates "no line" from a zero amount, so a column a bill does not use stays blank
    // instead of showing "0,00".
    std::map<std::string, bool> seen;
    for (const auto* l : expense_lines(b)) {
      by[l->column].first += l->amount;
      // Quantities add up even for lines without a unit, but are shown only under columns found in
      // `units`.
      if (l->quantity) by[l->column].second += *l->quantity;
      seen[l->column] = true;
    }
    if (auto rest = unexplained(b); rest != 0) {
      by[kOther].first += rest;
      seen[kOther] = true;
    }
    for (const auto& n : names) {
      r.cells.push_back(seen[n] ? money_text(by[n].first) : "");
      r.below.push_back(units.count(n) && seen[n] ? decimal_text(by[n].second, 3) + " " + units[n] : "");
    }
    for (auto v : {b.expenses, b.repair, b.rolling, b.brought, b.penalties, b.total_due}) {
      r.cells.push_back(money_text(v));
      r.below.push_back("");
    }
    return r;
  };
  // Totals rows have no second lines. A column absent from every bill in the group prints "0,00",
  // and `by[kOther]` is filled even when `kOther` is not among `names`, where it is simply never
  // read.
  auto sum_row = [&](const std::string& label, const std::vector<const Bill*>& group) {
    Row r;
    r.cells.push_back(label);
    std::map<std::string, std::int64_t> by;
    Sums s;
    for (const auto* b : group) {
      for (const auto* l : expense_lines(*b)) by[l->column] += l->amount;
      by[kOther] += unexplained(*b);
      s.add(*b);
    }
    for (const auto& n : names) r.cells.push_back(money_text(by[n]));
    for (auto v : {s.expenses, s.repair, s.rolling, s.brought, s.penalties, s.total}) r.cells.push_back(money_text(v));
    return r;
  };

  std::vector<std::vector<const Bill*>> groups;
  for (const auto* b : bills) {
    // Labels depend only on building and staircase, the first two sort keys in `ordered`, so bills
    // with one label are adjacent and form one run.
    if (groups.empty() || group_label(*groups.back().front()) != group_label(*b)) groups.emplace_back();
    groups.back().push_back(b);
  }

  // The largest size (7.5 pt down to 4.5 pt) at which every column fits the page's width: a column is
  // as wide as its widest figure, its header wrapped at spaces within that width (at least 38 pt).
  std::vector<Row> rows;
  // The grand total row is measured too, as it usually holds the widest figures.
  for (const auto* b : bills) rows.push_back(row_of(*b));
  rows.push_back(sum_row("Total", bills));
  const double available = pdf.width() - 2 * kMargin;
  double size = 7.5;
  std::vector<Column> columns;
  // Sizes tried are 7.5, 7, 6.5 and so on down to 4.5, at most seven passes. At 4.5 the columns
  // are kept even if they still overflow.
  for (;; size -= 0.5) {
    columns.clear();
    double total = 0;
    for (size_t i = 0; i < heads.size(); ++i) {
      double w = 0;
      for (const auto& r : rows) w = std::max(w, PdfPages::text_width(r.cells[i], size, true));
      double min_head = 0;
      // With a width of 0, `wrap` returns one word per line, so `min_head` is the widest single
      // word: the narrowest the header can be wrapped to.
      for (const auto& word : wrap(heads[i], 0, size, true))
        min_head = std::max(min_head, PdfPages::text_width(word, size, true));
      // Minimum width is 14 for the apartment column and 38 scaled by `size / 7.5` for the others,
      // for example 30.4 at 6 pt. The `+ 6` covers the padding `place` leaves.
      w = std::max({w, min_head, i == 0 ? 14.0 : 38.0 * size / 7.5}) + 6;
      Column c;
      c.width = w;
      c.align = i == 0 ? PdfAlign::Center : PdfAlign::Right;
      columns.push_back(c);
      total += w;
    }
    if (total <= available || size <= 4.5) {
      // Spare width goes to the columns evenly, so the table spans the page.
      const double spare = std::max(0.0, available - total) / columns.size();
      // When the columns overflow at 4.5 pt, `spare` is 0 and the widths stay as measured.
      for (auto& c : columns) c.width += spare;
      break;
    }
  }
  // Headers wrap within the column width less the padding, so they line up with the figures below.
  for (size_t i = 0; i < heads.size(); ++i) columns[i].head = wrap(heads[i], columns[i].width - 6, size, true);

  std::string penalty_text;
  // The penalty terms are printed only when penalties are enabled and the daily rate is above
  // zero.
  if (ask.header.penalties && ask.header.penalty_rate_per_day > 0)
    penalty_text = " · Penalizări de întârziere: " + decimal_text(ask.header.penalty_rate_per_day, 2) +
                   "% pe zi, după " + std::to_string(ask.header.penalty_after_days) + " de zile de la scadență";
  // The dates come from the first bill in board order; with no bills they are empty, and
  // `date_text` returns them unchanged.
  const std::string due = bills.empty() ? std::string() : bills.front()->due_date;
  const std::string issued = bills.empty() ? std::string() : bills.front()->issue_date;

  for (size_t g = 0; g < groups.size(); ++g) {
    const auto& group = groups[g];
    Table table(pdf, columns, size, kMargin);
    // Opens a page with the heading, group label, dates and table header, and returns the first
    // row's top. It is used both for a group's first page and for each overflow page, so every
    // page repeats the header.
    auto top = [&] {
      pdf.new_page();
      double y = heading(pdf, ask.header, "LISTA DE PLATĂ — CHELTUIELI", ask.year, ask.month, ask.draft);
      pdf.text(kMargin, y + 9, group_label(*group.front()), 10, true);
      pdf.text(kMargin + 160, y + 9,
               "Data afișării: " + date_text(issued) + " · Termen de plată (scadența): " + date_text(due) + penalty_text,
               8);
      return table.header(y + 16);
    };
    double y = top();
    const double foot = pdf.height() - kMargin - 14;
    for (const auto* b : group) {
      auto r = row_of(*b);
      const bool any_below = std::any_of(r.below.begin(), r.below.end(), [](const std::string& s) { return !s.empty(); });
      // The check uses the full height of this row, second lines included, before drawing.
      if (y + table.row_height() * (any_below ? 1.6 : 1) > foot) y = top();
      y = table.row(y, r.cells, false, any_below ? r.below : std::vector<std::string>{});
    }
    // The staircase's total (and on the last page the association's) stay with the last rows when they fit.
    const double totals = table.row_height() * (g + 1 == groups.size() && groups.size() > 1 ? 2 : 1);
    // With one group, the group total is already the association total, so only one totals row is
    // reserved and drawn.
    if (y + totals > foot) y = top();
    y = table.row(y, sum_row("Total", group).cells, true, {}, 0.94);
    if (g + 1 == groups.size() && groups.size() > 1)
      y = table.row(y, sum_row("Total asociație", bills).cells, true, {}, 0.88);
    // The payment note is drawn only if it fits above the bottom margin; otherwise it is dropped,
    // not moved to a new page.
    if (y + 16 < pdf.height() - kMargin)
      pdf.text(kMargin, y + 12,
             "Suma de plată se achită până la scadență la casieria asociației sau prin virament în contul asociației.",
             7.5, false, PdfAlign::Left, 0.3);
  }
  // With no bills, a single page with the heading is still produced.
  if (groups.empty()) {
    pdf.new_page();
    heading(pdf, ask.header, "LISTA DE PLATĂ — CHELTUIELI", ask.year, ask.month, ask.draft);
  }
  finish(pdf, ask);
  return pdf.render(title_of("Cheltuieli", ask));
}

std::string summary_pdf(const Ask& ask) {
  // Portrait page: 595 wide by 842 tall.
  PdfPages pdf(595, 842);
  pdf.new_page();
  const auto bills = ordered(ask.bills);
  Figures f{pdf, heading(pdf, ask.header, "CENTRALIZATOR", ask.year, ask.month, ask.draft)};
  const double width = pdf.width() - 2 * kMargin;

  // By provider and column, in the order the rows first appear.
  std::vector<std::pair<std::string, std::string>> keys;
  // The map sums amounts while `keys` keeps first-appearance order, which the map's own sorting
  // would lose.
  std::map<std::pair<std::string, std::string>, std::int64_t> amounts;
  std::int64_t rest = 0;
  Sums all;
  for (const auto* b : bills) {
    for (const auto* l : expense_lines(*b)) {
      std::pair<std::string, std::string> k{l->provider.empty() ? "Fără furnizor" : l->provider, l->column};
      if (!amounts.count(k)) keys.push_back(k);
      amounts[k] += l->amount;
    }
    rest += unexplained(*b);
    all.add(*b);
  }
  // The remainder gets its own row so the provider rows add up to the total row below them.
  if (rest != 0) {
    keys.push_back({"Fără furnizor", kOther});
    amounts[keys.back()] += rest;
  }

  f.section("Cheltuieli pe furnizori");
  Table providers(pdf, {{{"Furnizor"}, width * 0.45, PdfAlign::Left}, {{"Coloana de cheltuieli"}, width * 0.35, PdfAlign::Left},
                        {{"Suma (lei)"}, width * 0.2, PdfAlign::Right}},
                  8.5, kMargin);
  f.y = providers.header(f.y);
  for (const auto& k : keys) {
    f.need(providers.row_height());
    f.y = providers.row(f.y, {k.first, k.second, money_text(amounts[k])});
  }
  // `all.expenses` is the sum of bill expenses, which equals the sum of the rows above thanks to
  // the remainder row.
  f.y = providers.row(f.y, {"Total cheltuieli", "", money_text(all.expenses)}, true, {}, 0.94);

  f.section("Pe tipuri de apartament");
  std::vector<std::string> types;
  std::map<std::string, Sums> by_type;
  for (const auto* b : bills) {
    // Types appear in the order they are first met in board order.
    if (!by_type.count(b->type)) types.push_back(b->type);
    by_type[b->type].add(*b);
  }
  Table kinds(pdf, {{{"Tip"}, width * 0.45, PdfAlign::Left}, {{"Număr"}, width * 0.15, PdfAlign::Right},
                    {{"Cheltuieli"}, width * 0.2, PdfAlign::Right}, {{"Total de plată"}, width * 0.2, PdfAlign::Right}},
              8.5, kMargin);
  // Reserves room for the header and a few rows so the header is not left alone at the foot.
  f.need(60);
  f.y = kinds.header(f.y);
  for (const auto& t : types) {
    f.need(kinds.row_height());
    const auto& s = by_type[t];
    f.y = kinds.row(f.y, {type_label(t), std::to_string(s.count), money_text(s.expenses), money_text(s.total)});
  }

  f.section("Pe scări");
  std::vector<std::string> labels;
  std::map<std::string, Sums> by_group;
  for (const auto* b : bills) {
    auto label = group_label(*b);
    if (!by_group.count(label)) labels.push_back(label);
    by_group[label].add(*b);
  }
  Table groups(pdf,
               {{{"Scara"}, width * 0.25, PdfAlign::Left}, {{"Ap."}, width * 0.07, PdfAlign::Right},
                {{"Cheltuieli"}, width * 0.14, PdfAlign::Right}, {{"Fonduri"}, width * 0.13, PdfAlign::Right},
                {{"Restanțe"}, width * 0.14, PdfAlign::Right}, {{"Penalizări"}, width * 0.12, PdfAlign::Right},
                {{"Total"}, width * 0.15, PdfAlign::Right}},
               8, kMargin);
  f.need(60);
  f.y = groups.header(f.y);
  for (const auto& l : labels) {
    f.need(groups.row_height());
    const auto& s = by_group[l];
    // The "Fonduri" column is the repair and rolling funds taken together.
    f.y = groups.row(f.y, {l, std::to_string(s.count), money_text(s.expenses), money_text(s.repair + s.rolling),
                           money_text(s.brought), money_text(s.penalties), money_text(s.total)});
  }
  f.y = groups.row(f.y,
                   {"Total", std::to_string(all.count), money_text(all.expenses), money_text(all.repair + all.rolling),
                    money_text(all.brought), money_text(all.penalties), money_text(all.total)},
                   true, {}, 0.94);

  // The grand total is kept on the current page when 40 units remain, 22 below the last table.
  f.need(40);
  f.y += 22;
  pdf.text(kMargin, f.y, "Total general de încasat", 12, true);
  pdf.text(pdf.width() - kMargin, f.y, money_text(all.total) + " lei", 12, true, PdfAlign::Right);
  finish(pdf, ask);
  return pdf.render(title_of("Centralizator", ask));
}

std::string calculation_pdf(const Ask& ask) {
  // Same portrait layout as the summary; invoices are keyed by provider, invoice number and
  // column.
  PdfPages pdf(595, 842);
  pdf.new_page();
  const auto bills = ordered(ask.bills);
  Figures f{pdf, heading(pdf, ask.header, "BAZĂ DE CALCUL", ask.year, ask.month, ask.draft)};
  const double width = pdf.width() - 2 * kMargin;

  struct Invoice {
    std::string provider, number, column;
    std::optional<std::int64_t> total;
    std::int64_t spread = 0;
  };
  std::vector<Invoice> invoices;
  std::int64_t rest = 0;
  Sums all;
  for (const auto* b : bills) {
    for (const auto* l : expense_lines(*b)) {
      // A linear search keeps invoices in the order their first line appears.
      auto it = std::find_if(invoices.begin(), invoices.end(), [&](const Invoice& i) {
        return i.provider == l->provider && i.number == l->invoice && i.column == l->column;
      });
      if (it == invoices.end()) {
        // The invoice total comes from the first line found for that key; later lines only add to
        // `spread`.
        invoices.push_back({l->provider, l->invoice, l->column, l->invoice_total, 0});
        it = invoices.end() - 1;
      }
      it->spread += l->amount;
    }
    rest += unexplained(*b);
    all.add(*b);
  }
  // The remainder row has no provider or number, so it prints as "—" and "fără factură", with an
  // empty invoice value.
  if (rest != 0) invoices.push_back({"", "", kOther, std::nullopt, rest});

  f.section("Facturile lunii și repartizarea lor");
  Table table(pdf,
              {{{"Furnizor"}, width * 0.3, PdfAlign::Left}, {{"Factura"}, width * 0.16, PdfAlign::Left},
               {{"Coloana de cheltuieli"}, width * 0.22, PdfAlign::Left}, {{"Valoare factură"}, width * 0.16, PdfAlign::Right},
               {{"Repartizat"}, width * 0.16, PdfAlign::Right}},
              8, kMargin);
  f.y = table.header(f.y);
  for (const auto& i : invoices) {
    f.need(table.row_height());
    f.y = table.row(f.y, {i.provider.empty() ? "—" : i.provider, i.number.empty() ? "fără factură" : i.number, i.column,
                          i.total ? money_text(*i.total) : "", money_text(i.spread)});
  }
  f.y = table.row(f.y, {"Total cheltuieli repartizate", "", "", "", money_text(all.expenses)}, true, {}, 0.94);

  f.section("Până la totalul de încasat");
  Table sums(pdf, {{{"Componentă"}, width * 0.7, PdfAlign::Left}, {{"Suma (lei)"}, width * 0.3, PdfAlign::Right}}, 9,
             kMargin);
  f.y = sums.header(f.y);
  const std::vector<std::pair<std::string, std::int64_t>> parts = {
      {"Cheltuieli repartizate", all.expenses},
      {"Fond de reparații", all.repair},
      {"Fond de rulment", all.rolling},
      {"Restanțe reportate din lunile anterioare", all.brought},
      {"Penalizări de întârziere", all.penalties},
  };
  for (const auto& [label, bani] : parts) f.y = sums.row(f.y, {label, money_text(bani)});
  f.y = sums.row(f.y, {"Total de încasat (" + std::to_string(all.count) + " liste de plată)", money_text(all.total)}, true,
                 {}, 0.9);

  // Signatures at the foot of the last page.
  f.need(110);
  // The signature block goes at least 50 below the last row, and otherwise 70 above the bottom
  // margin. On an 842-tall page that is 842 − 28 − 70 = 744.
  const double sy = std::max(f.y + 50, pdf.height() - kMargin - 70);
  const char* roles[3] = {"Președinte", "Administrator", "Cenzor"};
  for (int i = 0; i < 3; ++i) {
    // The printable width is split into three equal columns, one per role.
    const double x = kMargin + i * width / 3;
    pdf.text(x, sy, roles[i], 9.5, true);
    pdf.text(x, sy + 14, "Nume și prenume:", 8, false, PdfAlign::Left, 0.35);
    pdf.text(x, sy + 36, "Semnătura:", 8, false, PdfAlign::Left, 0.35);
    // The signature line runs from past the "Semnătura:" label to 16 units short of the column's
    // end.
    pdf.rule(x + 48, sy + 37, x + width / 3 - 16, sy + 37, 0.4, 0.5);
  }
  finish(pdf, ask);
  return pdf.render(title_of("Bază de calcul", ask));
}

// A PNG with one IDAT of stored (uncompressed) deflate blocks: no compression library is needed for
// an image this small.
std::string emblem_png(int size, std::uint32_t rgb) {
  // The table uses the standard reflected CRC-32 polynomial that the PNG format requires for chunk
  // checksums.
  auto crc_table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  auto be32 = [](std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
  };
  // Each chunk is a big-endian length of the data alone, then the four-letter type and the data,
  // then a CRC over type and data together.
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : body) c = crc_table[(c ^ ch) & 0xFF] ^ (c >> 8);
    out += body;
    be32(out, c ^ 0xFFFFFFFFu);
  };

  // Pixels: a rounded coloured square with a white house (roof triangle and body with a door).
  std::string raw;
  const double s = size;
  // Each row starts with filter byte 0, then four RGBA bytes per pixel. For a size of 64 this
  // gives 64 × (1 + 64 × 4) = 16448 bytes.
  for (int y = 0; y < size; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < size; ++x) {
      const double fx = (x + 0.5) / s, fy = (y + 0.5) / s;
      // Rounded corners: each pixel centre is clamped into the inner square, and a pixel is opaque
      // when it lies within `r` of its clamped point. Pixels outside get alpha 0.
      const double r = 0.18, cx = std::clamp(fx, r, 1 - r), cy = std::clamp(fy, r, 1 - r);
      const bool inside = std::hypot(fx - cx, fy - cy) <= r;
      // The roof's half-width grows linearly from 0 at `fy` = 0.2 to 0.32 at 0.48, forming the
      // triangle.
      const bool roof = fy >= 0.2 && fy <= 0.48 && std::abs(fx - 0.5) <= (fy - 0.2) / 0.28 * 0.32;
      const bool body = fy > 0.46 && fy <= 0.8 && fx >= 0.28 && fx <= 0.72;
      const bool door = fy > 0.6 && fy <= 0.8 && fx >= 0.44 && fx <= 0.56;
      std::uint32_t colour = rgb;
      // The door is cut out of the white body and keeps the background colour.
      if ((roof || body) && !door) colour = 0xFFFFFF;
      raw += static_cast<char>((colour >> 16) & 0xFF);
      raw += static_cast<char>((colour >> 8) & 0xFF);
      raw += static_cast<char>(colour & 0xFF);
      raw += static_cast<char>(inside ? 0xFF : 0x00);
    }
  }
  // This is the zlib header for deflate without a preset dictionary, followed by stored blocks of
  // at most 65535 bytes each.
  std::string z = "\x78\x01";
  for (size_t i = 0; i < raw.size(); i += 65535) {
    const auto n = std::min<size_t>(65535, raw.size() - i);
    // The first header byte is 1 (final block) only for the block that reaches the end of `raw`.
    // It is followed by LEN and its ones' complement NLEN, both little-endian.
    z += static_cast<char>(i + n >= raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z += raw.substr(i, n);
  }
  // Adler-32 over the uncompressed bytes, written big-endian after the last block as zlib
  // requires.
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, static_cast<std::uint32_t>(size));
  be32(ihdr, static_cast<std::uint32_t>(size));
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace all 0.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace dv::domain::documents
