#include "seed/books_seed.h"

#include <algorithm>

#include "domain/dashboard_figures.h"
#include "store/books_repository.h"

namespace dv::seed {

namespace {

struct Operation {
  bool current_month;  // else the working month
  const char* day;
  const char* type;
  std::int64_t bani;
  const char* document_type;
  const char* document_number;
  const char* description;
  const char* category;  // empty for none
};

// Small amounts next to the month's collections, so the cash box never runs dry.
const Operation kOperations[] = {
    {false, "05", "expense", 9630, "bon_fiscal", "BF 4471", "Becuri și siguranțe pentru casa scării", "reparatii"},
    {false, "24", "expense", 45000, "dispozitie_plata", "DP 12", "Plată servicii curățenie scări", "administrativ"},
    {true, "02", "expense", 18540, "bon_fiscal", "BF 1182", "Materiale de curățenie", "administrativ"},
    {true, "03", "income", 25000, "dispozitie_de_incasare", "DI 3", "Chirie spațiu panou publicitar", ""},
};

}  // namespace

void seed_books(store::Database& db, std::int64_t tenant_id, const std::string& today, std::int64_t now) {
  store::BooksRepository books(db);
  const auto working = domain::working_month(today).key();
  const auto current = today.substr(0, 7);
  for (const auto& op : kOperations) {
    store::CashEntryRow row;
    row.tenant_id = tenant_id;
    // A day of the current month not yet reached is moved back to today.
    row.entry_date = std::min((op.current_month ? current : working) + "-" + op.day, today);
    row.type = op.type;
    row.amount_bani = op.bani;
    row.document_type = op.document_type;
    row.document_number = std::string(op.document_number);
    row.description = op.description;
    if (*op.category) row.category = std::string(op.category);
    books.add_cash_entry(row, now);
  }
}

}  // namespace dv::seed
