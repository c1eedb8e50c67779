/*
 * Seeds a tenant's books with sample data: a few cash-box entries in the working and current
 * months, then two bank statements of one account that pass through the same parsing and
 * reconciliation path as an uploaded file. The first, in MT940 form, mirrors the bank-book
 * movements dated 40 to 10 days before today, and each of its lines is posted to the book by hand.
 * The second, in camt.053 form, holds new unresolved entries built from units' debts and open
 * invoices. Both statements are derived from bank movements, units and invoices already in the
 * database, so their content depends on what earlier seeding left.
 */
#include "seed/books_seed.h"

#include <algorithm>
#include <map>

#include "domain/bank_statements.h"
#include "domain/bills.h"
#include "domain/dashboard_figures.h"
#include "handlers/reconciliation_posting.h"
#include "store/association_repository.h"
#include "store/books_repository.h"
#include "store/statements_repository.h"

namespace dv::seed {

namespace {

// One cash-box entry; day is a two-digit day appended to the month key that current_month selects.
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

// Whole units, a comma and two decimals, e.g. 9630 → "96,30" and 5 → "0,05".
std::string mt_amount(std::int64_t bani) {
  return std::to_string(bani / 100) + "," + (bani % 100 < 10 ? "0" : "") + std::to_string(bani % 100);
}

// Same as mt_amount with a dot, e.g. 1250 → "12.50".
std::string camt_amount(std::int64_t bani) {
  return std::to_string(bani / 100) + "." + (bani % 100 < 10 ? "0" : "") + std::to_string(bani % 100);
}

// "2026-03-04" → "260304".
std::string yymmdd(const std::string& date) { return date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2); }

// Drops spaces only, so an IBAN written in groups becomes one token.
std::string compact_iban(const std::string& iban) {
  std::string out;
  for (char c : iban)
    if (c != ' ') out.push_back(c);
  return out;
}

// Stores the raw bytes with their hash and the format and IBAN the parser found (empty when it
// found no statement), then runs reconciliation on the stored row and returns the statement id
// that reconciliation reports.
std::int64_t store_statement(store::Database& db, std::int64_t tenant_id, std::int64_t account, const std::string& name,
                             const std::string& bytes, std::int64_t now) {
  store::StatementsRepository repo(db);
  const auto parsed = domain::statements::parse(bytes);
  store::StatementRow row;
  row.tenant_id = tenant_id;
  row.bank_account_id = account;
  row.file_name = name;
  row.sha256 = domain::statements::sha256_hex(bytes);
  row.format = parsed.statement ? parsed.statement->format : "";
  row.account_iban = parsed.statement ? parsed.statement->iban : "";
  row.created_at = now;
  row.id = repo.create(row, bytes);
  return handlers::reconciliation::process(db, row, false, std::nullopt, now).statement.id;
}

// Two statements of the primary account. The older one repeats what the bank book already holds for
// the month before the last ten days (list payments by transfer, the water bill); its lines are marked
// as recorded in the book, so they are neither booked again nor undone from here. The newer one, of
// the last days, is still to be resolved: a unit's exact debt, part of another's, a donation nobody
// is named in, the bank's fee and a provider's invoice. Nothing here changes a balance.
void seed_statements(store::Database& db, std::int64_t tenant_id, const std::string& today, std::int64_t now) {
  store::StatementsRepository repo(db);
  store::BooksRepository books(db);
  // When the lookup finds no account, or the account has no row, no statement is seeded.
  const auto account_id = repo.account_by_iban(tenant_id, "");
  if (!account_id) return;
  const auto account = store::AssociationRepository(db).bank_account(tenant_id, *account_id);
  if (!account) return;
  const auto iban = compact_iban(account->iban);
  const auto from = domain::bills::add_days(today, -40);
  const auto to = domain::bills::add_days(today, -10);

  // Movements before from roll into the opening balance; those from from to to become :61: lines
  // summed in balance. The break assumes date order. E.g. opening 100000, a -5000 movement before
  // from and +20000 inside give opening 95000, balance 20000, closing 115000.
  std::int64_t opening = account->opening_balance_bani, balance = 0;
  std::string lines;
  std::vector<std::int64_t> mirrored;
  for (const auto& m : books.bank_movements(tenant_id, *account_id)) {
    if (m.date < from) {
      opening += m.signed_bani;
      continue;
    }
    if (m.date > to) break;
    const auto bani = m.signed_bani < 0 ? -m.signed_bani : m.signed_bani;
    // Value date YYMMDD, entry date MMDD, D or C, the absolute amount and a reference DV plus the
    // movement id; :86: carries the description.
    lines += ":61:" + yymmdd(m.date) + yymmdd(m.date).substr(2) + (m.signed_bani < 0 ? "D" : "C") + mt_amount(bani) +
             "NTRFNONREF//DV" + std::to_string(m.id) + "\r\n:86:" + m.description + "\r\n";
    balance += m.signed_bani;
    mirrored.push_back(m.id);
  }
  // With no movement in the window no MT940 is stored and nothing is posted, but the camt
  // statement below is still built from opening and balance.
  if (!mirrored.empty()) {
    const auto mt940 = ":20:DV" + yymmdd(to) + "\r\n:25:" + iban + "/RON\r\n:28C:00001/001\r\n:60F:C" + yymmdd(from) +
                       "RON" + mt_amount(opening) + "\r\n" + lines + ":62F:C" + yymmdd(to) + "RON" +
                       mt_amount(opening + balance) + "\r\n-\r\n";
    const auto id = store_statement(db, tenant_id, *account_id, "extras_cont_curent_" + from.substr(0, 7) + ".sta", mt940, now);
    // Each line reconciliation left matched, for review or unmatched (up to 1000) gets one book
    // posting for its full amount and moves to posted, so these movements are not booked a second
    // time.
    for (const auto& line : repo.lines_in_states(id, {"matched", "review", "unmatched"}, 1000)) {
      store::PostingRow p;
      p.line_id = line.id;
      p.target_type = "book";
      p.amount_bani = line.amount_bani;
      repo.add_posting(tenant_id, p, now);
      repo.move_state(line.id, {"matched", "review", "unmatched"}, "posted", std::string("manual"), now,
                      std::string("Înregistrată deja în registrul de bancă."));
    }
    repo.refresh_status(id);
  }

  // The newer statement: a unit owing money with a number no other unit has, a second one, and the
  // oldest open invoice of a provider.
  std::vector<std::pair<std::string, std::int64_t>> owing;
  const auto units = repo.units(tenant_id);
  // Counting numbers first lets the loop skip numbers shared by several units, so each payment
  // detail names exactly one unit; at most two units owing over 10000 bani are taken.
  std::map<std::string, int> numbers;
  for (const auto& u : units) ++numbers[u.number];
  for (const auto& u : units) {
    if (u.debt > 10000 && numbers[u.number] == 1) owing.push_back({u.number, u.debt});
    if (owing.size() == 2) break;
  }
  const auto invoices = repo.open_invoices(tenant_id);
  // Credit entries name the payer as Dbtr, debit entries the payee as Cdtr.
  auto entry = [](std::int64_t bani, bool credit, const std::string& date, const std::string& ref, const std::string& party,
                  const std::string& details) {
    return "<Ntry><Amt Ccy=\"RON\">" + camt_amount(bani) + "</Amt><CdtDbtInd>" + (credit ? "CRDT" : "DBIT") +
           "</CdtDbtInd><BookgDt><Dt>" + date + "</Dt></BookgDt><ValDt><Dt>" + date + "</Dt></ValDt><AcctSvcrRef>" + ref +
           "</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><" + (credit ? "Dbtr" : "Cdtr") + "><Nm>" + party + "</Nm></" +
           (credit ? "Dbtr" : "Cdtr") + "></RltdPties><RmtInf><Ustrd>" + details + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>";
  };
  std::string entries;
  std::int64_t in = 0, out = 0;
  const auto day = [&](int back) { return domain::bills::add_days(today, -back); };
  // Each entry adds to in or out as it is written, so the closing balance agrees with the entries:
  // the first unit's whole debt, 10000 bani from the second, a 5000 donation, a 1250 fee and the
  // first open invoice's remainder.
  if (!owing.empty()) {
    entries += entry(owing[0].second, true, day(6), "DVX-1", "PLATA ONLINE", "Intretinere ap " + owing[0].first);
    in += owing[0].second;
  }
  if (owing.size() > 1) {
    entries += entry(10000, true, day(5), "DVX-2", "STAN MIHAELA", "Plata partiala ap. " + owing[1].first);
    in += 10000;
  }
  entries += entry(5000, true, day(4), "DVX-3", "ASOCIATIA SPORTIVA", "Donatie");
  in += 5000;
  entries += entry(1250, false, day(3), "DVX-4", "BANCA", "Comision administrare cont");
  out += 1250;
  if (!invoices.empty()) {
    const auto& inv = invoices.front();
    entries += entry(inv.remaining, false, day(2), "DVX-5", inv.provider, "Plata factura " + inv.number);
    out += inv.remaining;
  }
  // The second statement opens at the first one's closing plus book movements after to and before
  // the first new entry's day. E.g. closing 115000 and 3000 between give 118000; with in 25000 and
  // out 6250 it closes at 136750.
  const auto closing_before = opening + balance;
  std::int64_t between = 0;  // movements after the first statement, up to the second
  for (const auto& m : books.bank_movements(tenant_id, *account_id))
    if (m.date > to && m.date < day(6)) between += m.signed_bani;
  const auto start = closing_before + between;
  const auto camt =
      "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>"
      "<Acct><Id><IBAN>" + iban + "</IBAN></Id></Acct><Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"RON\">" +
      camt_amount(start) + "</Amt><CdtDbtInd>CRDT</CdtDbtInd></Bal><Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp>"
      "<Amt Ccy=\"RON\">" + camt_amount(start + in - out) + "</Amt><CdtDbtInd>CRDT</CdtDbtInd></Bal>" + entries +
      "</Stmt></BkToCstmrStmt></Document>";
  // now + 60 gives this statement a later creation time than the MT940 one.
  store_statement(db, tenant_id, *account_id, "extras_cont_curent_" + today.substr(0, 7) + ".xml", camt, now + 60);
}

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
    // An empty category leaves the row's category unset.
    if (*op.category) row.category = std::string(op.category);
    books.add_cash_entry(row, now);
  }
  seed_statements(db, tenant_id, today, now);
}

}  // namespace dv::seed
