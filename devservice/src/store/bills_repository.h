// Bills with their expense rows, the apartments' payments and what each payment settled, the months a
// list was generated for, and the account-sheet entries bills and payments write. Amounts in bani.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/bills.h"
#include "store/database.h"

namespace dv::store {

struct BillLineRow {
  std::int64_t id = 0;
  std::int64_t bill_id = 0;
  std::optional<std::int64_t> category_id;
  std::string category_name;
  std::int64_t amount_bani = 0;
  std::string distribution_method;
  std::optional<double> quantity;
  std::optional<std::string> unit;
  std::string fund;  // "", "repair", "rolling"
  bool penalizable = true;
  std::optional<std::int64_t> total_invoice_bani;
  std::optional<std::string> invoice_number;
  std::optional<std::string> provider_name;
  std::optional<std::string> document_path;
  std::int64_t sort_order = 0;
};

struct BillRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t apartment_id = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::string apartment_number;
  std::optional<std::string> building_name;
  std::optional<std::string> staircase_name;
  std::string apartment_type = "apartment";
  std::string issue_date;
  std::string due_date;
  std::string status;  // derived when read: generated, partially_paid, overdue, paid, carried_forward
  domain::bills::BillMoney money;
  std::int64_t penalizable_bani = 0;
  domain::bills::Kinds paid;
  std::optional<std::int64_t> superseded_by;
  std::optional<std::int64_t> superseded_year;
  std::optional<std::int64_t> superseded_month;
  std::int64_t created_at = 0;
  std::int64_t rest() const { return money.total_due() - paid.total(); }
};

struct BillQuery {
  std::int64_t tenant_id = 0;
  std::string today;  // decides "overdue"
  std::optional<std::int64_t> year;
  std::optional<std::int64_t> month;
  std::optional<std::int64_t> apartment_id;
  std::optional<std::string> status;
  std::optional<std::int64_t> resident_user_id;  // only the apartments this user lives in
  std::int64_t offset = 0;
  std::int64_t limit = 50;
};

struct PaymentRow {
  std::int64_t id = 0;
  std::int64_t apartment_id = 0;
  std::int64_t amount_bani = 0;
  std::string paid_on;
  std::int64_t free_bani = 0;  // not yet settling any bill
};

class BillsRepository {
 public:
  explicit BillsRepository(Database& db) : m_db(db) {}

  std::int64_t create(const BillRow& row);
  void add_line(const BillLineRow& line);
  std::int64_t count_period(std::int64_t tenant_id, std::int64_t year, std::int64_t month);
  std::vector<BillRow> list(const BillQuery& q, std::int64_t& total);
  std::optional<BillRow> find(std::int64_t tenant_id, std::int64_t id, const std::string& today);
  std::vector<BillLineRow> lines(std::int64_t bill_id);
  // Bills of one period, every apartment.
  std::vector<BillRow> period(std::int64_t tenant_id, std::int64_t year, std::int64_t month, const std::string& today);
  // An apartment's bills not yet carried into a later one, oldest period first.
  std::vector<BillRow> live(std::int64_t apartment_id, const std::string& today);
  // Every bill of an apartment, oldest first.
  std::vector<BillRow> of_apartment(std::int64_t apartment_id, const std::string& today);
  // Whether a later period than the given one has bills.
  bool has_later(std::int64_t tenant_id, std::int64_t year, std::int64_t month);

  void supersede(std::int64_t bill_id, std::int64_t by);
  // Bills carried into `bill_id` become live again.
  void restore_superseded(std::int64_t bill_id);
  // Removes a bill, its rows, its allocations and its account-sheet charge.
  void remove(std::int64_t bill_id);

  std::int64_t add_payment(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t amount_bani,
                           const std::string& paid_on, const std::string& description, std::int64_t now);
  // Confirmed payments of an apartment with money left, oldest first.
  std::vector<PaymentRow> free_payments(std::int64_t apartment_id);
  std::int64_t credit(std::int64_t apartment_id);
  std::int64_t paid_total(std::int64_t apartment_id);
  void allocate(std::int64_t payment_id, std::int64_t bill_id, const domain::bills::Kinds& part);

  void mark_period(std::int64_t tenant_id, std::int64_t year, std::int64_t month, const std::vector<std::int64_t>& invoice_ids,
                   std::int64_t now);
  // Forgets the month; the invoices it held and no other generated month holds leave the lists.
  void unmark_period(std::int64_t tenant_id, std::int64_t year, std::int64_t month);

  // Account-sheet entries written by hand rather than by a bill or a payment, within [from, to]:
  // charges (debits) or receipts (credits whose description starts with "Chitanța").
  void drop_hand_made(std::int64_t tenant_id, const std::string& from, const std::string& to, bool charges);
  std::vector<std::pair<std::int64_t, std::int64_t>> balances(std::int64_t tenant_id);  // apartment → bani
  void set_balance(std::int64_t apartment_id, std::int64_t bani);
  // Every unit's balance set to what its account sheet adds up to (charges less credits).
  void balances_from_sheets(std::int64_t tenant_id);

  void ledger_charge(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t bill_id, const std::string& date,
                     const std::string& description, std::int64_t bani);

 private:
  Database& m_db;
};

}  // namespace dv::store
