// Card payments started from the application: stored when they start, moved once from pending to
// their outcome, and the pending one that holds a bill. Amounts in bani.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct CardPaymentRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t apartment_id = 0;
  std::int64_t user_id = 0;
  std::int64_t amount_bani = 0;
  std::string status = "pending";
  std::string page_token;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> settled_at;
  std::optional<std::int64_t> apartment_payment_id;
  std::vector<std::int64_t> bill_ids;
};

class OnlinePaymentsRepository {
 public:
  explicit OnlinePaymentsRepository(Database& db) : m_db(db) {}

  std::int64_t create(const CardPaymentRow& row);
  std::optional<CardPaymentRow> find(std::int64_t id);
  // The newest payment still pending that names the bill and started at or after `since`.
  std::optional<std::int64_t> pending_on_bill(std::int64_t bill_id, std::int64_t since);
  // Moves the payment from pending to `status`; false when it was no longer pending (another
  // notification got there first), in which case nothing changes.
  bool settle(std::int64_t id, const std::string& status, std::int64_t now);
  // The apartment payment a confirmation booked.
  void link_apartment_payment(std::int64_t id, std::int64_t apartment_payment_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
