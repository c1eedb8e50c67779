// The aggregate reads behind the dashboard and the analyses: a few grouped queries over the account
// sheets, the provider invoices and the bank accounts, never one query per apartment.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct UnitBalanceRow {
  std::int64_t id = 0;
  std::string number;
  std::int64_t balance_bani = 0;
  std::int64_t person_count = 0;
};

struct UnitChargeRow {
  std::int64_t apartment_id = 0;
  std::int64_t entry_id = 0;
  std::string date;
  std::string description;
  std::int64_t amount_bani = 0;
};

// Sums of one calendar month ("2026-03").
struct MonthSumsRow {
  std::int64_t debit_bani = 0;
  std::int64_t credit_bani = 0;
  std::int64_t receipt_bani = 0;  // credits written as cash receipts
};

struct CategoryTotalRow {
  std::optional<std::int64_t> id;
  std::optional<std::string> name;
  std::int64_t total_bani = 0;
};

struct SheetEntryRow {
  std::int64_t id = 0;
  std::string date;
  std::string description;
  std::int64_t debit_bani = 0;
  std::int64_t credit_bani = 0;
};

class DashboardRepository {
 public:
  explicit DashboardRepository(Database& db) : m_db(db) {}

  // Active apartments, by id.
  std::vector<UnitBalanceRow> active_units(std::int64_t tenant_id);
  // Every charge of the active apartments that owe something, oldest first per apartment.
  std::vector<UnitChargeRow> debtor_charges(std::int64_t tenant_id);
  // Debits and credits of the active apartments per month, from `from_date` on.
  std::map<std::string, MonthSumsRow> month_sums(std::int64_t tenant_id, const std::string& from_date);
  // Per apartment and month, the debits minus credits dated after `after_date` (active apartments).
  std::map<std::int64_t, std::map<std::string, std::int64_t>> net_movements_after(std::int64_t tenant_id,
                                                                                 const std::string& after_date);
  // One apartment's sheet, oldest first.
  std::vector<SheetEntryRow> sheet(std::int64_t tenant_id, std::int64_t apartment_id);

  // What is still to pay on the provider invoices (lei only; cancelled ones left out), and how many of
  // them are past their due date on `today`.
  std::int64_t supplier_debt(std::int64_t tenant_id);
  std::int64_t overdue_supplier_invoices(std::int64_t tenant_id, const std::string& today);
  // Provider invoices per consumption month ("2026-03"), lei only.
  std::map<std::string, std::int64_t> expenses_by_month(std::int64_t tenant_id, const std::string& from_month,
                                                        const std::string& to_month);
  std::vector<CategoryTotalRow> expenses_by_category(std::int64_t tenant_id, int year);
  // Opening balances plus movements of the active lei accounts; nothing without an account.
  std::optional<std::int64_t> bank_balance(std::int64_t tenant_id);

  // Announcements to the apartments the user lives in (and to everyone) that the user has not read.
  std::int64_t unread_announcements(std::int64_t tenant_id, std::int64_t user_id);
  // The active apartments the user lives in.
  std::vector<std::int64_t> apartments_of(std::int64_t tenant_id, std::int64_t user_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
