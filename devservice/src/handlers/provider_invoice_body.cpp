/*
 * Reads a provider invoice's JSON body into a ProviderInvoiceRow, either for creation or for a
 * partial update. Every problem is collected in http::Body and thrown together at the end. On
 * update a field changes only when the body contains it, so the caller passes the stored row and
 * untouched members keep their values; on creation every required field is demanded. Amounts and
 * percents are integer hundredths, dates are YYYY-MM-DD text, and id lists are sorted and
 * deduplicated. The last steps check that the distribution area reaches an apartment and set or
 * clear paid_at.
 */
#include "handlers/provider_invoice_body.h"

#include <algorithm>
#include <cstdio>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/validation.h"
#include "handlers/distribution_spread.h"
#include "store/expense_categories_repository.h"
#include "store/invoice_documents_store.h"

namespace dv::handlers {

using nlohmann::json;

namespace {

// Longest invoice number, counted in characters with utf8_length.
constexpr std::int64_t kMaxNumberChars = 50;
constexpr std::int64_t kMaxLabelChars = 80;
// Most lines a percentage split may have. At least two are required.
constexpr std::int64_t kMaxSplitLines = 5;
// The only values accepted for an invoice's status.
const char* kStatuses[] = {"pending", "approved", "processed", "overdue", "cancelled"};

// Formats hundredths of a percent with a comma and drops trailing decimal zeros. Example: 10050
// prints "100,50" and becomes "100,5". 9999 stays "99,99".
std::string percent_text(std::int64_t hundredths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld,%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  std::string s = buf;
  // 100,00 reads better as 100; 33,30 as 33,3.
  while (!s.empty() && s.back() == '0' && s.find(',') != std::string::npos) s.pop_back();
  if (!s.empty() && s.back() == ',') s.pop_back();
  return s;
}

// A percent as typed by the form: a number or a decimal text with a point or a comma, in hundredths.
std::optional<std::int64_t> percent_of(const json& v, bool& unreadable) {
  // Returns no value and not unreadable for null or blank text, which means the percent is
  // missing. Any other type, or text bani_from_decimal cannot read, sets unreadable. Example:
  // "33,5" becomes "33.5", which reads as 3350.
  unreadable = false;
  if (v.is_null()) return std::nullopt;
  std::optional<std::int64_t> bani;
  if (v.is_number()) bani = domain::bani_from_double(v.get<double>());
  else if (v.is_string()) {
    auto s = domain::trim(v.get<std::string>());
    if (s.empty()) return std::nullopt;
    std::replace(s.begin(), s.end(), ',', '.');
    bani = domain::bani_from_decimal(s);
  }
  if (!bani) unreadable = true;
  return bani;  // a percent in hundredths reads exactly like lei in bani
}

// A nullable date member: absent keeps, null or "" clears.
void read_date(const json& raw, const std::string& field, http::Body& body, std::optional<std::string>& target,
               const std::string& invalid) {
  // Absent member: target is left as it is. If body.text fails the field, for example on a
  // non-text value, it is also left as it is. Null or blank text clears target.
  if (!raw.contains(field)) return;
  auto text = body.text(field);
  if (body.failed(field)) return;
  if (!text || domain::trim(*text).empty()) {
    target.reset();
    return;
  }
  const auto t = domain::trim(*text);
  if (!is_date(t)) body.fail(field, invalid);
  else target = t;
}

// A whole number sent as a JSON integer or as digits (the form sends what was typed); nullopt otherwise.
std::optional<std::int64_t> whole_number(const json& v) {
  // Digit strings are limited to nine characters so std::stoll always fits. A sign is not accepted
  // in text, while a negative JSON integer is returned as is for the caller to range-check.
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    const auto s = domain::trim(v.get<std::string>());
    if (!s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos) return std::stoll(s);
  }
  return std::nullopt;
}

// Romanian count wording: "1 apartament", "19 apartamente", "20 de apartamente", "101 apartamente".
std::string count_with_de(std::int64_t n, const std::string& one, const std::string& many) {
  // 1 takes the singular. 0 and any number whose last two digits are 1–19 take no "de"; the rest
  // do. Example: 120 ends in 20, giving "120 de apartamente", and 100 ends in 00, giving "100 de
  // apartamente".
  if (n == 1) return "1 " + one;
  const auto last_two = n % 100;
  const bool plain = n == 0 || (last_two >= 1 && last_two <= 19);
  return std::to_string(n) + (plain ? " " : " de ") + many;
}

}  // namespace

