/*
 * Creates an association's providers and, when asked, five months of provider invoices plus one
 * invoice spread over six months. Months are InvoiceMonth values moved with shift. The working
 * month is the one before the Bucharest date of `now`, and each consumption month is invoiced in
 * the month after. Dates are strings from date, and their timestamps come from noon. The state of
 * an invoice (paid, processed, held, partly paid) depends on how far back its consumption month
 * lies and on the provider key.
 */
#include "seed/invoices_seed.h"

#include <cstdio>
#include <map>
#include <string>

#include "store/expense_categories_repository.h"
#include "store/provider_invoices_repository.h"

namespace dv::seed {

namespace {

struct InvoiceMonth {
  int year;
  int month;
};

InvoiceMonth shift(InvoiceMonth m, int by) {
  // Moves through a month index so the year carries: month 1 of year Y shifted by −1 is index 12Y
  // − 1, which is month 12 of year Y − 1.
  int index = m.year * 12 + (m.month - 1) + by;
  return {index / 12, index % 12 + 1};
}

std::string date(InvoiceMonth m, int day) {
  char buf[16];
  // The day is written as given, with no calendar check; callers use days 4 to 28, which every
  // month has.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", m.year, m.month, day);
  return buf;
}

// A date-time at noon of a date, local time, as Unix seconds (winter offset is close enough for a seed).
domain::UnixTime noon(const std::string& d) {
  // Expects YYYY-MM-DD. Ten hours after midnight UTC is noon at a two-hour offset.
  return (domain::days_from_civil(std::stoi(d.substr(0, 4)), static_cast<unsigned>(std::stoi(d.substr(5, 2))),
                                  static_cast<unsigned>(std::stoi(d.substr(8, 2)))) *
          86400) +
         10 * 3600;
}

}  // namespace

void seed_invoices(store::Database& db, std::int64_t tenant_id, domain::UnixTime now, bool with_invoices) {
  store::ProviderInvoicesRepository repo(db);
  struct Provider {
    const char* key;
    const char* name;
    const char* cif;
    const char* iban;
    const char* bank;
  };
  const Provider providers[] = {
      {"water", "Apa Nova București SA", "RO12947574", "RO49RNCB0082044167530001", "BCR"},
      {"power", "Enel Energie Muntenia SA", "RO14506181", "RO02INGB0001000123456789", "ING Bank"},
      {"waste", "Romprest Service SA", "RO5917442", "RO66BTRL04301202N12345XX", "Banca Transilvania"},
      {"heat", "Termoenergetica București SA", "RO41853450", "RO05BRDE445SV12345674450", "BRD"},
      {"clean", "Curățenie Expert SRL", "RO33516278", "RO91BTRLRONCRT0312345601", "Banca Transilvania"},
      {"repair", "Construct Renov SRL", "RO40112233", "RO27RZBR0000060012345678", "Raiffeisen Bank"},
  };
  std::map<std::string, std::int64_t> provider_ids;
  // Providers are looked up by key below and are created even when no invoices follow.
  for (const auto& p : providers)
    provider_ids[p.key] = repo.create_provider({0, tenant_id, p.name, std::string(p.cif), std::string(p.iban),
                                                std::string(p.bank), true, now});
  if (!with_invoices) return;

  std::map<std::string, std::int64_t> columns;
  // Columns are found by name, so every column named in `lines` and the repair fund must exist for
  // the tenant.
  for (const auto& c : store::ExpenseCategoriesRepository(db).list(tenant_id)) columns[c.name] = c.id;

  const auto today = domain::bucharest_date(now);
  const InvoiceMonth current{std::stoi(today.substr(0, 4)), std::stoi(today.substr(5, 2))};
  const InvoiceMonth working = shift(current, -1);

  struct Line {
    const char* provider;
    const char* column;
    const char* prefix;
    std::int64_t base;  // bani in the first seeded month; later months vary around it
  };
  const Line lines[] = {
      {"water", "Apă rece", "ANB", 341257},
      {"heat", "Căldură", "TEB", 852040},
      {"heat", "Apă caldă", "TEB", 289315},
      {"waste", "Salubritate", "RPS", 61890},
      {"power", "Energie electrică părți comune", "EMN", 48212},
      {"clean", "Întreținere", "CEX", 120000},
  };
  // Incremented by each invoice number, so the amount formula sees the already incremented value.
  int serial = 160170;
  // back runs from 4 down to 0, giving consumption months from four before the working month up to
  // the working month. Each is issued the month after, on day 4, and due on day 28.
  for (int back = 4; back >= 0; --back) {
    const InvoiceMonth consumption = shift(working, -back);
    const InvoiceMonth issued = shift(consumption, 1);
    const bool past = back > 0;
    for (const auto& l : lines) {
      store::ProviderInvoiceRow r;
      r.tenant_id = tenant_id;
      r.provider_id = provider_ids[l.provider];
      r.expense_category_id = columns[l.column];
      // The first water invoice, with back 4, is numbered "ANB 7 160170".
      r.invoice_number = std::string(l.prefix) + " " + std::to_string(back + 3) + " " + std::to_string(serial++);
      r.year = consumption.year;
      r.month = consumption.month;
      r.issue_date = date(issued, 4);
      r.due_date = date(issued, 28);
      // Winter months cost a little more; the figures stay realistic and vary month to month.
      r.amount_total_bani = l.base + (back * 7919 + serial * 13) % (l.base / 12);
      r.created_at = noon(r.issue_date);
      r.updated_at = r.created_at;
      // Months before the working month are fully paid on day 20 of the issue month, processed,
      // fully distributed and listed.
      if (past) {
        r.amount_paid_bani = r.amount_total_bani;
        r.paid_at = noon(date(issued, 20));
        r.status = "processed";
        r.distributed_bani = r.amount_total_bani;
        r.in_generated_list = true;
      }
      const std::string key = l.provider;
      if (back == 1 && key == "waste") {
        // Last month's waste invoice: distributed, but only half paid and now overdue.
        r.amount_paid_bani = r.amount_total_bani / 2;
        r.paid_at.reset();
        r.status = "approved";
        r.notes = "Plătită parțial; restul după încasările din luna următoare.";
      }
      // The working month's invoices are issued this month. Apart from the cases below, they stay
      // unpaid with no status set here.
      if (!past) {
        r.due_date = date(current, 28);
        if (key == "power") {
          r.due_date = date(current, 10);  // overdue, unpaid
        } else if (key == "waste") {
          r.amount_paid_bani = 30000;  // partly paid
        } else if (std::string(l.column) == "Apă caldă") {
          r.is_held = true;
          r.notes = "Contestată la furnizor: consumul facturat depășește suma indexurilor.";
        } else if (key == "clean") {
          r.amount_paid_bani = r.amount_total_bani;
          r.paid_at = noon(date(current, 6));
          r.status = "approved";
        }
      }
      r.id = repo.create(r);
      // The working month's heating invoice gets a full-amount payment dated nine days ago, while
      // its paid_at and status stay unset.
      if (!past && key == "heat" && std::string(l.column) == "Căldură")
        repo.add_payment(tenant_id, r.id, r.amount_total_bani, now - 9 * 86400);
    }
  }

  // A roof repair spread over six months on the repair fund, from three months before the working month.
  const InvoiceMonth start = shift(working, -2);
  store::ProviderInvoiceRow repair;
  repair.tenant_id = tenant_id;
  repair.provider_id = provider_ids["repair"];
  repair.expense_category_id = columns["Fond de reparații"];
  repair.invoice_number = "CRV 2 00418";
  repair.year = start.year;
  repair.month = start.month;
  repair.issue_date = date(start, 12);
  repair.due_date = date(shift(start, 1), 12);
  repair.amount_total_bani = 1800000;
  repair.amount_paid_bani = 1800000;
  repair.paid_at = noon(date(shift(start, 1), 10));
  repair.status = "approved";
  repair.distribution_months = 6;
  repair.distribution_start_year = start.year;
  repair.distribution_start_month = start.month;
  // 1800000 bani over six months is 300000 a month; 600000 counts two monthly shares as
  // distributed.
  repair.distributed_bani = 600000;
  repair.in_generated_list = true;
  repair.notes = "Reparație hidroizolație terasă, scara A; se repartizează pe șase luni.";
  repair.created_at = noon(repair.issue_date);
  repair.updated_at = repair.created_at;
  repo.create(repair);
}

}  // namespace dv::seed
