/*
 * Reads and updates an association's settings kept as JSON. The complete_* functions rebuild each
 * section from whatever is stored, taking a default for every missing or ill-typed member.
 * merge_settings and merge_funds first complete the stored value, then apply a patch section by
 * section. A refused field keeps its stored or default value, and its Romanian message is
 * collected under a dotted field name. Several values live under two names and are written to
 * both. Money is held as whole bani, converted from and to lei at the edges.
 */
#include "domain/association_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>
#include <cmath>
#include <limits>

#include "domain/clock.h"
#include "domain/validation.h"

namespace dv::domain {

using nlohmann::json;

namespace {

const char* const kMeterTypes[] = {"apa_rece", "apa_calda", "gaz", "electricitate"};
const char* const kPaymentKinds[] = {"cash", "bank_transfer", "online", "reconciliation"};

// Answers a static null for a non-object or a missing key. Chains such as member(member(p,
// "documents"), kind) therefore never throw and never insert members.
const json& member(const json& object, const char* key) {
  static const json null_value;
  if (!object.is_object()) return null_value;
  auto it = object.find(key);
  return it == object.end() ? null_value : *it;
}

bool number_of(const json& v, double& out) { return read_number(v, out); }

// A whole number (a number without a fraction, or a digit string).
bool whole_of(const json& v, std::int64_t& out) {
  double d = 0;
  // The 9e15 bound stays below 2^53, where doubles still hold every integer exactly. A string "7"
  // passes; 3.5 and "3.5" fail.
  if (!read_number(v, d) || std::fabs(d - std::round(d)) > 1e-9 || std::fabs(d) > 9.0e15) return false;
  out = static_cast<std::int64_t>(std::llround(d));
  return true;
}

std::string text_of(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// Only ASCII a–z change; the bytes of multibyte UTF-8 characters are left alone.
std::string upper_ascii(std::string text) {
  for (auto& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Empty text passes, so callers that need a non-empty value check its length themselves.
bool letters_digits(const std::string& text, bool dashes) {
  for (char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (dashes && c == '-');
    if (!ok) return false;
  }
  return true;
}

// Rounds to four decimals: 0.123456 becomes 0.1235.
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// Collects messages under dotted field names.
struct Errors {
  json& out;
  // Each field maps to an array, and messages are appended in the order the checks run.
  void add(const std::string& field, const std::string& message) {
    if (!out.contains(field)) out[field] = json::array();
    out[field].push_back(message);
  }
};

// Each day falls back on its own, to 1 or 31, when missing or outside 1–31. A start after the end
// is not corrected here.
json period(const json& stored) {
  std::int64_t start = 1, end = 31;
  std::int64_t v = 0;
  if (whole_of(member(stored, "start_day"), v) && v >= 1 && v <= 31) start = v;
  if (whole_of(member(stored, "end_day"), v) && v >= 1 && v <= 31) end = v;
  return {{"start_day", start}, {"end_day", end}};
}

// ---- completing what is stored -------------------------------------------------------------

json complete_penalties(const json& p) {
  double rate = 0.2, cap = 100;
  double grace = 30;
  double v = 0;
  // For each value, the first name holding a number wins. Stored values are not range-checked on
  // completion. "enabled" stays true unless it is stored as the boolean false, and grace days are
  // rounded: 2.6 gives 3.
  if (number_of(member(p, "rate_per_day"), v) || number_of(member(p, "daily_rate"), v)) rate = v;
  if (number_of(member(p, "start_day_after_due"), v) || number_of(member(p, "start_after_days"), v)) grace = v;
  if (number_of(member(p, "max_percent"), v) || number_of(member(p, "max_percentage"), v)) cap = v;
  const auto days = static_cast<std::int64_t>(std::llround(grace));
  return {{"enabled", !(member(p, "enabled").is_boolean() && member(p, "enabled") == false)},
          {"rate_per_day", rate},
          {"daily_rate", rate},
          {"start_day_after_due", days},
          {"start_after_days", days},
          {"max_percent", cap},
          {"max_percentage", cap}};
}

json complete_billing(const json& b) {
  std::int64_t issue = 25, due = 30;
  std::int64_t v = 0;
  // Stored days are taken without range checks. An empty or non-string currency becomes "RON"; any
  // other is uppercased.
  if (whole_of(member(b, "issue_day"), v)) issue = v;
  if (whole_of(member(b, "due_days"), v)) due = v;
  auto currency = upper_ascii(text_of(member(b, "currency")));
  return {{"issue_day", issue}, {"due_days", due}, {"currency", currency.empty() ? "RON" : currency}};
}

json complete_receipt(const json& r) {
  std::int64_t next = 1, last = 0;
  std::int64_t v = 0;
  if (whole_of(member(r, "next_number"), v)) next = v;
  if (whole_of(member(r, "last_issued_number"), v)) last = v;
  // An empty or non-string series becomes "CHT". Any reset other than "yearly" reads as
  // "continuous".
  auto series = text_of(member(r, "series"));
  return {{"series", series.empty() ? "CHT" : series},
          {"next_number", next},
          {"reset", text_of(member(r, "reset")) == "yearly" ? "yearly" : "continuous"},
          {"last_issued_number", last}};
}

json complete_meter_reading(const json& m) {
  const auto& periods = member(m, "periods");
  json out = json::object();
  out["all"] = period(member(periods, "all"));
  // "all" and every meter type always get a period, whatever the mode.
  for (auto type : kMeterTypes) out[type] = period(member(periods, type));
  return {{"mode", text_of(member(m, "mode")) == "per_type" ? "per_type" : "all"}, {"periods", out}};
}

json complete_payments(const json& p) {
  std::int64_t alert = 7;
  std::int64_t v = 0;
  // Alert days below 1 or not whole fall back to 7; there is no upper bound here.
  if (whole_of(member(p, "bank_confirmation_alert_days"), v) && v >= 1) alert = v;
  json documents = json::object();
  for (auto kind : kPaymentKinds) {
    auto mode = text_of(member(member(p, "documents"), kind));
    // For each payment kind, an unknown or missing document mode reads as "receipt".
    documents[kind] = mode == "confirmation" || mode == "none" ? mode : "receipt";
  }
  auto series = text_of(member(p, "confirmation_series"));
  return {{"provider_paid_policy",
           text_of(member(p, "provider_paid_policy")) == "after_bank_statement" ? "after_bank_statement" : "on_approval"},
          {"bank_confirmation_alert_days", alert},
          {"documents", documents},
          {"confirmation_series", series.empty() ? "CPL" : series}};
}

// ---- merging a change ------------------------------------------------------------------------

// The first of two names present in the change; both present with different values is refused.
const json* one_of_two(const json& section, const char* first, const char* second, const std::string& prefix,
                       const std::string& what, Errors& errors) {
  // Two present values are compared as numbers when both parse, so 0.2 and "0.2" agree. Otherwise
  // JSON equality is used. On a conflict the error goes under the first name and nullptr skips the
  // value. When only one name is present, that one is used.
  const auto& a = member(section, first);
  const auto& b = member(section, second);
  if (!a.is_null() && !b.is_null()) {
    double x = 0, y = 0;
    bool same = read_number(a, x) && read_number(b, y) ? std::fabs(x - y) < 1e-9 : a == b;
    if (!same) {
      errors.add(prefix + first, what + " este trimisă sub două nume cu valori diferite.");
      return nullptr;
    }
  }
  if (!a.is_null()) return &a;
  if (!b.is_null()) return &b;
  return nullptr;
}

void merge_penalties(json& target, const json& patch, Errors& errors) {
  const std::string prefix = "settings.penalties.";
  if (!patch.is_object()) {
    errors.add("settings.penalties", "Setările de penalizare trebuie trimise ca obiect.");
    return;
  }
  const auto& enabled = member(patch, "enabled");
  if (!enabled.is_null()) {
    if (enabled.is_boolean()) target["enabled"] = enabled.get<bool>();
    else errors.add(prefix + "enabled", "Alege dacă penalizările sunt active.");
  }
  if (auto v = one_of_two(patch, "rate_per_day", "daily_rate", prefix, "Cota zilnică", errors)) {
    double rate = 0;
    // The rate must lie within 0–0.2; the 1e-12 tolerance absorbs float noise. It is stored
    // rounded to four decimals under both names. An error is filed under rate_per_day even when
    // only daily_rate was sent.
    if (!read_number(*v, rate) || rate < 0 || rate > 0.2 + 1e-12) {
      errors.add(prefix + "rate_per_day", "Cota zilnică trebuie să fie între 0 și 0,2% (Legea 196/2018, art. 77).");
    } else {
      target["rate_per_day"] = target["daily_rate"] = round4(rate);
    }
  }
  if (auto v = one_of_two(patch, "start_day_after_due", "start_after_days", prefix, "Numărul zilelor de grație", errors)) {
    std::int64_t days = 0;
    // Grace days must be whole and within 0–3650.
    if (!whole_of(*v, days) || days < 0 || days > 3650) {
      errors.add(prefix + "start_day_after_due", "Zilele de grație trebuie să fie un număr întreg, 0 sau mai mare.");
    } else {
      target["start_day_after_due"] = target["start_after_days"] = days;
    }
  }
  if (auto v = one_of_two(patch, "max_percent", "max_percentage", prefix, "Plafonul", errors)) {
    double cap = 0;
    if (!read_number(*v, cap) || cap < 0 || cap > 100 + 1e-12) {
      errors.add(prefix + "max_percent", "Plafonul trebuie să fie între 0 și 100% din suma datorată.");
    } else {
      target["max_percent"] = target["max_percentage"] = round4(cap);
    }
  }
}

void merge_billing(json& target, const json& patch, Errors& errors) {
  const std::string prefix = "settings.billing.";
  if (!patch.is_object()) {
    errors.add("settings.billing", "Setările de facturare trebuie trimise ca obiect.");
    return;
  }
  std::int64_t v = 0;
  if (!member(patch, "issue_day").is_null()) {
    // The const operator[] is used only after member found the key.
    if (whole_of(patch["issue_day"], v) && v >= 1 && v <= 31) target["issue_day"] = v;
    else errors.add(prefix + "issue_day", "Ziua emiterii trebuie să fie între 1 și 31.");
  }
  if (!member(patch, "due_days").is_null()) {
    if (whole_of(patch["due_days"], v) && v >= 0 && v <= 365) target["due_days"] = v;
    else errors.add(prefix + "due_days", "Termenul trebuie să fie între 0 și 365 de zile.");
  }
  if (!member(patch, "currency").is_null()) {
    // The currency is trimmed and uppercased, then must be exactly three letters: letters_digits
    // allows digits, so none_of excludes them. " eur " becomes "EUR"; a non-string reads as "" and
    // is refused.
    auto currency = upper_ascii(trim(text_of(patch["currency"])));
    bool ok = currency.size() == 3 && letters_digits(currency, false) &&
              std::none_of(currency.begin(), currency.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (ok) target["currency"] = currency;
    else errors.add(prefix + "currency", "Moneda are trei litere (ex.: RON).");
  }
}

void merge_receipt(json& target, const json& patch, const SettingsContext& context, Errors& errors) {
  const std::string prefix = "settings.receipt.";
  if (!patch.is_object()) {
    errors.add("settings.receipt", "Numerotarea chitanțelor trebuie trimisă ca obiect.");
    return;
  }
  // contains is used instead of member so that an explicit null resets the series to "CHT", as an
  // empty string does. Receipt series keep their case and may hold dashes, unlike confirmation
  // series.
  if (patch.contains("series")) {
    const auto& raw = patch["series"];
    auto series = raw.is_null() ? std::string() : trim(text_of(raw));
    if (!raw.is_null() && !raw.is_string()) errors.add(prefix + "series", "Seria are cel mult 10 caractere: litere, cifre și cratime.");
    else if (series.size() > 10 || !letters_digits(series, true))
      errors.add(prefix + "series", "Seria are cel mult 10 caractere: litere, cifre și cratime.");
    else target["series"] = series.empty() ? "CHT" : series;
  }
  if (!member(patch, "next_number").is_null()) {
    std::int64_t next = 0;
    if (!whole_of(patch["next_number"], next) || next < 1 || next > 999999999) {
      errors.add(prefix + "next_number", "Numărul trebuie să fie un întreg de cel puțin 1.");
    } else if (next <= context.last_issued_receipt) {
      errors.add(prefix + "next_number", "Serverul refuză un număr mai mic sau egal cu o chitanță deja emisă (ultima: " +
                                             std::to_string(context.last_issued_receipt) + ").");
    } else {
      target["next_number"] = next;
    }
  }
  if (!member(patch, "reset").is_null()) {
    auto reset = text_of(patch["reset"]);
    if (reset == "yearly" || reset == "continuous") target["reset"] = reset;
    else errors.add(prefix + "reset", "Alege dacă numerotarea continuă sau se resetează în fiecare an.");
  }
}

void merge_meter_reading(json& target, const json& patch, Errors& errors) {
  const std::string prefix = "settings.meter_reading.";
  if (!patch.is_object()) {
    errors.add("settings.meter_reading", "Perioada indexurilor trebuie trimisă ca obiect.");
    return;
  }
  if (!member(patch, "mode").is_null()) {
    auto mode = text_of(patch["mode"]);
    if (mode == "all" || mode == "per_type") target["mode"] = mode;
    else errors.add(prefix + "mode", "Alege „La fel pentru toate” sau „Pe tip de contor”.");
  }
  const auto& periods = member(patch, "periods");
  if (periods.is_null()) return;
  if (!periods.is_object()) {
    errors.add(prefix + "periods", "Perioadele trebuie trimise ca obiect.");
    return;
  }
  // The periods are replaced as a whole: those of the mode are required, the others dropped.
  std::vector<std::string> keys;
  // The mode is read after this patch's own mode change, so sending mode and periods together
  // validates the periods against the new mode.
  if (target["mode"] == "per_type") keys.assign(std::begin(kMeterTypes), std::end(kMeterTypes));
  else keys = {"all"};
  // next starts as a copy of the current periods. Periods outside the mode therefore keep their
  // values, and a required period that fails keeps its old one. A required period missing from the
  // patch fails the whole-number check.
  json next = target["periods"];
  for (const auto& key : keys) {
    const auto& p = member(periods, key.c_str());
    const std::string field = prefix + "periods." + key;
    std::int64_t start = 0, end = 0;
    if (!whole_of(member(p, "start_day"), start) || !whole_of(member(p, "end_day"), end) || start < 1 || start > 31 ||
        end < 1 || end > 31) {
      errors.add(field, "Zilele trebuie să fie între 1 și 31.");
    } else if (start > end) {
      errors.add(field, "Ziua de început e după cea de sfârșit.");
    } else {
      next[key] = {{"start_day", start}, {"end_day", end}};
    }
  }
  target["periods"] = next;
}

// The reconciliation: whether exact matches post themselves when a statement is processed.
json complete_reconciliation(const json& r) {
  // Anything but "off", including a missing value, reads as "exact".
  return {{"auto_apply", text_of(member(r, "auto_apply")) == "off" ? "off" : "exact"}};
}

void merge_reconciliation(json& target, const json& patch, Errors& errors) {
  const auto& mode = member(patch, "auto_apply");
  // An object without auto_apply is refused with the same message as a non-object.
  if (!patch.is_object() || mode.is_null()) {
    errors.add("settings.reconciliation", "Setările reconcilierii trebuie trimise ca obiect.");
    return;
  }
  const auto text = text_of(mode);
  if (text == "exact" || text == "off") target["auto_apply"] = text;
  else errors.add("settings.reconciliation.auto_apply", "Alege „Doar potrivirile exacte” sau „Nimic singur”.");
}

void merge_payments(json& target, const json& patch, Errors& errors) {
  const std::string prefix = "settings.payments.";
  if (!patch.is_object()) {
    errors.add("settings.payments", "Setările plăților trebuie trimise ca obiect.");
    return;
  }
  if (!member(patch, "provider_paid_policy").is_null()) {
    auto policy = text_of(patch["provider_paid_policy"]);
    if (policy == "on_approval" || policy == "after_bank_statement") target["provider_paid_policy"] = policy;
    else errors.add(prefix + "provider_paid_policy", "Alege când se consideră plătită factura de furnizor.");
  }
  if (!member(patch, "bank_confirmation_alert_days").is_null()) {
    std::int64_t days = 0;
    // Alert days must be whole and within 1–365.
    if (whole_of(patch["bank_confirmation_alert_days"], days) && days >= 1 && days <= 365)
      target["bank_confirmation_alert_days"] = days;
    else errors.add(prefix + "bank_confirmation_alert_days", "Alege un număr întreg de zile între 1 și 365.");
  }
  const auto& documents = member(patch, "documents");
  if (!documents.is_null()) {
    if (!documents.is_object()) {
      errors.add(prefix + "documents", "Documentele de plată trebuie trimise ca obiect.");
    } else {
      // Only the kinds present change; members naming other kinds are ignored.
      for (auto kind : kPaymentKinds) {
        const auto& v = member(documents, kind);
        if (v.is_null()) continue;
        auto mode = text_of(v);
        if (mode == "receipt" || mode == "confirmation" || mode == "none") target["documents"][kind] = mode;
        else errors.add(prefix + "documents." + kind, "Documentul poate fi chitanță, confirmare de plată sau niciunul.");
      }
    }
  }
  if (!member(patch, "confirmation_series").is_null()) {
    // Confirmation series are trimmed, uppercased and hold 1–8 letters or digits, with no dashes.
    auto series = upper_ascii(trim(text_of(patch["confirmation_series"])));
    if (!series.empty() && series.size() <= 8 && letters_digits(series, false)) target["confirmation_series"] = series;
    else errors.add(prefix + "confirmation_series", "Seria are 1–8 caractere: litere și cifre.");
  }
}

// ---- funds ---------------------------------------------------------------------------------------

const char* const kFundMethods[] = {"per_share", "per_apartment"};

// A fund is enabled only when the boolean true is stored. An unknown method takes the caller's
// default, and an amount that is not whole reads as 0. Empty or non-string texts become null.
json complete_fund(const json& f, const char* default_method) {
  auto method = text_of(member(f, "method"));
  bool known = method == "per_share" || method == "per_apartment";
  std::int64_t amount = 0;
  whole_of(member(f, "amount_bani"), amount);
  auto text_or_null = [&](const char* key) {
    auto t = text_of(member(f, key));
    return t.empty() ? json(nullptr) : json(t);
  };
  return {{"enabled", member(f, "enabled") == true},
          {"method", known ? method : default_method},
          {"amount_bani", amount},
          {"ag_decision_date", text_or_null("ag_decision_date")},
          {"ag_decision_number", text_or_null("ag_decision_number")}};
}

json complete_funds(const json& stored) {
  json custom = json::array();
  const auto& list = member(stored, "custom");
  if (list.is_array()) {
    for (const auto& f : list) {
      auto c = complete_fund(f, "per_apartment");
      // Custom funds missing a key or name get "" for it.
      c["key"] = text_of(member(f, "key"));
      c["name"] = text_of(member(f, "name"));
      custom.push_back(c);
    }
  }
  return {{"repair", complete_fund(member(stored, "repair"), "per_share")},
          {"rolling", complete_fund(member(stored, "rolling"), "per_apartment")},
          {"custom", custom}};
}

// Applies one fund's change; `amount_keys` are the members that may carry its amount.
void merge_fund(json& target, const json& patch, const std::string& field, std::initializer_list<const char*> amount_keys,
                Errors& errors) {
  if (!patch.is_object()) {
    errors.add(field, "Fondul trebuie trimis ca obiect.");
    return;
  }
  if (!member(patch, "enabled").is_null()) {
    if (patch["enabled"].is_boolean()) target["enabled"] = patch["enabled"].get<bool>();
    else errors.add(field + ".enabled", "Alege dacă fondul este activ.");
  }
  if (!member(patch, "method").is_null()) {
    auto method = text_of(patch["method"]);
    if (std::find(std::begin(kFundMethods), std::end(kFundMethods), method) != std::end(kFundMethods)) target["method"] = method;
    else errors.add(field + ".method", "Modul de colectare este pe cota-parte sau pe apartament.");
  }
  // Only the first amount member present is read, and the loop stops there whether it passes or
  // not. A repair patch with annual_amount 1200 and amount 100 uses 1200.
  for (auto key : amount_keys) {
    const auto& v = member(patch, key);
    if (v.is_null()) continue;
    double lei = 0;
    std::int64_t bani = 0;
    if (!read_number(v, lei) || lei < 0 || !lei_to_bani(lei, bani)) {
      errors.add(field + "." + key, "Scrie o sumă de cel puțin 0 lei, cu cel mult două zecimale.");
    } else {
      target["amount_bani"] = bani;
    }
    break;  // the first amount member present is the amount (the others repeat it)
  }
  // An empty or null date clears the decision date; any other must be a real YYYY-MM-DD date.
  if (patch.contains("ag_decision_date")) {
    auto date = trim(text_of(patch["ag_decision_date"]));
    if (date.empty()) target["ag_decision_date"] = nullptr;
    else if (is_calendar_date(date)) target["ag_decision_date"] = date;
    else errors.add(field + ".ag_decision_date", "Data hotărârii nu este o dată validă.");
  }
  if (patch.contains("ag_decision_number")) {
    const auto& raw = patch["ag_decision_number"];
    auto number = trim(text_of(raw));
    // Allows at most 50 UTF-8 characters, and the text must pass the single-line check.
    if (!raw.is_null() && !raw.is_string()) errors.add(field + ".ag_decision_number", "Numărul hotărârii trebuie să fie text.");
    else if (utf8_length(number) > 50 || !check_text(number, TextKind::Line).empty())
      errors.add(field + ".ag_decision_number", "Numărul hotărârii are cel mult 50 de caractere, pe un rând.");
    else target["ag_decision_number"] = number.empty() ? json(nullptr) : json(number);
  }
}

}  // namespace

// Takes JSON numbers and numeric strings. A string is trimmed and must be consumed whole by
// from_chars, so "12 lei" and "1,5" fail. "inf" and "nan" parse but fail the finiteness check.
bool read_number(const json& value, double& out) {
  if (value.is_number()) {
    out = value.get<double>();
    return std::isfinite(out);
  }
  if (!value.is_string()) return false;
  const auto text = trim(value.get<std::string>());
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && stop == end && std::isfinite(out);
}

// A value is refused when it is more than a relative 1e-6 from whole bani. 12.34 gives 1233.9999…
// and rounds to 1234. 12.345 gives 1234.5, a difference of 0.5, and is refused. The 1e13 lei bound
// keeps bani within exact doubles.
bool lei_to_bani(double lei, std::int64_t& bani) {
  if (!std::isfinite(lei) || std::fabs(lei) > 1.0e13) return false;
  const double scaled = lei * 100.0;
  const double whole = std::round(scaled);
  if (std::fabs(scaled - whole) > 1e-6 * std::max(1.0, std::fabs(scaled))) return false;
  bani = static_cast<std::int64_t>(whole);
  return true;
}

double bani_to_lei(std::int64_t bani) { return static_cast<double>(bani) / 100.0; }

json complete_settings(const json& stored) {
  return {{"penalties", complete_penalties(member(stored, "penalties"))},
          {"billing", complete_billing(member(stored, "billing"))},
          {"receipt", complete_receipt(member(stored, "receipt"))},
          {"meter_reading", complete_meter_reading(member(stored, "meter_reading"))},
          {"payments", complete_payments(member(stored, "payments"))},
          {"reconciliation", complete_reconciliation(member(stored, "reconciliation"))}};
}

// Funds are copied from the stored value unchanged, not completed. A null patch answers the
// completed settings without errors. Only sections present and non-null are merged, and the
// settings are answered even when errors were collected.
SettingsOutcome merge_settings(const json& stored, const json& patch, const SettingsContext& context) {
  SettingsOutcome outcome;
  outcome.settings = complete_settings(stored);
  if (stored.is_object() && stored.contains("funds")) outcome.settings["funds"] = stored["funds"];
  Errors errors{outcome.errors};
  if (patch.is_null()) return outcome;
  if (!patch.is_object()) {
    errors.add("settings", "Setările trebuie trimise ca obiect.");
    return outcome;
  }
  auto& s = outcome.settings;
  if (!member(patch, "penalties").is_null()) merge_penalties(s["penalties"], patch["penalties"], errors);
  if (!member(patch, "billing").is_null()) merge_billing(s["billing"], patch["billing"], errors);
  if (!member(patch, "receipt").is_null()) merge_receipt(s["receipt"], patch["receipt"], context, errors);
  if (!member(patch, "meter_reading").is_null()) merge_meter_reading(s["meter_reading"], patch["meter_reading"], errors);
  if (!member(patch, "payments").is_null()) merge_payments(s["payments"], patch["payments"], errors);
  if (!member(patch, "reconciliation").is_null())
    merge_reconciliation(s["reconciliation"], patch["reconciliation"], errors);
  return outcome;
}

// Unlike merge_settings, a null patch is refused here.
SettingsOutcome merge_funds(const json& stored, const json& patch) {
  SettingsOutcome outcome;
  outcome.settings = complete_funds(stored);
  Errors errors{outcome.errors};
  if (!patch.is_object()) {
    errors.add("funds", "Fondurile trebuie trimise ca obiect.");
    return outcome;
  }
  auto& f = outcome.settings;
  if (!member(patch, "repair").is_null())
    merge_fund(f["repair"], patch["repair"], "funds.repair", {"annual_amount", "amount"}, errors);
  if (!member(patch, "rolling").is_null()) merge_fund(f["rolling"], patch["rolling"], "funds.rolling", {"amount"}, errors);
  if (!member(patch, "custom").is_null()) {
    const auto& list = patch["custom"];
    if (!list.is_array() || list.size() > 30) {
      errors.add("funds.custom", "Fondurile speciale se trimit ca listă (cel mult 30).");
    } else {
      json next = json::array();
      // Takes the highest numeric suffix among existing "custom_" keys, so new keys never reuse
      // one. With custom_2 and custom_5 stored, the next new fund gets custom_6.
      int highest = 0;
      for (const auto& old : f["custom"]) {
        auto key = old["key"].get<std::string>();
        if (key.rfind("custom_", 0) == 0) highest = std::max(highest, std::atoi(key.c_str() + 7));
      }
      for (size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        const std::string field = "funds.custom." + std::to_string(i);
        // A known key keeps its stored values under the change; a new fund starts empty and enabled.
        json fund = {{"enabled", true}, {"method", "per_apartment"}, {"amount_bani", 0},
                     {"ag_decision_date", nullptr}, {"ag_decision_number", nullptr}};
        std::string key = text_of(member(item, "key"));
        bool known = false;
        for (const auto& old : f["custom"])
          if (!key.empty() && old["key"] == key) fund = old, known = true;
        if (!known) key = "custom_" + std::to_string(++highest);
        merge_fund(fund, item, field, {"amount"}, errors);
        auto name = trim(text_of(member(item, "name")));
        // A known fund whose item omits "name" keeps its stored name, while an empty "name" clears
        // it. Only enabled funds need a name. A fund with errors is still added to the list.
        if (name.empty() && known && !item.contains("name")) name = fund.value("name", "");
        if (name.empty() && fund["enabled"] == true) errors.add(field + ".name", "Scrie numele fondului.");
        else if (utf8_length(name) > 120 || !check_text(name, TextKind::Line).empty())
          errors.add(field + ".name", "Numele fondului are cel mult 120 de caractere, pe un rând.");
        fund["key"] = key;
        fund["name"] = name;
        next.push_back(fund);
      }
      f["custom"] = next;
    }
  }
  return outcome;
}

json funds_json(const json& stored) {
  auto f = complete_funds(stored);
  // fund is taken by value, so the completed funds stay unchanged.
  auto lei = [](json fund, bool annual) {
    const auto bani = fund["amount_bani"].get<std::int64_t>();
    fund.erase("amount_bani");
    fund["amount"] = bani_to_lei(bani);
    if (annual) {
      fund["annual_amount"] = bani_to_lei(bani);
      // The monthly share of the annual amount, to the ban (the rest falls on the last month).
      fund["monthly"] = bani_to_lei(bani / 12);
    }
    return fund;
  };
  json custom = json::array();
  for (const auto& c : f["custom"]) custom.push_back(lei(c, false));
  return {{"repair", lei(f["repair"], true)}, {"rolling", lei(f["rolling"], false)}, {"custom", custom}};
}

// Accepts only YYYY-MM-DD with year 1900 or later and the Gregorian leap rule: 2000-02-29 passes,
// 2100-02-29 fails.
bool is_calendar_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  const int y = std::stoi(text.substr(0, 4));
  const int m = std::stoi(text.substr(5, 2));
  const int d = std::stoi(text.substr(8, 2));
  if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Expects a date that passes is_calendar_date. Going through a day count crosses month and year
// ends: 2024-03-01 gives 2024-02-29, and 2025-01-01 gives 2024-12-31.
std::string previous_day(const std::string& date) {
  const int y = std::stoi(date.substr(0, 4));
  const auto m = static_cast<unsigned>(std::stoi(date.substr(5, 2)));
  const auto d = static_cast<unsigned>(std::stoi(date.substr(8, 2)));
  int py = 0;
  unsigned pm = 0, pd = 0;
  civil_from_days(days_from_civil(y, m, d) - 1, py, pm, pd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", py, pm, pd);
  return buf;
}

// Romanian counts take "de" unless they are 0 or 1 or their last two digits are 1–19. 19 and 112
// go without it, 20 and 100 take it. The sign is kept in the text but ignored in the rule.
std::string count_with_de(std::int64_t count, const std::string& singular, const std::string& plural) {
  const auto n = count < 0 ? -count : count;
  const auto last_two = n % 100;
  std::string word = n == 1 ? singular : plural;
  bool with_de = n != 1 && n != 0 && !(last_two >= 1 && last_two <= 19);
  return std::to_string(count) + (with_de ? " de " : " ") + word;
}

}  // namespace dv::domain
