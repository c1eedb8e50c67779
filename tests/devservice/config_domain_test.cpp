// The association configuration's pure rules: IBAN and CUI checks, the settings merge with every
// check of the settings screen, the funds, the parameter values and the date helpers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/apartment_parameters.h"
#include "domain/association_settings.h"
#include "domain/fiscal_codes.h"
#include "domain/payment_keys.h"

namespace dv::domain {
namespace {

using nlohmann::json;

// The expected messages are shared constants so that several cases compare against exactly the
// same text; an empty problem string means the input is accepted.
const std::string kIbanForm =
    "IBAN-ul trebuie să înceapă cu două litere și două cifre, apoi cifre și litere (ex.: RO49AAAA1B31007593840000).";
const std::string kIbanDigits = "IBAN-ul nu este valid: cifrele de control nu se potrivesc.";
const std::string kCuiControl = "CUI-ul nu este valid: cifra de control nu se potrivește.";
const std::string kCuiForm = "CUI-ul are între 2 și 10 cifre, cu sau fără prefixul RO.";

// Each typed value goes through normalize_iban first, which removes blanks and upper-cases
// letters, so the lower-case spaced form is accepted and compared as the compact one. The cases
// separate three checks. The form check requires two letters, two check digits, then only letters
// and digits, with a minimum length and no punctuation. The 34-character limit has its own
// message. The check digits must match, which a single mistyped digit or swapped check digits
// break.
TEST(FiscalCodes, IbanFormAndCheckDigits) {
  struct Case {
    const char* typed;
    std::string problem;
  } cases[] = {
      {"RO49AAAA1B31007593840000", ""},
      {"ro49 aaaa 1b31 0075 9384 0000", ""},       // stored without blanks, in upper case
      {"RO49AAAA1B31007593840001", kIbanDigits},    // one mistyped digit
      {"RO94AAAA1B31007593840000", kIbanDigits},    // swapped check digits
      {"RO4AAAA1B31007593840000", kIbanForm},       // one check digit only
      {"RO49AAAA1B3", kIbanForm},                   // too short
      {"RO49AAAA1B31-07593840000", kIbanForm},
      {"RO49AAAA1B3100759384000000000000000", "IBAN-ul nu poate depăși 34 de caractere."},
      {"GB82WEST12345698765432", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(iban_problem(normalize_iban(c.typed)), c.problem) << c.typed;
}

// cui_problem receives the raw text and strips an optional RO prefix in either case, with or
// without a blank after it. It then needs 2 to 10 digits, otherwise it reports the form message;
// empty input gets the form message too. A computed control value of 10 must be treated as digit
// 0, which the 10000130 case covers.
TEST(FiscalCodes, CuiControlDigit) {
  struct Case {
    const char* typed;
    std::string problem;
  } cases[] = {
      {"31894520", ""},
      {"RO 31894520", ""},
      {"ro31894520", ""},
      {"10000130", ""},          // a sum that gives 10 becomes control digit 0
      {"RO12345678", kCuiControl},
      {"31894521", kCuiControl},
      {"1", kCuiForm},
      {"12345678901", kCuiForm},
      {"RO12A45678", kCuiForm},
      {"", kCuiForm},
  };
  for (const auto& c : cases) EXPECT_EQ(cui_problem(c.typed), c.problem) << c.typed;
}

// The merchant id must be digits only, with no blanks. The secret key must be hexadecimal of even
// length within bounds: 32 passes, 31 and 33 fail, a trailing 'g' fails as non-hex, and 130 fails
// although it is even and hexadecimal, so there is an upper bound. mask_secret shows four bullets
// followed by only the last four characters.
TEST(PaymentKeys, FormsAndMask) {
  EXPECT_EQ(merchant_id_problem("44840981234"), "");
  EXPECT_NE(merchant_id_problem("ab1"), "");
  EXPECT_NE(merchant_id_problem("4484 0981"), "");
  EXPECT_EQ(secret_key_problem(std::string(32, 'a')), "");
  EXPECT_NE(secret_key_problem(std::string(31, 'a')), "");  // odd length and too short
  EXPECT_NE(secret_key_problem(std::string(33, 'a')), "");  // odd length
  EXPECT_NE(secret_key_problem(std::string(31, 'a') + "g"), "");
  EXPECT_NE(secret_key_problem(std::string(130, 'a')), "");
  EXPECT_EQ(mask_secret("00112233445566778899AABBCCDDEEFF"), "••••EEFF");
}

// The stored settings of an association whose rate and cap were written under the older names.
json stored() {
  // daily_rate, start_after_days and max_percentage are the older key names, and the currency is
  // lower case so the tests can see it upper-cased. last_issued_number 100 is the value that the
  // next_number checks compare against.
  return {{"penalties", {{"enabled", true}, {"daily_rate", 0.1}, {"start_after_days", 15}, {"max_percentage", 50}}},
          {"billing", {{"issue_day", 20}, {"due_days", 15}, {"currency", "ron"}}},
          {"receipt", {{"series", "CHT"}, {"next_number", 101}, {"last_issued_number", 100}}}};
}

// complete_settings fills every missing key with its default. A renamed field is written under
// both its new and its old name, so readers of either name see the stored 0.1. Started from an
// empty object, it yields the whole default tree.
TEST(SettingsMerge, CompletesDefaultsUnderBothNames) {
  auto s = complete_settings(stored());
  EXPECT_EQ(s["penalties"]["rate_per_day"], 0.1);
  EXPECT_EQ(s["penalties"]["daily_rate"], 0.1);
  EXPECT_EQ(s["penalties"]["start_day_after_due"], 15);
  EXPECT_EQ(s["penalties"]["max_percent"], 50);
  EXPECT_EQ(s["billing"]["currency"], "RON");
  auto empty = complete_settings(json::object());
  EXPECT_EQ(empty["penalties"]["enabled"], true);
  EXPECT_EQ(empty["penalties"]["rate_per_day"], 0.2);
  EXPECT_EQ(empty["penalties"]["start_after_days"], 30);
  EXPECT_EQ(empty["billing"]["issue_day"], 25);
  EXPECT_EQ(empty["receipt"]["series"], "CHT");
  EXPECT_EQ(empty["meter_reading"]["mode"], "all");
  EXPECT_EQ(empty["payments"]["bank_confirmation_alert_days"], 7);
  EXPECT_EQ(empty["payments"]["confirmation_series"], "CPL");
}

TEST(SettingsMerge, PartialChangesKeepEverythingElse) {
  // The context carries the last issued receipt number (100), the same figure the refusal message
  // for next_number quotes.
  SettingsContext ctx{100};
  // A patch holding one key leaves its sibling keys and every other section as stored.
  auto out = merge_settings(stored(), {{"penalties", {{"enabled", false}}}}, ctx);
  ASSERT_TRUE(out.ok()) << out.errors.dump();
  EXPECT_EQ(out.settings["penalties"]["enabled"], false);
  EXPECT_EQ(out.settings["penalties"]["rate_per_day"], 0.1);
  EXPECT_EQ(out.settings["billing"]["issue_day"], 20);

  // Both names may be sent when they carry the same value. due_days 0 is accepted, so that bound
  // is inclusive.
  out = merge_settings(stored(), {{"penalties", {{"rate_per_day", 0.15}, {"daily_rate", 0.15}}}, {"billing", {{"due_days", 0}}}}, ctx);
  ASSERT_TRUE(out.ok()) << out.errors.dump();
  EXPECT_EQ(out.settings["penalties"]["daily_rate"], 0.15);
  EXPECT_EQ(out.settings["penalties"]["start_after_days"], 15);
  EXPECT_EQ(out.settings["billing"]["due_days"], 0);
  EXPECT_EQ(out.settings["billing"]["issue_day"], 20);
}

// Each patch must put its message first in the list under a dotted path of section and new key
// name. An old name such as daily_rate is reported under rate_per_day, and the two names sent with
// different values are refused as a conflict. The limits tested are: rate 0 to 0.2, grace days a
// non-negative integer, cap 0 to 100, issue day 1 to 31, due days 0 to 365, a three-letter
// currency, and next_number at least 1 and above the last issued. Under per_type mode, a lone all
// window reports the first meter type that has no window.
TEST(SettingsMerge, RefusesWhatTheScreenRefuses) {
  struct Case {
    json patch;
    const char* field;
    const char* message;
  } cases[] = {
      {{{"penalties", {{"rate_per_day", 0.21}}}}, "settings.penalties.rate_per_day",
       "Cota zilnică trebuie să fie între 0 și 0,2% (Legea 196/2018, art. 77)."},
      {{{"penalties", {{"daily_rate", -0.01}}}}, "settings.penalties.rate_per_day",
       "Cota zilnică trebuie să fie între 0 și 0,2% (Legea 196/2018, art. 77)."},
      {{{"penalties", {{"rate_per_day", 0.1}, {"daily_rate", 0.2}}}}, "settings.penalties.rate_per_day",
       "Cota zilnică este trimisă sub două nume cu valori diferite."},
      {{{"penalties", {{"start_day_after_due", 2.5}}}}, "settings.penalties.start_day_after_due",
       "Zilele de grație trebuie să fie un număr întreg, 0 sau mai mare."},
      {{{"penalties", {{"max_percent", 100.5}}}}, "settings.penalties.max_percent",
       "Plafonul trebuie să fie între 0 și 100% din suma datorată."},
      {{{"penalties", {{"enabled", "da"}}}}, "settings.penalties.enabled", "Alege dacă penalizările sunt active."},
      {{{"billing", {{"issue_day", 32}}}}, "settings.billing.issue_day", "Ziua emiterii trebuie să fie între 1 și 31."},
      {{{"billing", {{"due_days", 366}}}}, "settings.billing.due_days", "Termenul trebuie să fie între 0 și 365 de zile."},
      {{{"billing", {{"currency", "LE"}}}}, "settings.billing.currency", "Moneda are trei litere (ex.: RON)."},
      {{{"receipt", {{"series", "CHT 2026"}}}}, "settings.receipt.series",
       "Seria are cel mult 10 caractere: litere, cifre și cratime."},
      {{{"receipt", {{"next_number", 100}}}}, "settings.receipt.next_number",
       "Serverul refuză un număr mai mic sau egal cu o chitanță deja emisă (ultima: 100)."},
      {{{"receipt", {{"next_number", 0}}}}, "settings.receipt.next_number", "Numărul trebuie să fie un întreg de cel puțin 1."},
      {{{"meter_reading", {{"mode", "per_type"}, {"periods", {{"all", {{"start_day", 1}, {"end_day", 31}}}}}}}},
       "settings.meter_reading.periods.apa_rece", "Zilele trebuie să fie între 1 și 31."},
      {{{"meter_reading", {{"periods", {{"all", {{"start_day", 20}, {"end_day", 10}}}}}}}},
       "settings.meter_reading.periods.all", "Ziua de început e după cea de sfârșit."},
      {{{"payments", {{"bank_confirmation_alert_days", 0}}}}, "settings.payments.bank_confirmation_alert_days",
       "Alege un număr întreg de zile între 1 și 365."},
      {{{"payments", {{"documents", {{"cash", "chitanta"}}}}}}, "settings.payments.documents.cash",
       "Documentul poate fi chitanță, confirmare de plată sau niciunul."},
      {{{"payments", {{"confirmation_series", "CPL-1"}}}}, "settings.payments.confirmation_series",
       "Seria are 1–8 caractere: litere și cifre."},
  };
  for (const auto& c : cases) {
    // The braces build the SettingsContext with the last issued number 100.
    auto out = merge_settings(stored(), c.patch, {100});
    // The ASSERT prevents errors[c.field][0] from indexing a key that is not there.
    ASSERT_TRUE(out.errors.contains(c.field)) << c.patch.dump() << " → " << out.errors.dump();
    EXPECT_EQ(out.errors[c.field][0], c.message) << c.patch.dump();
  }
}

// Edge values that pass: zero rate, cap and grace days, next_number one above the last issued (101
// over 100), an empty series that falls back to the default, and a lower-case confirmation series
// that is stored upper-cased.
TEST(SettingsMerge, EdgesThatPass) {
  auto out = merge_settings(stored(),
                            {{"penalties", {{"rate_per_day", 0}, {"max_percent", 0}, {"start_day_after_due", 0}}},
                             {"receipt", {{"next_number", 101}, {"series", ""}}},
                             {"payments", {{"confirmation_series", "cpl2"}}}},
                            {100});
  ASSERT_TRUE(out.ok()) << out.errors.dump();
  EXPECT_EQ(out.settings["penalties"]["rate_per_day"], 0.0);
  EXPECT_EQ(out.settings["receipt"]["series"], "CHT");  // empty goes back to the default
  EXPECT_EQ(out.settings["payments"]["confirmation_series"], "CPL2");

  // Switching to one window per meter type stores the four types; the single window is replaced too.
  json four = json::object();
  // per_type mode needs a window for each of the four meter types; all four are given the same
  // days here.
  for (auto t : {"apa_rece", "apa_calda", "gaz", "electricitate"}) four[t] = {{"start_day", 10}, {"end_day", 20}};
  out = merge_settings(stored(), {{"meter_reading", {{"mode", "per_type"}, {"periods", four}}}}, {100});
  ASSERT_TRUE(out.ok()) << out.errors.dump();
  EXPECT_EQ(out.settings["meter_reading"]["mode"], "per_type");
  EXPECT_EQ(out.settings["meter_reading"]["periods"]["gaz"]["start_day"], 10);
}

// merge_funds stores amounts as integer bani, reading numbers and dot-decimal strings alike:
// 1200.5 becomes 120050, 30 becomes 3000 and "10.10" becomes 1010. A custom fund sent with a null
// key receives the next key after the stored custom_1, namely custom_2, and its name is trimmed.
TEST(FundsMerge, AmountsInBaniNamesAndKeys) {
  json stored_funds = {{"custom", json::array({{{"key", "custom_1"}, {"name", "Fond lift"}, {"enabled", true},
                                                {"amount_bani", 2500}}})}};
  auto out = merge_funds(stored_funds,
                         {{"repair", {{"enabled", true}, {"annual_amount", 1200.5}, {"amount", 1200.5}}},
                          {"custom", json::array({{{"key", "custom_1"}, {"name", "Fond lift"}, {"amount", 30}},
                                                  {{"key", nullptr}, {"name", " Fond asfaltare "}, {"amount", "10.10"}}})}});
  ASSERT_TRUE(out.ok()) << out.errors.dump();
  EXPECT_EQ(out.settings["repair"]["amount_bani"], 120050);
  EXPECT_EQ(out.settings["custom"][0]["amount_bani"], 3000);
  EXPECT_EQ(out.settings["custom"][1]["key"], "custom_2");
  EXPECT_EQ(out.settings["custom"][1]["name"], "Fond asfaltare");
  EXPECT_EQ(out.settings["custom"][1]["amount_bani"], 1010);
  // funds_json derives the monthly figure from the annual one, rounding down to the ban: 120050 /
  // 12 = 10004.17 bani, which shows as 100.04.
  auto shown = funds_json(out.settings);
  EXPECT_DOUBLE_EQ(shown["repair"]["monthly"].get<double>(), 100.04);  // 1.200,50 ÷ 12, to the ban below

  struct Case {
    json patch;
    const char* field;
  } refused[] = {
      {{{"rolling", {{"amount", 10.005}}}}, "funds.rolling.amount"},
      {{{"rolling", {{"amount", -1}}}}, "funds.rolling.amount"},
      {{{"rolling", {{"amount", "zece"}}}}, "funds.rolling.amount"},
      {{{"repair", {{"method", "per_person"}}}}, "funds.repair.method"},
      {{{"repair", {{"ag_decision_date", "2025-02-30"}}}}, "funds.repair.ag_decision_date"},
      {{{"custom", json::array({{{"name", ""}, {"enabled", true}}})}}, "funds.custom.0.name"},
  };
  // Every refusal starts from the same stored funds, so the cases stay independent. Errors sit
  // under funds.<fund>.<field>, with the array index as a segment for custom funds. The refused
  // inputs are more than two decimals, a negative or non-numeric amount, an unknown method, an
  // impossible date, and an empty name on an enabled custom fund.
  for (const auto& c : refused) {
    auto r = merge_funds(stored_funds, c.patch);
    EXPECT_TRUE(r.errors.contains(c.field)) << c.patch.dump() << " → " << r.errors.dump();
  }
}

// Integer-only keys such as persons and radiator_elements refuse fractions, while person_days
// accepts them. quota is capped at exactly 100, so 100.00001 is refused. Surfaces must be strictly
// positive, while a custom value may be 0. Negative values and values as large as 2e9 are refused.
TEST(ApartmentParameters, ValueChecks) {
  struct Case {
    const char* key;
    double value;
    const char* problem;
  } cases[] = {
      {"persons", 2.5, "Trebuie să fie un număr întreg (fără zecimale)."},
      {"person_days", 2.5, ""},
      {"radiator_elements", 7.5, "Trebuie să fie un număr întreg (fără zecimale)."},
      {"quota", 100.00001, "Cota-parte indiviză nu poate depăși 100%."},
      {"quota", 100, ""},
      {"surface_total", 0, "Suprafața trebuie să fie mai mare decât 0."},
      {"surface_useful", 0, "Suprafața trebuie să fie mai mare decât 0."},
      {"custom", 0, ""},
      {"persons", -1, "Valoarea nu poate fi negativă."},
      {"custom", 2e9, "Valoarea este prea mare."},
  };
  for (const auto& c : cases) EXPECT_EQ(parameter_value_problem(c.key, c.value), c.problem) << c.key << " " << c.value;
  // to_e4 scales by 10000 and rounds to the nearest unit: 1.23456 gives 12345.6 and then 12346.
  // For 54.3, rounding rather than truncation is what yields exactly 543000 despite the binary
  // fraction.
  EXPECT_EQ(to_e4(1.23456), 12346);
  EXPECT_EQ(to_e4(54.3), 543000);
}

// is_calendar_date requires a zero-padded year-month-day and a day that really exists, leap years
// included. previous_day crosses month and year ends. count_with_de gives the singular only for 1.
// It inserts "de" for 20 but not for 0, 19 or 101.
TEST(Dates, CalendarDaysAndCounts) {
  EXPECT_TRUE(is_calendar_date("2024-02-29"));
  EXPECT_FALSE(is_calendar_date("2025-02-29"));
  EXPECT_FALSE(is_calendar_date("2025-13-01"));
  EXPECT_FALSE(is_calendar_date("2025-1-01"));
  EXPECT_EQ(previous_day("2026-03-01"), "2026-02-28");
  EXPECT_EQ(previous_day("2026-01-01"), "2025-12-31");
  EXPECT_EQ(count_with_de(1, "valoare salvată", "valori salvate"), "1 valoare salvată");
  EXPECT_EQ(count_with_de(19, "valoare salvată", "valori salvate"), "19 valori salvate");
  EXPECT_EQ(count_with_de(20, "valoare salvată", "valori salvate"), "20 de valori salvate");
  EXPECT_EQ(count_with_de(101, "valoare salvată", "valori salvate"), "101 valori salvate");
  EXPECT_EQ(count_with_de(0, "valoare salvată", "valori salvate"), "0 valori salvate");
}

}  // namespace
}  // namespace dv::domain
