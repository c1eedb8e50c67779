/*
 * Seeds the two demonstration associations in one transaction: the block and the villa tenants,
 * one user per account-table entry with a shared password hash, the block's 41 units and the
 * villa's six with their residents. The tenant ids, the clock and today's Bucharest date are then
 * handed to the topic seeders in a fixed order before the single commit. The unit numbers, account
 * e-mails and roles set here are what the later seeders look up, so they must be created first.
 */
#include "seed/demo_seed.h"
#include "seed/distribution_seed.h"

#include <cmath>
#include <vector>

#include "domain/tokens.h"
#include "seed/bills_seed.h"
#include "seed/receipts_seed.h"
#include "seed/books_seed.h"
#include "seed/config_seed.h"
#include "seed/heat_seed.h"
#include "seed/dashboard_seed.h"
#include "seed/invoices_seed.h"
#include "seed/messages_seed.h"
#include "seed/meters_seed.h"
#include "seed/notifications_seed.h"
#include "seed/residents_seed.h"
#include "seed/registry_seed.h"
#include "store/apartments_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"

namespace dv::seed {

namespace {

// One demonstration login; its e-mail is local + "@" + the configured mail domain. Entries that
// give only three fields keep the defaults: no two-factor, no platform admin, privacy accepted.
struct Account {
  const char* local;  // before the @
  const char* name;
  // Tested with *a.role below, so an empty string skips the membership.
  const char* role;   // role in the demo association; empty for none
  bool two_factor = false;
  bool platform_admin = false;
  bool privacy_accepted = true;
};

// Units 5 and 6 are later tied to demo.locatar and demo.nou; seed_association_config finds
// demo.admin and demo.vicepresedinte by e-mail.
const Account kAccounts[] = {
    {"demo.admin", "Andrei Popescu", "admin"},
    {"demo.presedinte", "Maria Ionescu", "president"},
    {"demo.vicepresedinte", "Vlad Georgescu", "vice_president"},
    {"demo.secretar", "Elena Dumitrescu", "secretary"},
    {"demo.trezorier", "Radu Stan", "treasurer"},
    {"demo.cenzor", "Ioana Marin", "censor"},
    {"demo.comitet", "Mihai Constantin", "committee_member"},
    {"demo.contabil", "Cristina Stoica", "accountant"},
    {"demo.locatar", "Gabriel Munteanu", "resident"},
    {"demo.2fa", "Ana Radu", "admin", true},
    {"demo.platforma", "Operator Platformă", "", false, true},
    {"demo.nou", "Dan Nedelcu", "resident", false, false, false},
};

// Both name tables hold 20 entries, and every index into them is taken modulo 20.
const char* kLastNames[] = {"Popa",     "Dumitru", "Stoica",   "Gheorghe", "Matei",    "Ciobanu", "Rusu",
                            "Lazăr",    "Toma",    "Barbu",    "Florea",   "Nistor",   "Moldovan", "Preda",
                            "Sandu",    "Vasile",  "Dinu",     "Ene",      "Pavel",    "Zamfir"};
const char* kFirstNames[] = {"Ion",    "Mariana", "Gheorghe", "Elena",  "Constantin", "Ioana", "Vasile",
                             "Adriana", "Nicolae", "Cristina", "Ștefan", "Daniela",    "Florin", "Simona",
                             "Bogdan", "Alina",   "Cătălin",  "Roxana", "Sorin",      "Diana"};

// Surfaces, rooms and declared persons of the four units on a floor.
const double kSurfaces[] = {54.30, 68.75, 67.90, 82.10};
// kPersons is indexed by (position + floor) % 4, so the count rotates from floor to floor: i = 5
// is position 1 on floor 1 and gets kPersons[2] = 1.
const int kRooms[] = {2, 3, 3, 4};
const int kPersons[] = {2, 3, 1, 4};

struct Unit {
  std::int64_t staircase;
  std::string number;
  int floor;
  int rooms;
  double surface;
  int persons;
  std::string type = "apartment";
};

// Four decimals, e.g. 1.234567 → 1.2346.
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

void seed_demo(store::Database& db, const DemoSettings& settings) {
  store::Transaction tx(db);
  store::UsersRepository users(db);
  store::TenantsRepository tenants(db);
  store::ApartmentsRepository apartments(db);
  const auto now = settings.now;
  const auto today = domain::bucharest_date(now);

  store::TenantRow demo;
  demo.name = "Asociația de Proprietari Bloc Demo";
  demo.slug = "asociatia-bloc-demo";
  demo.address = "Str. Exemplului nr. 10, Sector 3, București";
  demo.fiscal_code = "RO12345678";
  demo.id = tenants.create(demo);

  store::TenantRow villa;
  villa.name = "Asociația de Proprietari Vila Test";
  villa.slug = "asociatia-vila-test";
  villa.address = "Str. Livezii nr. 4, Cluj-Napoca";
  villa.section_documents = false;
  villa.section_polls = false;
  villa.id = tenants.create(villa);

  // One hash serves every demonstration account: they share the configured demo password, and
  // hashing it once keeps start-up fast.
  const auto password_hash = domain::hash_password(settings.password);
  // Pointers into the static kAccounts array, so they stay valid for the whole function.
  std::vector<std::pair<const Account*, std::int64_t>> created;
  for (const auto& a : kAccounts) {
    store::UserRow u;
    u.name = a.name;
    u.email = std::string(a.local) + "@" + settings.mail_domain;
    u.password_hash = password_hash;
    u.is_platform_admin = a.platform_admin;
    u.privacy_accepted = a.privacy_accepted;
    u.two_factor_enabled = a.two_factor;
    u.created_at = now;
    u.id = users.create(u);
    if (*a.role) tenants.set_membership(u.id, demo.id, a.role, now);
    created.emplace_back(&a, u.id);
  }
  // Linear search by local part; an unknown name yields 0.
  auto user_id = [&](const char* local) {
    for (auto& [a, id] : created)
      if (std::string(a->local) == local) return id;
    return std::int64_t{0};
  };
  tenants.set_membership(user_id("demo.admin"), villa.id, "admin", now);

  // The demo block: one building, staircases A and B, five floors of four apartments each, and a
  // commercial space on the ground floor of staircase A.
  auto building = apartments.create_building(demo.id, "Bloc Demo", "Str. Exemplului nr. 10");
  auto stair_a = apartments.create_staircase(demo.id, building, "A");
  auto stair_b = apartments.create_staircase(demo.id, building, "B");
  std::vector<Unit> units;
  // Staircase A holds numbers 1–20 and B holds 21–40, with floor i / 4 from 0 to 4 and B's
  // surfaces 0.40 larger. For example s = 1, i = 6 gives number 27 on floor 1, position 2: 3
  // rooms, 68.30 m², kPersons[3] = 4 persons.
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 20; ++i) {
      int pos = i % 4;
      units.push_back({s == 0 ? stair_a : stair_b, std::to_string(s * 20 + i + 1), i / 4, kRooms[pos],
                       kSurfaces[pos] + (s == 1 ? 0.40 : 0.0), kPersons[(pos + i / 4) % 4]});
    }
  }
  units.push_back({stair_a, "S1", 0, 2, 45.20, 0, "commercial"});
  // The sum includes the commercial space, so the shares below add up to about 100.
  double total_surface = 0;
  for (const auto& u : units) total_surface += u.surface;

