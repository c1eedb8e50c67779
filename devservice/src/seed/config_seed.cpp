#include "seed/config_seed.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <vector>

#include "domain/bill_documents.h"
#include "domain/clock.h"
#include "domain/tokens.h"
#include "store/apartment_parameters_repository.h"
#include "store/association_repository.h"
#include "store/members_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"

namespace dv::seed {

namespace {

using nlohmann::json;

// The first day of the month `back` months before the month of `today` (YYYY-MM-DD).
std::string month_start(const std::string& today, int back) {
  int year = std::stoi(today.substr(0, 4));
  int month = std::stoi(today.substr(5, 2)) - back;
  while (month < 1) month += 12, --year;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-01", year, month);
  return buf;
}

std::string shifted_date(const std::string& today, int days) {
  int y = 0;
  unsigned m = 0, d = 0;
  auto base = domain::days_from_civil(std::stoi(today.substr(0, 4)), static_cast<unsigned>(std::stoi(today.substr(5, 2))),
                                      static_cast<unsigned>(std::stoi(today.substr(8, 2))));
  domain::civil_from_days(base + days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  return buf;
}

// The highest receipt number the account sheets name ("Chitanța nr. 1234").
std::int64_t last_receipt_number(store::Database& db, std::int64_t tenant_id) {
  auto st = db.prepare("SELECT description FROM apartment_ledger WHERE tenant_id = ? AND description LIKE 'Chitanța nr. %'");
  st.bind(1, tenant_id);
  std::int64_t highest = 0;
  const std::string prefix = "Chitanța nr. ";
  while (st.step()) {
    auto text = st.text(0).substr(prefix.size());
    std::int64_t n = 0;
    for (char c : text) {
      if (c < '0' || c > '9') break;
      n = n * 10 + (c - '0');
    }
    highest = std::max(highest, n);
  }
  return highest;
}

// A card-processor secret key made for this seed alone: 32 random bytes written as hexadecimal, so no
// key is ever built into the service.
std::string config_seed_card_key() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[2 * sizeof bytes + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

struct UnitRef {
  std::int64_t id;
  std::string number;
  std::string staircase;
  std::int64_t persons;
  std::int64_t rooms;
  double surface;
};

std::vector<UnitRef> units_of(store::Database& db, std::int64_t tenant_id) {
  auto st = db.prepare(
      "SELECT a.id, a.number, COALESCE(s.name, ''), a.person_count, COALESCE(a.rooms, 0), COALESCE(a.surface_mp, 0) "
      "FROM apartments a LEFT JOIN staircases s ON s.id = a.staircase_id WHERE a.tenant_id = ? AND a.is_active = 1 "
      "ORDER BY a.id");
  st.bind(1, tenant_id);
  std::vector<UnitRef> out;
  while (st.step())
    out.push_back({st.integer(0), st.text(1), st.text(2), st.integer(3), st.integer(4), st.real(5)});
  return out;
}

}  // namespace

void seed_association_config(store::Database& db, std::int64_t demo_id, std::int64_t villa_id, std::int64_t now,
                             const std::string& mail_domain) {
  const auto today = domain::bucharest_date(now);
  store::AssociationRepository association(db);
  store::UsersRepository users(db);
  auto user = [&](const char* local) {
    auto u = users.find_by_email(std::string(local) + "@" + mail_domain);
    return u ? u->id : std::int64_t{0};
  };

  // Identity, the account on documents and the rules.
  auto demo = *association.find(demo_id);
  demo.fiscal_code = "31894520";
  demo.city = "București";
  demo.county = "Sector 3";
  demo.iban = "RO56RNCB0082044112340001";
  demo.bank_name = "Banca Demo, sucursala Sector 3";
  const auto last_receipt = last_receipt_number(db, demo_id);
  json settings = {
      {"penalties", {{"enabled", true}, {"rate_per_day", 0.2}, {"daily_rate", 0.2}, {"start_day_after_due", 30},
                     {"start_after_days", 30}, {"max_percent", 100}, {"max_percentage", 100}}},
      {"billing", {{"issue_day", 25}, {"due_days", 20}, {"currency", "RON"}}},
      {"receipt", {{"series", "CHT"}, {"next_number", last_receipt + 1}, {"reset", "continuous"},
                   {"last_issued_number", last_receipt}}},
      {"meter_reading", {{"mode", "all"}, {"periods", {{"all", {{"start_day", 15}, {"end_day", 25}}}}}}},
      {"payments", {{"provider_paid_policy", "on_approval"}, {"bank_confirmation_alert_days", 7},
                    {"documents", {{"cash", "receipt"}, {"bank_transfer", "confirmation"}, {"online", "confirmation"},
                                   {"reconciliation", "receipt"}}},
                    {"confirmation_series", "CPL"}}},
      {"funds", {{"rolling", {{"enabled", true}, {"method", "per_apartment"}, {"amount_bani", 15000},
                              {"ag_decision_date", "2025-03-20"}, {"ag_decision_number", "3/2025"}}},
                 {"repair", {{"enabled", true}, {"method", "per_share"}, {"amount_bani", 2400000},
                             {"ag_decision_date", "2025-03-20"}, {"ag_decision_number", "3/2025"}}},
                 {"custom", json::array({{{"key", "custom_1"}, {"name", "Fond lift"}, {"enabled", true},
                                          {"method", "per_apartment"}, {"amount_bani", 2500},
                                          {"ag_decision_date", "2025-09-18"}, {"ag_decision_number", "7/2025"}}})}}},
  };
  demo.settings = settings.dump();
  association.update(demo);
  // The demo's logo, printed on its payment lists; the villa has none.
  store::TenantsRepository(db).set_logo(demo_id, domain::documents::emblem_png(192, 0x2F5D8A));

  // Residents of the demo block pay by card: keys verified and payments switched on by the
  // administrator. The villa has no card payments.
  store::OnlinePaymentRow card;
  card.merchant_id = "44840981234";
  card.secret_key = config_seed_card_key();
  card.mode = "test";
  card.verified = true;
  card.verified_at = now - 30 * 86400;
  card.last_result = "success";
  card.enabled = true;
  card.enabled_at = now - 30 * 86400;
  card.enabled_by = user("demo.admin");
  association.save_online_payments(demo_id, card);

  auto villa = *association.find(villa_id);
  villa.fiscal_code = "42377180";
  villa.city = "Cluj-Napoca";
  villa.county = "Cluj";
  association.update(villa);

  // Two bank accounts: the current account the dues come into, and the repair fund's savings.
  store::BankAccountRow current;
  current.tenant_id = demo_id;
  current.account_name = "Cont curent";
  current.iban = *demo.iban;
  current.bank_name = "Banca Demo";
  current.opening_balance_bani = 1250000;
  current.is_primary = true;
  current.notes = "Contul în care se încasează cotele de întreținere.";
  current.id = association.create_bank_account(current, now);
  association.add_bank_movement(demo_id, current.id, shifted_date(today, -20), "Încasări cote de întreținere", 842050);
  association.add_bank_movement(demo_id, current.id, shifted_date(today, -12), "Plată furnizor apă", -315000);
  store::BankAccountRow savings;
  savings.tenant_id = demo_id;
  savings.account_name = "Fond de reparații";
  savings.account_type = "savings";
  savings.iban = "RO21INGB0000999901234567";
  savings.bank_name = "Banca Exemplu";
  savings.opening_balance_bani = 4000000;
  savings.id = association.create_bank_account(savings, now);
  association.add_bank_movement(demo_id, savings.id, shifted_date(today, -25), "Colectare fond de reparații", 200000);

  // What waits for an administrator: an invitation to a full-control role awaiting a second
  // administrator, an ordinary invitation awaiting acceptance, and a raise awaiting confirmation.
  store::MembersRepository members(db);
  const auto admin = user("demo.admin");
  members.create_invitation(demo_id, "Ana Vasilescu", "ana.vasilescu@" + mail_domain, "admin", {},
                            domain::token_hash(domain::random_token()), true, now + 5 * 86400, admin, now - 2 * 86400);
  members.create_invitation(demo_id, "Paul Ene", "paul.ene@" + mail_domain, "treasurer", {},
                            domain::token_hash(domain::random_token()), false, now + 6 * 86400, admin, now - 86400);
  members.create_role_change(demo_id, user("demo.vicepresedinte"), "vice_president", "president", admin, now - 3 * 86400);

  // Payment confirmations issued for bank transfers.
  auto units = units_of(db, demo_id);
  const std::int64_t amounts[] = {21345, 18000, 30260, 25010, 19875};
  for (int i = 0; i < 5; ++i) {
    store::PaymentConfirmationRow c;
    char number[16];
    std::snprintf(number, sizeof number, "CPL-%06d", i + 1);
    c.confirmation_number = number;
    c.payment_date = shifted_date(today, -40 + i * 8);
    c.payment_kind = "bank_transfer";
    c.amount_bani = amounts[i];
    c.status = i == 2 ? "cancelled" : "issued";
    association.add_payment_confirmation(demo_id, units[static_cast<size_t>(i * 3 + 1)].id, c, now);
  }

  // Dated parameters: the technical sheet's usable surfaces and radiator elements since the start of
  // last year, and two person declarations that changed three months ago.
  store::ApartmentParametersRepository parameters(db);
  const auto sheet_date = std::to_string(std::stoi(today.substr(0, 4)) - 1) + "-01-01";
  for (const auto& u : units) {
    if (u.surface > 0)
      parameters.record(demo_id, u.id, "surface_useful", static_cast<std::int64_t>(u.surface * 0.86 * 100) * 100,
                        sheet_date, std::string("Fișa tehnică a blocului"), std::nullopt, now);
    parameters.record(demo_id, u.id, "radiator_elements", (u.rooms * 8 + 6) * 10000, sheet_date,
                      std::string("Fișa tehnică a blocului"), std::nullopt, now);
  }
  const auto declared = month_start(today, 3);
  for (const auto& u : units) {
    if (u.number != "3" && u.number != "24") continue;
    // The register holds the declared count; before the declaration one more person lived there.
    parameters.record(demo_id, u.id, "persons", u.persons * 10000, declared, std::string("Declarație de persoane"),
                      admin, now, (u.persons + 1) * 10000);
  }

  // A section for staircase A and a group of the top floors, which share the drying room.
  std::vector<std::int64_t> stair_a, top_floors;
  for (const auto& u : units) {
    if (u.staircase == "A") stair_a.push_back(u.id);
    const int n = std::atoi(u.number.c_str());
    if ((n >= 17 && n <= 20) || (n >= 37 && n <= 40)) top_floors.push_back(u.id);
  }
  auto section = parameters.create_area(demo_id, "Tronson A", "section", now);
  parameters.set_area_apartments(section, stair_a);
  auto group = parameters.create_area(demo_id, "Grup uscătorie", "group", now);
  parameters.set_area_apartments(group, top_floors);
}

}  // namespace dv::seed