// Requires the exact YYYY-MM-DD layout with digits in every other place, so std::stoi always
// parses. Month must be 1–12 and day 1–31. A day count round-trip then rejects days a month lacks:
// day 30 of month 02 normalizes into March, so the parts differ.
bool is_date(const std::string& t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < '0' || t[i] > '9') return false;
  const int y = std::stoi(t.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(t.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(t.substr(8, 2)));
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  int yy = 0;
  unsigned mm = 0, dd = 0;
  domain::civil_from_days(domain::days_from_civil(y, m, d), yy, mm, dd);
  return yy == y && mm == m && dd == d;
}

std::optional<std::int64_t> read_amount(const json& raw, const std::string& field, http::Body& body,
                                        const std::string& unreadable) {
  // An absent or null member gives no value and no error. The caller decides whether the amount is
  // required.
  auto it = raw.find(field);
  if (it == raw.end() || it->is_null()) return std::nullopt;
  std::optional<std::int64_t> bani;
  if (it->is_number()) bani = domain::bani_from_double(it->get<double>());
  else if (it->is_string()) {
    const auto s = domain::trim(it->get<std::string>());
    // Blank text also counts as no amount rather than as unreadable.
    if (s.empty()) return std::nullopt;
    bani = domain::bani_from_decimal(s);
  }
  // Any other type, such as a boolean, or text that is not a decimal fails the field with the
  // caller's message.
  if (!bani) body.fail(field, unreadable);
  return bani;
}

std::optional<std::vector<std::int64_t>> read_id_list(const json& raw, const std::string& field, http::Body& body) {
  auto it = raw.find(field);
  // Absent returns no value, which leaves the row's list alone. Null returns an empty list, which
  // clears it.
  if (it == raw.end()) return std::nullopt;
  std::vector<std::int64_t> ids;
  if (it->is_null()) return ids;
  // Accepts an array of at most 5000 entries. Each entry is an integer or a digit string under 19
  // characters, which keeps std::stoll in range.
  bool ok = it->is_array() && it->size() <= 5000;
  if (ok) {
    for (const auto& v : *it) {
      if (v.is_number_integer()) ids.push_back(v.get<std::int64_t>());
      else if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>().size() < 19 &&
               v.get<std::string>().find_first_not_of("0123456789") == std::string::npos)
        ids.push_back(std::stoll(v.get<std::string>()));
      else ok = false;
    }
  }
  // One bad entry fails the whole field, and no list is returned.
  if (!ok) {
    body.fail(field, "Câmpul „" + field + "” trebuie să fie o listă de identificatori.");
    return std::nullopt;
  }
  // Sorting and removing duplicates let callers compare a count of matching rows with size().
  // Example: [3, "3", 5] becomes [3, 5], so two matches mean every id belongs to the tenant.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// r is changed in place as each field passes, including when the call later throws. creating
