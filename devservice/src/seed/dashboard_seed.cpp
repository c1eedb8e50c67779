#include "seed/dashboard_seed.h"

#include <map>
#include <vector>

#include "domain/dashboard_figures.h"
#include "store/apartments_write_repository.h"

namespace dv::seed {

void seed_dashboard_history(store::Database& db, std::int64_t tenant_id, const std::string& today) {
  // Each apartment's first charge: the sheet is extended backwards with the same monthly charge.
  struct Sheet {
    std::string first_date;
    std::int64_t monthly = 0;
  };
  std::map<std::int64_t, Sheet> sheets;
  {
    auto st = db.prepare(
        "SELECT a.id, (SELECT l.entry_date || '|' || l.debit_bani FROM apartment_ledger l "
        "WHERE l.apartment_id = a.id AND l.debit_bani > 0 ORDER BY l.entry_date, l.id LIMIT 1) "
        "FROM apartments a WHERE a.tenant_id = ? AND a.is_active = 1 ORDER BY a.id");
    st.bind(1, tenant_id);
    while (st.step()) {
      if (st.is_null(1)) continue;
      const auto first = st.text(1);
      const auto bar = first.find('|');
      sheets[st.integer(0)] = {first.substr(0, bar), std::stoll(first.substr(bar + 1))};
    }
  }
  store::ApartmentsWriteRepository ledger(db);
  const auto now = domain::Month::of_date(today);
  int receipt = 800;
  for (const auto& [id, sheet] : sheets) {
    // Twelve months of paid maintenance in all: each month's list is paid in the middle of the next.
    const auto first = domain::Month::of_date(sheet.first_date);
    for (int back = 12; back >= 1; --back) {
      const auto m = now.plus(-back);
      if (!(m.key() < first.key())) break;
      const auto pay = m.plus(1).key() + "-15";
      ledger.add_ledger_entry(tenant_id, id, {0, m.last_day(), "Întreținere " + m.label(), sheet.monthly, 0});
      ledger.add_ledger_entry(tenant_id, id, {0, pay, "Chitanța nr. " + std::to_string(receipt++), 0, sheet.monthly});
    }
  }
}

}  // namespace dv::seed
