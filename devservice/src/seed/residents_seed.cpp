#include "seed/residents_seed.h"

#include <string>
#include <vector>

#include "store/residents_repository.h"

namespace dv::seed {

namespace {

// A plausible CNP: sex and century digit, birth date, county, serial and a check digit computed with
// the official weights, so the demo data passes any check a screen may run on it.
std::string demo_cnp(int index) {
  std::string digits = std::string(index % 2 ? "1" : "2") + std::to_string(60 + index % 30) +
                       (index % 12 + 1 < 10 ? "0" : "") + std::to_string(index % 12 + 1) +
                       (index % 28 + 1 < 10 ? "0" : "") + std::to_string(index % 28 + 1) + "40" +
                       std::to_string(100 + index % 900);
  const int weights[12] = {2, 7, 9, 1, 4, 6, 3, 5, 8, 2, 7, 9};
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (digits[i] - '0') * weights[i];
  int check = sum % 11;
  return digits + std::to_string(check == 10 ? 1 : check);
}

}  // namespace

void seed_people(store::Database& db, std::int64_t tenant_id, domain::UnixTime now) {
  store::ApartmentsRepository apartments(db);
  store::ResidentsRepository residents(db);
  auto page = apartments.list({.tenant_id = tenant_id, .per_page = 1000});
  int index = 0;
  for (auto& a : page.rows) {
    ++index;
    for (const auto& listed : a.residents) {
      if (!listed.is_owner || a.type == "commercial") continue;
      auto r = residents.find(tenant_id, a.id, listed.id);
      if (!r) continue;
      r->cnp = demo_cnp(index);
      r->id_series = "B" + std::string(1, static_cast<char>('A' + index % 26));
      r->id_number = std::to_string(400000 + index * 137);
      r->phone = "07" + std::to_string(21000000 + index * 3457);
      if (index % 4 == 0) r->phone_secondary = "021" + std::to_string(3100000 + index * 11);
      residents.update(*r);
    }
    // Co-owners on a few apartments, one with a tenant beside them.
    if (index % 13 == 2) {
      const std::string family = !a.residents.empty() ? a.residents.front().last_name.value_or("Popescu") : "Popescu";
      residents.add_ownership(tenant_id, {.apartment_id = a.id, .kind = "owner", .first_name = "Andreea",
                                          .last_name = family, .ownership_share = 50.0,
                                          .phone = "0744" + std::to_string(100000 + index)},
                              now);
    }
    if (index % 13 == 7)
      residents.add_ownership(tenant_id, {.apartment_id = a.id, .kind = "tenant", .first_name = "Radu",
                                          .last_name = "Iordache", .phone = "0755" + std::to_string(200000 + index)},
                              now);
    // One resident's own declaration, waiting for the administration.
    if (a.number == "8") {
      store::ResidentRow pending;
      pending.apartment_id = a.id;
      pending.first_name = "Sorina";
      pending.last_name = "Ene";
      pending.quality = "tenant";
      pending.status = "pending";
      pending.move_in_date = "2026-11-01";
      pending.phone = "0766123456";
      apartments.add_resident(tenant_id, pending);
    }
  }
}

}  // namespace dv::seed
