// The user's own settings: name, phone and account language, e-mail addresses, two-step sign-in and
// the notification preferences document.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct EmailRow {
  std::int64_t id = 0;
  std::string email;
  bool is_primary = false;
  std::optional<std::int64_t> verified_at;
};

// An apartment the user lives in or owns, with its building.
struct MyApartmentRow {
  std::string number;
  std::optional<std::string> building_name;
  std::optional<std::string> building_address;
  std::optional<std::int64_t> floor;
  std::int64_t tenant_id = 0;
  bool is_owner = false;
};

class ProfileRepository {
 public:
  explicit ProfileRepository(Database& db) : m_db(db) {}

  std::string locale(std::int64_t user_id);
  void update(std::int64_t user_id, const std::string& name, const std::optional<std::string>& phone,
              const std::string& locale);
  void set_two_factor(std::int64_t user_id, bool enabled);

  // Every address of the user, the account's own (primary, verified at creation) first.
  std::vector<EmailRow> emails(std::int64_t user_id);
  // Empty when the user already has that address.
  std::optional<std::int64_t> add_email(std::int64_t user_id, const std::string& email);
  enum class RemoveResult { Removed, NotFound, Primary };
  RemoveResult remove_email(std::int64_t user_id, std::int64_t id);

  std::vector<MyApartmentRow> apartments(std::int64_t user_id);

  // The stored preferences of the user in one association (0 = none), or an empty object.
  nlohmann::json preferences(std::int64_t user_id, std::int64_t tenant_id);
  void save_preferences(std::int64_t user_id, std::int64_t tenant_id, const nlohmann::json& document);

 private:
  void ensure_primary(std::int64_t user_id);
  Database& m_db;
};

}  // namespace dv::store
