// The signed-in user's notification feed (list, unread count, read marks) and the devices that
// receive push notifications. The stand-in service delivers nothing outside the feed.
#include <charconv>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/validation.h"
#include "handlers/communication_handlers.h"
#include "handlers/profile_handlers.h"
#include "http/access.h"
#include "http/query.h"
#include "http/body.h"
#include "store/notifications_repository.h"
#include "handlers/config_access.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// The upper bound passed to read_paging; 20 is the default page size.
constexpr int kNotificationsPerPage = 100;

using config::path_id;

json notification_json(const store::NotificationRow& n) {
  // Notification ids are sent as strings, while device ids stay numbers.
  return {{"id", std::to_string(n.id)},
          {"type", n.type},
          {"data", n.data},
          {"read_at", n.read_at ? json(domain::format_bucharest(*n.read_at)) : json(nullptr)},
          {"created_at", domain::format_bucharest(n.created_at)}};
}

// Cuts at most `max` bytes without splitting a UTF-8 character (a split one would make the JSON answer fail).
std::string utf8_prefix(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Mirrors utf8_prefix: keeps at most the last max bytes, moving the start forward past
// continuation bytes so the tail begins on a whole character, which may leave fewer than max
// bytes.
std::string utf8_suffix(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t start = text.size() - max;
  while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  return text.substr(start);
}

// The only platform and provider names that read_device accepts.
const char* const kPlatforms[] = {"desktop", "web", "android", "ios", "huawei"};
const char* const kProviders[] = {"native", "webpush", "fcm", "apns", "hms"};

template <size_t N>
bool one_of(const std::string& value, const char* const (&list)[N]) {
  for (auto* v : list)
    if (value == v) return true;
  return false;
}

json device_json(const store::DeviceRow& d) {
  // Only the end of the token is shown: the whole token addresses the device.
  std::string hint = d.token.size() > 6 ? "…" + utf8_suffix(d.token, 6) : d.token;
  return {{"id", d.id},
          {"platform", d.platform},
          {"provider", d.provider},
          {"device_name", d.device_name ? json(*d.device_name) : json(nullptr)},
          {"app_version", d.app_version ? json(*d.app_version) : json(nullptr)},
          {"locale", d.locale ? json(*d.locale) : json(nullptr)},
          {"tenant_id", d.tenant_id ? json(*d.tenant_id) : json(nullptr)},
          {"token_hint", hint},
          {"created_at", domain::format_bucharest(d.created_at)},
          {"last_seen_at", domain::format_bucharest(d.last_seen_at)}};
}

// Reads the members a device record may carry; `creating` makes platform, provider and token required.
void read_device(http::Body& body, store::DeviceRow& d, bool creating) {
  // A member absent from the body leaves the record's value as it was, which is what lets an
  // update send only what changes.
  if (auto v = body.text("platform")) d.platform = *v;
  if (auto v = body.text("provider")) d.provider = *v;
  if (auto v = body.text("token")) d.token = *v;
  // Free-text members are cut to 255, 50 and 20 bytes on a character boundary instead of being
  // refused.
  if (auto v = body.text("device_name")) d.device_name = utf8_prefix(domain::trim(*v), 255);
  if (auto v = body.text("app_version")) d.app_version = utf8_prefix(*v, 50);
  if (auto v = body.text("locale")) d.locale = utf8_prefix(*v, 20);
  if (auto v = body.integer("tenant_id")) d.tenant_id = *v;
  // On update the stored platform is not empty, so it is checked again and must still be in the
  // list.
  if (creating || !d.platform.empty()) {
    if (!one_of(d.platform, kPlatforms)) body.fail("platform", "Platforma dispozitivului nu este cunoscută.");
  }
  if (creating || !d.provider.empty()) {
    if (!one_of(d.provider, kProviders)) body.fail("provider", "Furnizorul de notificări nu este cunoscut.");
  }
  // The same message covers a missing, empty or longer-than-4096-byte token; on update, the stored
  // token passes unless the body replaces it.
  if (d.token.empty() || d.token.size() > 4096) body.fail("token", "Identificatorul dispozitivului lipsește.");
}

}  // namespace

