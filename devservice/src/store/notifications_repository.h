// The notification feed of each user and the devices that receive push notifications.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct NotificationRow {
  std::int64_t id = 0;
  std::string type;
  nlohmann::json data;
  std::optional<std::int64_t> read_at;
  std::int64_t created_at = 0;
};

struct NotificationPage {
  std::vector<NotificationRow> rows;
  std::int64_t total = 0;
};

struct DeviceRow {
  std::int64_t id = 0;
  std::string platform;
  std::string provider;
  std::string token;
  std::optional<std::string> device_name;
  std::optional<std::string> app_version;
  std::optional<std::string> locale;
  std::optional<std::int64_t> tenant_id;
  std::int64_t created_at = 0;
  std::int64_t last_seen_at = 0;
};

class NotificationsRepository {
 public:
  explicit NotificationsRepository(Database& db) : m_db(db) {}

  std::int64_t create(std::int64_t user_id, const std::string& type, const nlohmann::json& data,
                      std::int64_t created_at);
  // The users with a role in the association: who its notifications go to.
  std::vector<std::int64_t> members_of(std::int64_t tenant_id);
  std::int64_t unread_count(std::int64_t user_id);
  // Newest first.
  // offset: rows to skip.
  NotificationPage page(std::int64_t user_id, bool unread_only, std::int64_t offset, std::int64_t per_page);
  // False when the user has no such notification.
  bool mark_read(std::int64_t user_id, std::int64_t id, std::int64_t now);
  int mark_all_read(std::int64_t user_id, std::int64_t now);

  std::vector<DeviceRow> devices(std::int64_t user_id);
  std::optional<DeviceRow> device(std::int64_t user_id, std::int64_t id);
  // A device with the same provider and token is the same device: it is refreshed, not duplicated.
  std::int64_t register_device(std::int64_t user_id, const DeviceRow& device);
  void save_device(std::int64_t user_id, const DeviceRow& device);
  bool delete_device(std::int64_t user_id, std::int64_t id);

 private:
  Database& m_db;
};

}  // namespace dv::store
