// The association's own record beyond its name: fiscal identity, the account shown on documents, the
// settings (one JSON document), its bank accounts, the card processor's keys and the payment
// confirmations issued. Always scoped to one association.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct AssociationProfile {
  std::int64_t id = 0;
  std::string name;
  std::string slug;
  std::optional<std::string> fiscal_code;
  std::optional<std::string> address;
  std::optional<std::string> city;
  std::optional<std::string> county;
  std::optional<std::string> iban;
  std::optional<std::string> bank_name;
  std::string settings = "{}";  // JSON text
};

struct BankAccountRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string account_name;
  std::string account_type = "current";
  std::string iban;
  std::string bank_name;
  std::string currency = "RON";
  std::int64_t opening_balance_bani = 0;
  std::int64_t movements_bani = 0;  // read only: the sum of the account's movements
  bool is_active = true;
  bool is_primary = false;
  std::optional<std::string> notes;
};

struct OnlinePaymentRow {
  std::optional<std::string> merchant_id;
  std::optional<std::string> secret_key;
  std::string mode = "live";
  bool legacy = false;
  std::optional<bool> verified;
  std::optional<std::int64_t> verified_at;
  std::optional<std::string> last_result;
  std::optional<std::string> last_message;
  std::string last_checks = "[]";  // JSON text
  bool auto_enable = true;
  bool enabled = false;
  std::optional<std::int64_t> enabled_at;
  std::optional<std::int64_t> enabled_by;
  std::optional<std::string> enabled_by_name;  // read only
};

struct PaymentConfirmationRow {
  std::int64_t id = 0;
  std::string confirmation_number;
  std::string payment_date;
  std::string payment_kind;
  std::int64_t amount_bani = 0;
  std::optional<std::string> apartment_number;
  std::string status;
};

class AssociationRepository {
 public:
  explicit AssociationRepository(Database& db) : m_db(db) {}

  std::optional<AssociationProfile> find(std::int64_t tenant_id);
  // Writes every field of the profile (the caller merged what it was sent).
  void update(const AssociationProfile& profile);

  std::vector<BankAccountRow> bank_accounts(std::int64_t tenant_id);
  std::optional<BankAccountRow> bank_account(std::int64_t tenant_id, std::int64_t id);
  std::int64_t create_bank_account(const BankAccountRow& account, std::int64_t now);
  void update_bank_account(const BankAccountRow& account);
  // Leaves `except_id` the only primary account of the association.
  void clear_other_primaries(std::int64_t tenant_id, std::int64_t except_id);
  void add_bank_movement(std::int64_t tenant_id, std::int64_t account_id, const std::string& date,
                         const std::string& description, std::int64_t amount_bani);

  // The stored keys, or the defaults when the association has none.
  OnlinePaymentRow online_payments(std::int64_t tenant_id);
  void save_online_payments(std::int64_t tenant_id, const OnlinePaymentRow& row);

  std::vector<PaymentConfirmationRow> payment_confirmations(std::int64_t tenant_id, std::int64_t limit,
                                                            std::int64_t offset);
  std::int64_t count_payment_confirmations(std::int64_t tenant_id);
  std::optional<PaymentConfirmationRow> payment_confirmation(std::int64_t tenant_id, std::int64_t id);
  std::int64_t add_payment_confirmation(std::int64_t tenant_id, std::optional<std::int64_t> apartment_id,
                                        const PaymentConfirmationRow& row, std::int64_t now);

  // What the apartments were charged per month, from their account sheets: the average over the
  // months (YYYY-MM) from `from_month` to `to_month` that hold any charge; 0 when none does.
  std::int64_t average_monthly_charges(std::int64_t tenant_id, const std::string& from_month,
                                       const std::string& to_month);

 private:
  Database& m_db;
};

}  // namespace dv::store
