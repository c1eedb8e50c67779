#include "seed/distribution_seed.h"

#include <cstdio>
#include <map>
#include <string>

#include "store/distribution_lines_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_repository.h"
#include "store/provider_invoices_repository.h"
#include "store/readings_repository.h"

namespace dv::seed {

namespace {

std::map<std::string, std::int64_t> type_ids(store::Database& db, std::int64_t tenant_id) {
  std::map<std::string, std::int64_t> out;
  for (const auto& t : store::ExpenseCategoriesRepository(db).utility_types(tenant_id)) out[t.name] = t.id;
  return out;
}

// Every apartment of the association (the exempt one too: it has meters, it just does not pay) gets
// a cold and, optionally, a hot water meter, with an index before the month and the month's reading.
void meters_with_readings(store::Database& db, std::int64_t tenant_id, std::int64_t year, std::int64_t month,
                          bool with_hot, domain::UnixTime now) {
  store::MetersRepository meters(db);
  store::ReadingsRepository readings(db);
  store::DistributionLinesRepository units(db);
  auto types = type_ids(db, tenant_id);
  char date[16];
  std::snprintf(date, sizeof date, "%04lld-%02lld-25", static_cast<long long>(year), static_cast<long long>(month));
  int k = 0;
  for (const auto& u : units.units(tenant_id)) {
    ++k;
    struct Kind {
      const char* type;
      const char* prefix;
      std::int64_t per_person_e3;
    };
    const Kind kinds[] = {{"Apă rece", "AR", 2150}, {"Apă caldă", "AC", 1280}};
    for (const auto& kind : kinds) {
      if (!with_hot && std::string(kind.prefix) == "AC") continue;
      store::MeterRow m;
      m.tenant_id = tenant_id;
      m.apartment_id = u.id;
      m.utility_type_id = types[kind.type];
      m.serial = std::string(kind.prefix) + "-" + std::to_string(40210 + k * 7);
      m.location = "Baie";
      m.initial_index_e3 = 100000 + k * 13579;
      m.installed_at = "2021-04-01";
      m.created_at = now;
      m.id = meters.create(m);
      // A consumption in three decimals that follows the household's size, never zero.
      const std::int64_t persons = u.persons > 0 ? u.persons : 1;
      const std::int64_t consumption = persons * kind.per_person_e3 + (k * 317) % 900 + 125;
      store::ReadingRow r;
      r.tenant_id = tenant_id;
      r.meter_id = m.id;
      r.period_year = year;
      r.period_month = month;
      r.consumption_e3 = consumption;
      r.index_e3 = m.initial_index_e3 + consumption;
      r.reading_date = date;
      r.created_at = now;
      readings.save(r);
    }
  }
}

}  // namespace

void seed_distribution(store::Database& db, std::int64_t demo_id, std::int64_t other_id, domain::UnixTime now) {
  const auto today = domain::bucharest_date(now);
  const auto index = std::stoll(today.substr(0, 4)) * 12 + std::stoll(today.substr(5, 2)) - 2;
  const auto year = index / 12;
  const auto month = index % 12 + 1;
  meters_with_readings(db, demo_id, year, month, true, now);
  meters_with_readings(db, other_id, year, month, false, now);

  store::ProviderInvoicesRepository invoices(db);
  store::DistributionLinesRepository lines(db);
  store::InvoiceQuery q;
  q.tenant_id = demo_id;
  q.year = year;
  q.month = month;
  auto page = invoices.list(q);
  std::map<std::string, std::int64_t> stairs;
  for (const auto& [id, name] : invoices.staircases(demo_id)) stairs[name] = id;

  for (const auto& inv : page.rows) {
    store::DistributionLineRow base;
    base.tenant_id = demo_id;
    base.provider_invoice_id = inv.id;
    base.expense_category_id = inv.expense_category_id;
    base.created_at = base.updated_at = now;
    if (inv.category_name == "Energie electrică părți comune") {
      // The staircases have separate common meters: A's share read off its meter, B takes the rest.
      auto a = base;
      a.amount_bani = inv.amount_total_bani * 46 / 100;
      a.scope_type = "staircase";
      a.scope_id = stairs["A"];
      a.description = "Iluminat și lift, scara A";
      lines.create(a);
      auto b = base;
      b.amount_bani = inv.amount_total_bani - a.amount_bani;
      b.scope_type = "staircase";
      b.scope_id = stairs["B"];
      b.description = "Iluminat și lift, scara B";
      lines.create(b);
    } else if (inv.category_name == "Întreținere") {
      // The administrator has put all but 120,00 lei on lines: the month does not close yet.
      auto l = base;
      l.amount_bani = inv.amount_total_bani - 12000;
      l.description = "Curățenie și administrare";
      lines.create(l);
    }
  }
}

}  // namespace dv::seed