Reply list_notifications(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  // Scheduled notices whose time has come are announced first, so this page already includes them.
  deliver_due_notices(service);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 20, kNotificationsPerPage);
  http::throw_if_errors(errors);
  // Only the exact value 1 filters the list; any other value lists both read and unread
  // notifications.
  bool unread_only = req.has_param("unread_only") && req.get_param_value("unread_only") == "1";
  auto result = store::NotificationsRepository(service.db())
                    .page(caller.user.id, unread_only, paging.offset(), paging.per_page);
  json data = json::array();
  for (const auto& n : result.rows) data.push_back(notification_json(n));
  return {200, http::page_envelope(std::move(data), paging, result.total)};
}

Reply notifications_unread_count(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  // The same delivery runs first, so the count includes notices that have just come due.
  deliver_due_notices(service);
  return {200, {{"unread_count", store::NotificationsRepository(service.db()).unread_count(caller.user.id)}}};
}

Reply mark_notification_read(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  store::NotificationsRepository repo(service.db());
  // A false answer from mark_read is reported as a missing notification.
  if (!repo.mark_read(caller.user.id, path_id(req), service.clock().now()))
    throw HttpError(404, "Notificarea nu există.");
  return {200, {{"unread_count", repo.unread_count(caller.user.id)}}};
}

Reply mark_all_notifications_read(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  int marked = store::NotificationsRepository(service.db()).mark_all_read(caller.user.id, service.clock().now());
  // unread_count is answered as 0 without a recount, because all of the user's notifications have
  // just been marked.
  return {200, {{"marked", marked}, {"unread_count", 0}}};
}

Reply list_my_devices(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  json data = json::array();
  for (const auto& d : store::NotificationsRepository(service.db()).devices(caller.user.id))
    data.push_back(device_json(d));
  return {200, {{"data", data}}};
}

Reply register_my_device(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  http::Body body(req);
  store::DeviceRow d;
  read_device(body, d, true);
  body.throw_if_errors();
  // Runs only after the body passes validation, so format errors are reported before the
  // association is checked.
  if (d.tenant_id) http::access_to(service, caller, *d.tenant_id);  // a named association must be the caller's
  // A new device counts as last seen at the moment it is created.
  d.created_at = d.last_seen_at = service.clock().now();
  store::NotificationsRepository repo(service.db());
  d.id = repo.register_device(caller.user.id, d);
  // The answer is read back from the store rather than built from d.
  return {201, {{"id", d.id}, {"data", device_json(*repo.device(caller.user.id, d.id))}}};
}

Reply update_my_device(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  store::NotificationsRepository repo(service.db());
  auto existing = repo.device(caller.user.id, path_id(req));
  if (!existing) throw HttpError(404, "Dispozitivul nu există.");
  http::Body body(req);
  // The body is laid over a copy of the stored record, so members that are not sent keep their
  // stored values.
  store::DeviceRow d = *existing;
  read_device(body, d, false);
  body.throw_if_errors();
  if (d.tenant_id) http::access_to(service, caller, *d.tenant_id);
  // Every update counts as the device being seen.
  d.last_seen_at = service.clock().now();
  repo.save_device(caller.user.id, d);
  // Unlike registration, the answer is built from the saved copy and is not read back from the
  // store.
  return {200, {{"id", d.id}, {"data", device_json(d)}}};
}

Reply delete_my_device(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  if (!store::NotificationsRepository(service.db()).delete_device(caller.user.id, path_id(req)))
    throw HttpError(404, "Dispozitivul nu există.");
  return {200, {{"message", "Dispozitivul a fost deconectat."}}};
}

// The stand-in has no push gateway: the test lands in the feed, and push_active says so.
Reply test_my_devices(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  store::NotificationsRepository repo(service.db());
  // The test goes straight into the caller's feed; no device is contacted, and devices only counts
  // the registered ones.
  repo.create(caller.user.id, "broadcast_message",
              {{"type", "broadcast_message"},
               {"title", "Notificare de test"},
               {"message", "Dacă vezi acest mesaj, notificările ajung la tine."}},
              service.clock().now());
  return {200, {{"push_active", false}, {"devices", repo.devices(caller.user.id).size()}}};
}

}  // namespace dv::handlers
