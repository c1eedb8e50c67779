// Providers, their invoices, the payments sent to them and the apartments a distribution weighs,
// always scoped to one association. Amounts are whole bani.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct ProviderRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string name;
  std::optional<std::string> fiscal_code;
  std::optional<std::string> iban;
  std::optional<std::string> bank_name;
  bool is_active = true;
  std::int64_t created_at = 0;
};

// The latest payment sent for an invoice that no bank statement has confirmed yet.
struct SentPayment {
  std::int64_t id = 0;
  std::int64_t amount_bani = 0;
  std::int64_t sent_at = 0;
};

struct ProviderInvoiceRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t provider_id = 0;
  std::int64_t expense_category_id = 0;
  std::string invoice_number;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::string issue_date;
  std::optional<std::string> due_date;
  std::int64_t amount_total_bani = 0;
  std::int64_t amount_paid_bani = 0;
  std::string status = "pending";
  std::optional<std::int64_t> paid_at;
  std::string currency = "RON";
  std::optional<std::string> notes;
  std::vector<std::int64_t> staircase_ids;
  std::vector<std::int64_t> excluded_apartment_ids;
  std::optional<std::int64_t> eligible_units;
  std::int64_t distribution_months = 1;
  std::optional<std::int64_t> distribution_start_year;
  std::optional<std::int64_t> distribution_start_month;
  std::optional<std::string> hold_until;
  bool is_held = false;
  std::int64_t distributed_bani = 0;
  bool in_generated_list = false;
  std::optional<std::string> document_path;
  std::string source = "manual";
  bool needs_review = false;
  std::optional<std::int64_t> split_group;
  std::optional<std::int64_t> split_percent;  // hundredths of a percent
  std::optional<std::string> split_label;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Read with the invoice.
  std::string provider_name;
  std::string category_name;
  std::string category_method;
  std::optional<SentPayment> sent_payment;
};

struct InvoiceQuery {
  std::int64_t tenant_id = 0;
  std::optional<std::int64_t> year;
  std::optional<std::int64_t> month;
  std::optional<std::int64_t> provider_id;
  std::optional<std::int64_t> expense_category_id;
  std::int64_t per_page = 100;
  std::int64_t offset = 0;
};

struct InvoicePage {
  std::vector<ProviderInvoiceRow> rows;
  std::int64_t total = 0;
};


struct UnconfirmedPaymentRow {
  std::int64_t id = 0;
  std::int64_t invoice_id = 0;
  std::string provider_name;
  std::string invoice_number;
  std::int64_t amount_bani = 0;
  std::int64_t sent_at = 0;
};

class ProviderInvoicesRepository {
 public:
  explicit ProviderInvoicesRepository(Database& db) : m_db(db) {}

  std::vector<ProviderRow> providers(std::int64_t tenant_id, std::optional<bool> active);
  std::optional<ProviderRow> provider(std::int64_t tenant_id, std::int64_t id);
  std::int64_t create_provider(const ProviderRow& row);

  // Newest consumption month first, then newest issue date.
  InvoicePage list(const InvoiceQuery& query);
  std::optional<ProviderInvoiceRow> find(std::int64_t tenant_id, std::int64_t id);
  std::int64_t create(const ProviderInvoiceRow& row);
  void update(const ProviderInvoiceRow& row);
  void remove(std::int64_t tenant_id, std::int64_t id);
  // How many invoices of the association carry this document (the invoices of one scanned document share it).
  std::int64_t document_users(std::int64_t tenant_id, const std::string& path);

  // Invoices of the provider with the same number (any case, blanks around ignored), or with the same
  // total and issue date; `exclude_id` leaves out the invoice being edited.
  std::vector<ProviderInvoiceRow> similar(std::int64_t tenant_id, std::int64_t provider_id,
                                          const std::string& number, std::optional<std::int64_t> amount_bani,
                                          const std::optional<std::string>& issue_date,
                                          std::optional<std::int64_t> exclude_id);

  // Staircase id → name, for the invoice's area labels.
  std::vector<std::pair<std::int64_t, std::string>> staircases(std::int64_t tenant_id);

  std::int64_t add_payment(std::int64_t tenant_id, std::int64_t invoice_id, std::int64_t amount_bani,
                           std::int64_t sent_at);
  std::vector<UnconfirmedPaymentRow> unconfirmed_payments(std::int64_t tenant_id);
  // The payment's status, or nullopt when the association has no such payment.
  std::optional<std::string> payment_status(std::int64_t tenant_id, std::int64_t id);
  std::optional<UnconfirmedPaymentRow> payment(std::int64_t tenant_id, std::int64_t id);
  void cancel_payment(std::int64_t tenant_id, std::int64_t id, std::int64_t at);

  void audit(std::int64_t tenant_id, std::int64_t user_id, const std::string& action, const std::string& subject_type,
             std::int64_t subject_id, const std::string& details, std::int64_t at);

 private:
  Database& m_db;
};

}  // namespace dv::store
