/*
 * Keeps each user's notification feed and the devices registered for push. A notification stores a
 * type and a JSON payload serialized as text, and reading it back always yields a JSON object.
 * Every notification and device query is bound to a user_id, so another user's ids are not found.
 * register_device removes duplicates by provider and token within one user, and for a device
 * already known it hands off to save_device.
 */
#include "store/notifications_repository.h"

namespace dv::store {

namespace {

NotificationRow read_notification(Statement& st) {
  NotificationRow n;
  n.id = st.integer(0);
  n.type = st.text(1);
  // With exceptions off, malformed text gives a discarded value instead of throwing. The next line
  // turns that, and any non-object such as an array, into an empty object, so callers can look up
  // keys.
  n.data = nlohmann::json::parse(st.text(2), nullptr, false);
  if (!n.data.is_object()) n.data = nlohmann::json::object();
  n.read_at = st.opt_integer(3);
  n.created_at = st.integer(4);
  return n;
}

const char* kDeviceColumns =
    "SELECT id, platform, provider, token, device_name, app_version, locale, tenant_id, created_at, "
    "last_seen_at FROM devices ";

DeviceRow read_device(Statement& st) {
  DeviceRow d;
  d.id = st.integer(0);
  d.platform = st.text(1);
  d.provider = st.text(2);
  d.token = st.text(3);
  d.device_name = st.opt_text(4);
  d.app_version = st.opt_text(5);
  d.locale = st.opt_text(6);
  d.tenant_id = st.opt_integer(7);
  d.created_at = st.integer(8);
  d.last_seen_at = st.integer(9);
  return d;
}

}  // namespace

std::int64_t NotificationsRepository::create(std::int64_t user_id, const std::string& type,
                                             const nlohmann::json& data, std::int64_t created_at) {
  auto st = m_db.prepare("INSERT INTO notifications (user_id, type, data, created_at) VALUES (?, ?, ?, ?)");
  st.bind(1, user_id).bind(2, type).bind(3, data.dump()).bind(4, created_at);
  st.run();
  return m_db.last_insert_id();
}

std::vector<std::int64_t> NotificationsRepository::members_of(std::int64_t tenant_id) {
  // Every member is returned whatever their role; the ordering makes the fan-out order repeatable.
  auto st = m_db.prepare("SELECT user_id FROM memberships WHERE tenant_id = ? ORDER BY user_id");
  st.bind(1, tenant_id);
  std::vector<std::int64_t> ids;
  while (st.step()) ids.push_back(st.integer(0));
  return ids;
}

std::int64_t NotificationsRepository::unread_count(std::int64_t user_id) {
  auto st = m_db.prepare("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND read_at IS NULL");
  st.bind(1, user_id);
  st.step();
  return st.integer(0);
}

NotificationPage NotificationsRepository::page(std::int64_t user_id, bool unread_only, std::int64_t offset,
                                               std::int64_t per_page) {
  // Either branch has exactly one placeholder, so the page query's LIMIT and OFFSET stay at
  // positions 2 and 3.
  const std::string where = unread_only ? "WHERE user_id = ? AND read_at IS NULL " : "WHERE user_id = ? ";
  NotificationPage result;
  auto count = m_db.prepare("SELECT COUNT(*) FROM notifications " + where);
  count.bind(1, user_id);
  count.step();
  result.total = count.integer(0);
  auto st = m_db.prepare("SELECT id, type, data, read_at, created_at FROM notifications " + where +
                         "ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?");
  st.bind(1, user_id).bind(2, per_page).bind(3, offset);
  while (st.step()) result.rows.push_back(read_notification(st));
  return result;
}

bool NotificationsRepository::mark_read(std::int64_t user_id, std::int64_t id, std::int64_t now) {
  // Existence is checked separately because the UPDATE changes nothing on an already-read
  // notification. Such a call still returns true, and read_at keeps its first value.
  auto exists = m_db.prepare("SELECT 1 FROM notifications WHERE id = ? AND user_id = ?");
  exists.bind(1, id).bind(2, user_id);
  if (!exists.step()) return false;
  auto st = m_db.prepare("UPDATE notifications SET read_at = ? WHERE id = ? AND user_id = ? AND read_at IS NULL");
  st.bind(1, now).bind(2, id).bind(3, user_id);
  st.run();
  return true;
}

int NotificationsRepository::mark_all_read(std::int64_t user_id, std::int64_t now) {
  auto st = m_db.prepare("UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL");
  st.bind(1, now).bind(2, user_id);
  st.run();
  // Counts only the notifications newly marked here; those already read are not included.
  return m_db.changes();
}

std::vector<DeviceRow> NotificationsRepository::devices(std::int64_t user_id) {
  auto st = m_db.prepare(std::string(kDeviceColumns) + "WHERE user_id = ? ORDER BY last_seen_at DESC, id DESC");
  st.bind(1, user_id);
  std::vector<DeviceRow> rows;
  while (st.step()) rows.push_back(read_device(st));
  return rows;
}

std::optional<DeviceRow> NotificationsRepository::device(std::int64_t user_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kDeviceColumns) + "WHERE user_id = ? AND id = ?");
  st.bind(1, user_id).bind(2, id);
  if (st.step()) return read_device(st);
  return std::nullopt;
}

std::int64_t NotificationsRepository::register_device(std::int64_t user_id, const DeviceRow& d) {
  // The match is limited to this user, so the same provider and token under another user gets a
  // row of its own.
  auto same = m_db.prepare("SELECT id FROM devices WHERE user_id = ? AND provider = ? AND token = ?");
  same.bind(1, user_id).bind(2, d.provider).bind(3, d.token);
  if (same.step()) {
    // The incoming fields are kept with the existing id. save_device does not set created_at, so
    // the first registration time remains.
    DeviceRow updated = d;
    updated.id = same.integer(0);
    save_device(user_id, updated);
    return updated.id;
  }
  auto st = m_db.prepare(
      "INSERT INTO devices (user_id, platform, provider, token, device_name, app_version, locale, tenant_id, "
      "created_at, last_seen_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, user_id).bind(2, d.platform).bind(3, d.provider).bind(4, d.token).bind(5, d.device_name);
  st.bind(6, d.app_version).bind(7, d.locale).bind(8, d.tenant_id).bind(9, d.created_at).bind(10, d.last_seen_at);
  st.run();
  return m_db.last_insert_id();
}

void NotificationsRepository::save_device(std::int64_t user_id, const DeviceRow& d) {
  // Matching on user_id as well makes the update a no-op for another user's device id; created_at
  // is never changed here.
  auto st = m_db.prepare(
      "UPDATE devices SET platform = ?, provider = ?, token = ?, device_name = ?, app_version = ?, locale = ?, "
      "tenant_id = ?, last_seen_at = ? WHERE id = ? AND user_id = ?");
  st.bind(1, d.platform).bind(2, d.provider).bind(3, d.token).bind(4, d.device_name).bind(5, d.app_version);
  st.bind(6, d.locale).bind(7, d.tenant_id).bind(8, d.last_seen_at).bind(9, d.id).bind(10, user_id);
  st.run();
}

bool NotificationsRepository::delete_device(std::int64_t user_id, std::int64_t id) {
  auto st = m_db.prepare("DELETE FROM devices WHERE id = ? AND user_id = ?");
  st.bind(1, id).bind(2, user_id);
  st.run();
  // False when this user had no device with that id.
  return m_db.changes() > 0;
}

}  // namespace dv::store