  const auto locatar = user_id("demo.locatar");
  const auto nou = user_id("demo.nou");
  for (size_t i = 0; i < units.size(); ++i) {
    const auto& u = units[i];
    store::ApartmentRow a;
    a.tenant_id = demo.id;
    a.building_id = building;
    a.staircase_id = u.staircase;
    a.number = u.number;
    a.type = u.type;
    a.floor = u.floor;
    a.rooms = u.rooms;
    a.surface_mp = u.surface;
    a.shares = round4(u.surface / total_surface * 100.0);
    a.person_count = u.persons;
    // Some debts, a few credits, the rest settled.
    if (i % 5 == 2) a.balance_bani = 15075 + static_cast<std::int64_t>(i) * 1310;
    else if (i % 9 == 4) a.balance_bani = -4550;
    a.paperless_slips = i % 6 == 1;
    if (u.number == "17") {
      a.is_exempt = true;
      a.exempt_reason = "Apartament al asociației (spațiu administrativ)";
    }
    if (u.number == "33") a.heating_disconnected = true;
    a.id = apartments.create(a);

    store::ResidentRow owner;
    owner.apartment_id = a.id;
    owner.last_name = kLastNames[i % 20];
    // Because 7 and 20 share no factor, (i * 7) % 20 gives 20 different first names over any 20
    // consecutive units.
    owner.first_name = kFirstNames[(i * 7) % 20];
    owner.is_owner = true;
    owner.is_primary_contact = true;
    owner.quality = "owner";
    owner.move_in_date = "2015-06-01";
    // These two owners are linked to the resident logins, so those accounts see their own
    // apartments.
    if (u.number == "5") {
      owner.user_id = locatar;
      owner.last_name = "Munteanu";
      owner.first_name = "Gabriel";
      owner.email = "demo.locatar@" + settings.mail_domain;
    } else if (u.number == "6") {
      owner.user_id = nou;
      owner.last_name = "Nedelcu";
      owner.first_name = "Dan";
      owner.email = "demo.nou@" + settings.mail_domain;
    }
    // Comes after the branches above, so the commercial unit is always named after the company.
    if (u.type == "commercial") {
      owner.last_name = "SC Farmacia Bloc SRL";
      owner.first_name = "";
    }
    apartments.add_resident(demo.id, owner);
    // Only units with three or more persons get a family member; the commercial space has 0
    // persons.
    if (u.persons >= 3) {
      store::ResidentRow family;
      family.apartment_id = a.id;
      family.last_name = owner.last_name;
      family.first_name = kFirstNames[(i * 7 + 3) % 20];
      family.quality = "family_member";
      family.move_in_date = "2015-06-01";
      apartments.add_resident(demo.id, family);
    }
    // Units with i = 3, 14, 25 and 36 get a former tenant.
    if (i % 11 == 3) {
      // A tenant who moved out keeps the record but is no longer active.
      store::ResidentRow former;
      former.apartment_id = a.id;
      former.last_name = kLastNames[(i + 5) % 20];
      former.first_name = kFirstNames[(i + 2) % 20];
      former.quality = "tenant";
      former.move_in_date = "2019-09-01";
      former.move_out_date = "2023-08-31";
      apartments.add_resident(demo.id, former);
    }
  }

