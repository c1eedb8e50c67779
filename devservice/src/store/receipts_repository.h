// Receipts and their items, the cash-book and bank-book entries they write, the reversal of the
// apartment payment a cancelled receipt made, and the receipt counter in the association's settings.
// Amounts in bani.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct ReceiptItemRow {
  std::string category;
  std::int64_t amount_bani = 0;
};

struct ReceiptRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::optional<std::int64_t> apartment_id;
  std::optional<std::string> apartment_number;  // read only
  std::optional<std::string> staircase_name;    // read only
  std::string receipt_number;
  std::string receipt_date;
  std::string payer_name;
  std::int64_t amount_bani = 0;
  std::string payment_method;
  std::string description;
  std::optional<std::string> type;
  std::string status = "issued";
  std::string amount_in_words;
  std::optional<std::int64_t> payment_id;
  std::optional<std::int64_t> cancelled_at;
  std::optional<std::string> cancelled_reason;
  std::optional<std::int64_t> created_by;
  std::int64_t created_at = 0;
  std::vector<ReceiptItemRow> items;
};

struct ReceiptQuery {
  std::int64_t tenant_id = 0;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::int64_t> apartment_id;
  std::int64_t offset = 0;
  std::int64_t limit = 50;
};

struct BookEntry {
  std::int64_t tenant_id = 0;
  std::string date;
  std::string type;  // income, expense
  std::int64_t amount_bani = 0;
  std::string document_type = "chitanta";
  std::string document_number;
  std::string description;
  std::string category;
  std::optional<std::int64_t> receipt_id;
  std::optional<std::int64_t> created_by;
};

class ReceiptsRepository {
 public:
  explicit ReceiptsRepository(Database& db) : m_db(db) {}

  // The receipt with its items; the id it got.
  std::int64_t create(const ReceiptRow& row);
  std::optional<ReceiptRow> find(std::int64_t tenant_id, std::int64_t id);
  // Newest first, by date then id.
  std::vector<ReceiptRow> list(const ReceiptQuery& q, std::int64_t& total);
  bool number_used(std::int64_t tenant_id, const std::string& number);
  // The digit-only numbers already used from `from` on.
  std::set<std::int64_t> numbers_from(std::int64_t tenant_id, std::int64_t from);
  // Marks an issued receipt cancelled; false when it was no longer issued (nothing changed).
  bool mark_cancelled(std::int64_t tenant_id, std::int64_t id, const std::optional<std::string>& reason,
                      std::int64_t user_id, std::int64_t now);

  void add_cash_entry(const BookEntry& entry, std::int64_t now);
  // The association's primary active bank account, else its first active one.
  std::optional<std::int64_t> primary_bank_account(std::int64_t tenant_id);
  // A movement on the account; `signed_bani` is negative for money going out.
  void add_bank_entry(const BookEntry& entry, std::int64_t account_id, std::int64_t signed_bani);

  // The account a receipt's bank-book entry went into.
  std::optional<std::int64_t> bank_account_of(std::int64_t receipt_id);
  // The apartment's balance when it belongs to the association.
  std::optional<std::int64_t> apartment_balance(std::int64_t tenant_id, std::int64_t apartment_id);

  // Whether the payment settled a bill that has since been carried into a later list.
  bool settled_carried_bill(std::int64_t payment_id);
  // Takes a payment back: what it settled on bills is unpaid again, the payment stops counting, and the
  // account sheet gets a debit of its amount (the apartment owes it again).
  void reverse_payment(std::int64_t payment_id, const std::string& date, const std::string& description);

  // The payment's money not settling any bill (the advance it left).
  std::int64_t payment_free(std::int64_t payment_id);

  // "Last First" of the apartment's first owner, else empty.
  std::string owner_name(std::int64_t apartment_id);

  // The receipt counter of the association's settings: the next number and the last issued one.
  void set_counter(std::int64_t tenant_id, std::int64_t next_number, std::int64_t last_issued);

 private:
  Database& m_db;
};

}  // namespace dv::store