// decides whether absent required fields fail and whether splits are allowed.
InvoiceInput read_invoice(app::Service& service, const http::TenantAccess& access, const httplib::Request& req,
                          store::ProviderInvoiceRow& r, bool creating) {
  http::Body body(req);
  const json& raw = body.raw();
  // On creation every field counts as sent, so a missing required one reaches its "required"
  // message. On update only members present in the body are read.
  auto sent = [&](const char* f) { return creating || raw.contains(f); };
  const auto tenant = access.tenant.id;
  store::ProviderInvoicesRepository invoices(service.db());
  store::ExpenseCategoriesRepository columns(service.db());
  InvoiceInput input;

  if (sent("provider_id")) {
    auto id = body.integer("provider_id");
    if (!body.failed("provider_id")) {
      if (!id) body.fail("provider_id", "Furnizorul este obligatoriu.");
      else if (!invoices.provider(tenant, *id)) body.fail("provider_id", "Furnizorul ales nu există în asociație.");
      else r.provider_id = *id;
    }
  }
  // column is needed for the area check near the end. It comes from the new category when one is
  // sent, else from the row's stored category.
  std::optional<store::ExpenseCategoryRow> column;
  if (sent("expense_category_id")) {
    auto id = body.integer("expense_category_id");
    if (!body.failed("expense_category_id")) {
      if (!id) body.fail("expense_category_id", "Categoria de cheltuieli este obligatorie.");
      else if (!(column = columns.find(tenant, *id)))
        body.fail("expense_category_id", "Categoria aleasă nu există în asociație.");
      else r.expense_category_id = *id;
    }
  } else {
    // On update without a category in the body, a stored category the tenant no longer has leaves
    // column empty, and the area check is skipped.
    column = columns.find(tenant, r.expense_category_id);
  }
  // The number is trimmed before its emptiness and length are checked.
  if (sent("invoice_number")) {
    auto number = domain::trim(body.text("invoice_number").value_or(""));
    if (!body.failed("invoice_number")) {
      if (number.empty()) body.fail("invoice_number", "Numărul facturii este obligatoriu.");
      else if (static_cast<std::int64_t>(domain::utf8_length(number)) > kMaxNumberChars)
        body.fail("invoice_number", "Numărul facturii nu poate depăși 50 de caractere.");
      else r.invoice_number = number;
    }
  }
  if (sent("year")) {
    auto y = body.integer_in("year", 2020, 2099, "Anul de consum trebuie să fie între 2020 și 2099.");
    if (!body.failed("year")) {
      if (!y) body.fail("year", "Anul de consum este obligatoriu.");
      else r.year = *y;
    }
  }
  if (sent("month")) {
    auto m = body.integer_in("month", 1, 12, "Luna de consum trebuie să fie între 1 și 12.");
    if (!body.failed("month")) {
      if (!m) body.fail("month", "Luna de consum este obligatorie.");
      else r.month = *m;
    }
  }
  // The date is read into a local, so an absent, null or blank value reaches the "required"
  // message instead of clearing the stored date.
  if (sent("issue_date")) {
    std::optional<std::string> issue;
    read_date(raw, "issue_date", body, issue, "Data emiterii nu este o dată validă (AAAA-LL-ZZ).");
    if (!body.failed("issue_date")) {
      if (!issue) body.fail("issue_date", "Data emiterii este obligatorie.");
      else r.issue_date = *issue;
    }
  }
  // due_date is optional and may be cleared with null or blank. The comparison works on text,
  // because YYYY-MM-DD strings sort in date order. On update it may compare a new due date with
  // the stored issue date.
  read_date(raw, "due_date", body, r.due_date, "Data scadenței nu este o dată validă (AAAA-LL-ZZ).");
  if (!body.failed("due_date") && !body.failed("issue_date") && r.due_date && !r.issue_date.empty() &&
      *r.due_date < r.issue_date)
    body.fail("due_date", "Data scadentă trebuie să fie cel puțin data emiterii.");

  // A total must be read and be above zero. It is kept in bani.
  if (sent("amount_total")) {
    auto total = read_amount(raw, "amount_total", body, "Suma totală nu este un număr valid.");
    if (!body.failed("amount_total")) {
      if (!total) body.fail("amount_total", "Suma totală este obligatorie.");
      else if (*total <= 0) body.fail("amount_total", "Suma totală trebuie să fie mai mare decât zero.");
      else r.amount_total_bani = *total;
    }
  }
  // amount_paid is read only when sent, even on creation. Null or blank sets it to 0, and a
  // negative amount fails.
  if (raw.contains("amount_paid")) {
    auto paid = read_amount(raw, "amount_paid", body, "Suma plătită nu este un număr valid.");
    if (!body.failed("amount_paid")) {
      if (paid && *paid < 0) body.fail("amount_paid", "Suma plătită nu poate fi negativă.");
      else r.amount_paid_bani = paid.value_or(0);
    }
  }
  // Compares the row's values, which on update can mix a newly sent amount with a stored one.
  if (!body.failed("amount_paid") && !body.failed("amount_total") && r.amount_paid_bani > r.amount_total_bani)
    body.fail("amount_paid", "Suma plătită nu poate depăși totalul facturii.");

  // Notes are trimmed, and a blank note clears the stored one.
  if (raw.contains("notes")) {
    auto notes = body.text("notes");
    if (notes) notes = domain::trim(*notes);
    r.notes = notes && !notes->empty() ? notes : std::nullopt;
  }
  if (raw.contains("status")) {
    // With no text value the status becomes "pending". Any unlisted string fails the field.
    auto s = body.text("status").value_or("pending");
    if (std::find(std::begin(kStatuses), std::end(kStatuses), s) == std::end(kStatuses))
      body.fail("status", "Starea facturii nu este cunoscută.");
    else r.status = s;
  }
  if (raw.contains("currency")) {
    // With no text value the currency becomes RON. Otherwise it must be exactly three ASCII
    // capital letters after trimming.
    auto c = domain::trim(body.text("currency").value_or("RON"));
    if (c.size() != 3 || c.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
      body.fail("currency", "Moneda se scrie cu trei litere mari (RON, EUR).");
    else r.currency = c;
  }

  // The distribution options.
  if (auto s = read_id_list(raw, "staircase_ids", body)) {
    // The list is deduplicated, so a count equal to its size means every staircase belongs to the
    // tenant.
    if (columns.count_staircases(tenant, *s) != static_cast<std::int64_t>(s->size()))
      body.fail("staircase_ids", "O scară aleasă nu aparține asociației.");
    else r.staircase_ids = *s;
  }
  if (auto e = read_id_list(raw, "excluded_apartment_ids", body)) {
    if (columns.count_apartments(tenant, *e) != static_cast<std::int64_t>(e->size()))
      body.fail("excluded_apartment_ids", "Un apartament exclus nu aparține asociației.");
    else r.excluded_apartment_ids = *e;
  }
  // Null or blank removes the fixed unit count. Otherwise it must be a whole number of at least 1.
  if (raw.contains("eligible_units")) {
    const auto& v = raw["eligible_units"];
    if (v.is_null() || (v.is_string() && domain::trim(v.get<std::string>()).empty())) r.eligible_units.reset();
    else if (auto n = whole_number(v); n && *n >= 1) r.eligible_units = n;
    else body.fail("eligible_units", "Numărul de unități trebuie să fie un întreg de cel puțin 1.");
  }
  if (raw.contains("distribution_months")) {
    const auto& v = raw["distribution_months"];
    // Null means one month. Accepted values run from 1 to 60.
    std::optional<std::int64_t> months = v.is_null() ? std::optional<std::int64_t>(1) : whole_number(v);
    if (!months) body.fail("distribution_months", "Scrie numărul de luni, întreg.");
    else if (*months < 1) body.fail("distribution_months", "Numărul de luni de distribuție trebuie să fie cel puțin 1.");
    else if (*months > 60) body.fail("distribution_months", "Numărul de luni de distribuție nu poate depăși 60.");
    else r.distribution_months = *months;
  }
  // The start year takes whatever integer_in returns, so a null value or an out-of-range one
  // leaves it unset. The out-of-range case also fails the field.
  if (raw.contains("distribution_start_year")) {
    r.distribution_start_year =
        body.integer_in("distribution_start_year", 2020, 2099, "Anul de start trebuie să fie între 2020 și 2099.");
  }
  if (raw.contains("distribution_start_month")) {
    r.distribution_start_month =
        body.integer_in("distribution_start_month", 1, 12, "Luna de start trebuie să fie între 1 și 12.");
  }
  // Spreading over several months needs both a start year and a start month, or neither. Only the
  // missing half is reported, and only when it did not fail on its own.
  if (r.distribution_months > 1) {
    if (r.distribution_start_year && !r.distribution_start_month && !body.failed("distribution_start_month"))
      body.fail("distribution_start_month", "Alege și luna de start.");
    if (r.distribution_start_month && !r.distribution_start_year && !body.failed("distribution_start_year"))
      body.fail("distribution_start_year", "Alege și anul de start.");
  } else {
    // A start means nothing for a single month.
    r.distribution_start_year.reset();
    r.distribution_start_month.reset();
  }
  // hold_until follows read_date: absent keeps it, null or blank clears it.
  read_date(raw, "hold_until", body, r.hold_until, "Data până la care se reține nu este o dată validă (AAAA-LL-ZZ).");
  if (raw.contains("is_held")) r.is_held = body.boolean("is_held").value_or(false);
  // force_duplicate is returned in InvoiceInput and is not stored on the row.
  if (raw.contains("force_duplicate")) input.force_duplicate = body.boolean("force_duplicate").value_or(false);
  // A blank path is ignored and keeps the current document. A non-blank path must exist in the
  // tenant's invoice document store.
  if (raw.contains("document_path")) {
    auto p = body.text("document_path");
    if (p && !domain::trim(*p).empty()) {
      if (!store::InvoiceDocumentsStore(service.options().db_path).exists(tenant, *p))
        body.fail("document_path", "Documentul încărcat nu mai există; încarcă-l din nou.");
      else r.document_path = p;
    }
  }

  // The split: creation only, 2–5 lines whose percents add up to 100.
  auto splits = raw.find("splits");
  // A null splits value counts the same as no split. Errors about one line go under keys such as
  // "splits.1.percent".
  if (splits != raw.end() && !splits->is_null()) {
    if (!creating) {
      body.fail("splits", "Împărțirea procentuală în mai multe înregistrări se face doar la adăugarea facturii.");
    } else if (!splits->is_array()) {
      body.fail("splits", "Câmpul „splits” trebuie să fie o listă de linii.");
    } else if (splits->size() < 2) {
      body.fail("splits", "Împărțirea are nevoie de cel puțin două linii.");
    } else if (static_cast<std::int64_t>(splits->size()) > kMaxSplitLines) {
      body.fail("splits", "Împărțirea poate avea cel mult cinci linii.");
    } else {
      std::int64_t sum = 0;
      bool lines_ok = true;
      for (size_t i = 0; i < splits->size(); ++i) {
        const auto& line = (*splits)[i];
        const std::string key = "splits." + std::to_string(i) + ".";
        SplitLine out;
        // A line that is not an object fails and is not added to input.splits.
        if (!line.is_object()) {
          body.fail(key + "percent", "Scrie procentul liniei.");
          lines_ok = false;
          continue;
        }
        bool unreadable = false;
        auto p = percent_of(line.value("percent", json(nullptr)), unreadable);
        if (unreadable || !p) {
          body.fail(key + "percent", unreadable ? "Procentul nu este un număr valid." : "Scrie procentul liniei.");
          lines_ok = false;
        } else if (*p < 1) {
          body.fail(key + "percent", "Procentul trebuie să fie cel puțin 0,01.");
          lines_ok = false;
        } else if (*p > 9999) {
          body.fail(key + "percent", "Procentul trebuie să fie sub 100.");
          lines_ok = false;
        } else {
          out.percent = *p;
          sum += *p;
        }
        // A label is trimmed, limited to 80 characters and checked with check_text as a Line. A
        // blank label leaves the line without one.
        if (auto label = line.find("label"); label != line.end() && !label->is_null()) {
          if (!label->is_string()) body.fail(key + "label", "Denumirea liniei trebuie să fie un text.");
          else {
            auto t = domain::trim(label->get<std::string>());
            if (static_cast<std::int64_t>(domain::utf8_length(t)) > kMaxLabelChars)
              body.fail(key + "label", "Denumirea liniei poate avea cel mult 80 de caractere.");
            else if (auto problem = domain::check_text(t, domain::TextKind::Line); !problem.empty())
              body.fail(key + "label", problem);
            else if (!t.empty()) out.label = t;
          }
        }
        // A line's category may be an integer or a digit string, and it must exist in the tenant.
        if (auto c = line.find("expense_category_id"); c != line.end() && !c->is_null()) {
          std::optional<std::int64_t> id;
          if (c->is_number_integer()) id = c->get<std::int64_t>();
          else if (c->is_string() && !c->get<std::string>().empty() && c->get<std::string>().size() < 19 &&
                   c->get<std::string>().find_first_not_of("0123456789") == std::string::npos)
            id = std::stoll(c->get<std::string>());
          if (!id || !columns.find(tenant, *id))
            body.fail(key + "expense_category_id", "Categoria liniei nu există în asociație.");
          else out.expense_category_id = id;
        }
        if (line.contains("excluded_apartment_ids")) {
          http::Body* b = &body;
          // The line's list is wrapped under the full key, so read_id_list reports its problem
          // under "splits.<i>.excluded_apartment_ids".
          json holder = {{key + "excluded_apartment_ids", line["excluded_apartment_ids"]}};
          auto ids = read_id_list(holder, key + "excluded_apartment_ids", *b);
          if (ids && columns.count_apartments(tenant, *ids) != static_cast<std::int64_t>(ids->size()))
            body.fail(key + "excluded_apartment_ids", "Un apartament exclus nu aparține asociației.");
          else if (ids && !ids->empty()) out.excluded_apartment_ids = ids;
        }
        // A line is kept even if one of its members failed, because throw_if_errors stops before
        // the caller uses the splits.
        input.splits.push_back(out);
      }
      // The sum is checked only when every percent was read. Example: three lines of 33,33 sum to
      // 9999, and the message shows "acum: 99,99".
      if (lines_ok && sum != 10000)
        body.fail("splits", "Procentele împărțirii trebuie să însumeze 100 (acum: " + percent_text(sum) + ").");
    }
  }

  // The area must reach somebody, and a fixed number of paying units cannot be below the apartments
  // that pay: the engine would have nowhere to put the rest.
  if (column && !body.failed("staircase_ids") && !body.failed("excluded_apartment_ids") &&
      !body.failed("eligible_units")) {
    // The area is worked out only when the category is known and none of the inputs it uses
    // failed, so an invalid list never produces a second, misleading error.
    const auto units = invoice_area(store::DistributionLinesRepository(service.db()).units(tenant), *column,
                                    r.staircase_ids, r.excluded_apartment_ids);
    if (units.empty())
      body.fail("excluded_apartment_ids", "Factura nu ajunge la niciun apartament: verifică scările și excluderile.");
    else if (r.eligible_units && *r.eligible_units < static_cast<std::int64_t>(units.size()))
      body.fail("eligible_units", "Aria facturii are " +
                                      count_with_de(static_cast<std::int64_t>(units.size()), "apartament", "apartamente") +
                                      ": numărul de unități nu poate fi mai mic.");
  }

  // Full payment is dated once; paying less again clears the date.
  const auto now = service.clock().now();
  // Requiring a total above zero means an unset total is never taken as fully paid. An existing
  // paid_at is kept, so later edits do not move the date.
  if (r.amount_paid_bani >= r.amount_total_bani && r.amount_total_bani > 0) {
    if (!r.paid_at) r.paid_at = now;
  } else {
    r.paid_at.reset();
  }
  body.throw_if_errors();
  return input;
}

}  // namespace dv::handlers