  // The small second association: one house of six apartments.
  auto vila = apartments.create_building(villa.id, "Vila Livezii", "Str. Livezii nr. 4");
  auto vila_stair = apartments.create_staircase(villa.id, vila, "Unică");
  for (int i = 0; i < 6; ++i) {
    store::ApartmentRow a;
    a.tenant_id = villa.id;
    a.building_id = vila;
    a.staircase_id = vila_stair;
    a.number = std::to_string(i + 1);
    a.floor = i / 2;
    a.rooms = 3;
    a.surface_mp = 71.5 + i;
    // The divisor 6 × 71.5 + 15 = 444 is the sum of the surfaces 71.5 to 76.5, so the six shares
    // total about 100.
    a.shares = round4((71.5 + i) / (6 * 71.5 + 15) * 100.0);
    a.person_count = 2 + i % 2;
    a.balance_bani = i == 3 ? 21040 : 0;
    a.id = apartments.create(a);
    store::ResidentRow owner;
    owner.apartment_id = a.id;
    owner.last_name = kLastNames[(i + 10) % 20];
    owner.first_name = kFirstNames[(i + 4) % 20];
    owner.is_owner = true;
    owner.is_primary_contact = true;
    owner.move_in_date = "2018-03-01";
    apartments.add_resident(villa.id, owner);
  }
  // The villa only gets registry, configuration identity, invoices, distribution and heat.
  // Everything else seeds the block alone.
  seed_people(db, demo.id, now);
  seed_registry(db, demo.id, today);
  seed_registry(db, villa.id, today);
  // Needs the accounts and apartments made above: it looks users up by e-mail and writes payment
  // confirmations on the 2nd, 5th, 8th, 11th and 14th active apartments.
  seed_association_config(db, demo.id, villa.id, now, settings.mail_domain);
  seed_invoices(db, demo.id, now, true);
  seed_invoices(db, villa.id, now, false);
  seed_distribution(db, demo.id, villa.id, now);
  seed_meter_history(db, demo.id, now);
  seed_notifications(db, demo.id, now);
  seed_messages(db, demo.id, now, settings.mail_domain);
  seed_heat(db, demo.id, villa.id, now);
  seed_bills(db, demo.id, today, now);
  seed_receipts(db, demo.id, today, now);
  seed_books(db, demo.id, today, now);
  // Extends each apartment's sheet backwards from its earliest debit entry; an apartment with no
  // debit entry gets no history.
  seed_dashboard_history(db, demo.id, today);
  // Nothing above is committed until every seeder has returned.
  tx.commit();
}

}  // namespace dv::seed
