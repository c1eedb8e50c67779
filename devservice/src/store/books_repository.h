// The cash book and the bank books of one association: the entries of a date range, their totals and
// the balance up to a day, entries written by hand, and the provider invoice a cash payment settles.
// Amounts in bani.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct CashEntryRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string entry_date;
  std::string type;  // income, expense
  std::int64_t amount_bani = 0;
  std::string document_type = "chitanta";
  std::optional<std::string> document_number;
  std::string description;
  std::optional<std::string> category;
  std::optional<std::string> notes;
  std::optional<std::int64_t> receipt_id;
  std::optional<std::int64_t> provider_invoice_id;
  std::optional<std::int64_t> created_by;
};

struct CashTotals {
  std::int64_t income_bani = 0;
  std::int64_t expense_bani = 0;
};

// What a cash payment needs to know of the invoice it pays.
struct InvoiceDue {
  std::int64_t id = 0;
  std::string invoice_number;
  std::string provider_name;
  std::string status;
  std::int64_t total_bani = 0;
  std::int64_t paid_bani = 0;
};

struct BankMovementRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t bank_account_id = 0;
  std::string date;
  std::string description;
  std::int64_t signed_bani = 0;  // credit positive, debit negative
  std::optional<std::string> document_number;
  std::optional<std::string> category;
  std::optional<std::string> reference;
  std::optional<std::string> notes;
  std::optional<std::int64_t> receipt_id;
  std::optional<std::int64_t> created_by;
};

class BooksRepository {
 public:
  explicit BooksRepository(Database& db) : m_db(db) {}

  // Entries dated from `from` to `to` (both included), newest first: by date, then by id.
  std::vector<CashEntryRow> cash_entries(std::int64_t tenant_id, const std::string& from, const std::string& to,
                                         std::int64_t limit, std::int64_t offset);
  std::int64_t count_cash_entries(std::int64_t tenant_id, const std::string& from, const std::string& to);
  CashTotals cash_totals(std::int64_t tenant_id, const std::string& from, const std::string& to);
  // Σ income − Σ expense of every entry dated up to `to`.
  std::int64_t cash_balance_until(std::int64_t tenant_id, const std::string& to);
  std::int64_t add_cash_entry(const CashEntryRow& row, std::int64_t now);
  std::optional<CashEntryRow> cash_entry(std::int64_t tenant_id, std::int64_t id);

  std::optional<InvoiceDue> invoice_due(std::int64_t tenant_id, std::int64_t invoice_id);
  // Adds `amount_bani` to what was paid of the invoice; `paid_at` is written when the payment settles it.
  void pay_invoice(std::int64_t tenant_id, std::int64_t invoice_id, std::int64_t amount_bani,
                   std::optional<std::int64_t> paid_at);

  // Every movement of the account, oldest first: by date, then by id.
  std::vector<BankMovementRow> bank_movements(std::int64_t tenant_id, std::int64_t account_id);
  std::int64_t add_bank_movement(const BankMovementRow& row);

 private:
  Database& m_db;
};

}  // namespace dv::store
