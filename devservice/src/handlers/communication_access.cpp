/*
 * Implements the caller checks shared by the notice board and the messages, plus a few helpers
 * they share. read_access resolves the signed-in user and their association once, and derives two
 * independent flags from the role: staff (sees everything) and writer (publishes and speaks for
 * the association). The resulting Reader is then handed to require_writer, takes_part and, through
 * viewer(), to the message repository. notify turns one event into feed items for many users and
 * filters them by each user's preference. message_json is the single JSON shape of a message row.
 */
#include "handlers/communication_access.h"

#include <charconv>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/messages.h"
#include "domain/permissions.h"
#include "store/message_directory_repository.h"
#include "store/notifications_repository.h"
#include "store/profile_repository.h"

namespace dv::handlers::communication {

using http::HttpError;
using nlohmann::json;

// Packs the association, the caller and both flags so repository queries can filter by what this
// caller may see.
store::MessageViewer Reader::viewer() const {
  return {access.tenant.id, caller.user.id, staff, writer};
}

// A platform admin gets both staff and writer. The `messages` switch only stops non-staff callers,
// so staff still reach messages when the section is turned off.
Reader read_access(Service& service, const Request& req, bool messages) {
  Reader r;
  r.caller = http::require_user(service, req);
  r.access = http::require_tenant(service, req, r.caller);
  r.staff = r.access.platform_admin || domain::is_staff_role(r.access.role);
  r.writer = r.access.platform_admin || domain::writes_messages(r.access.role);
  if (messages && !r.staff && !r.access.tenant.section_messages)
    throw HttpError(403, "Mesajele nu sunt disponibile în această asociație.");
  return r;
}

void require_writer(const Reader& reader) {
  if (!reader.writer) throw HttpError(403, "Nu ai dreptul pentru această acțiune (rolul tău nu o permite).");
}

// Parses the first path capture. A capture that is not a number leaves the id at 0.
std::int64_t path_id(const Request& req) {
  std::int64_t id = 0;
  const std::string raw = req.matches[1];
  std::from_chars(raw.data(), raw.data() + raw.size(), id);
  return id;
}

// A two-user conversation admits only its two members; being a writer does not help there. For an
// apartment conversation a writer always takes part; anyone else must be linked to that apartment
// in this association. A key that does not parse admits nobody.
bool takes_part(Service& service, const Reader& reader, const std::string& key) {
  auto conversation = domain::parse_conversation(key);
  if (!conversation) return false;
  const auto me = reader.caller.user.id;
  if (conversation->kind == domain::Conversation::Kind::Users) return me == conversation->user_a || me == conversation->user_b;
  if (reader.writer) return true;
  for (const auto& a : store::MessageDirectoryRepository(service.db()).apartments_of(reader.access.tenant.id, me))
    if (a.id == conversation->apartment_id) return true;
  return false;
}

// An absent field, null and an empty array are handled the same way. A non-array or more than 2000
// items is refused. Unlike config::id_list, order and repeats are kept, and one bad item empties
// the whole result.
std::vector<std::int64_t> id_list(const json& body, const std::string& field, bool required, const std::string& missing,
                                  std::map<std::string, std::string>& errors) {
  // More than any association has apartments or a conversation has messages.
  constexpr size_t kMaxIds = 2000;
  std::vector<std::int64_t> ids;
  auto it = body.find(field);
  if (it == body.end() || it->is_null() || (it->is_array() && it->empty())) {
    if (required) errors[field] = missing;
    return ids;
  }
  if (!it->is_array() || it->size() > kMaxIds) {
    errors[field] = "Lista trimisă nu este validă.";
    return ids;
  }
  for (const auto& v : *it) {
    std::int64_t id = 0;
    if (v.is_number_integer()) {
      id = v.get<std::int64_t>();
    } else if (v.is_string()) {
      const auto& text = v.get_ref<const std::string&>();
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
      if (ec != std::errc() || end != text.data() + text.size()) id = 0;
    }
    // Covers zero, negatives, strings that fail to parse or have trailing characters, and items
    // that are neither number nor string, since those leave id at 0.
    if (id <= 0) {
      errors[field] = "Lista trimisă nu este validă.";
      return {};
    }
    ids.push_back(id);
  }
  return ids;
}

// The same "new_announcements" preference governs every `type`. A missing or non-boolean
// preference counts as on; only an explicit false skips the user. tenant_id is put into the data
// as a string.
void notify(Service& service, std::int64_t tenant_id, const std::vector<std::int64_t>& users, const std::string& type,
            json data, std::int64_t except) {
  store::NotificationsRepository feed(service.db());
  store::ProfileRepository profiles(service.db());
  data["type"] = type;
  data["tenant_id"] = std::to_string(tenant_id);
  const auto now = service.clock().now();
  for (auto user : users) {
    if (user == except) continue;
    auto prefs = profiles.preferences(user, tenant_id);
    auto wanted = prefs.find("new_announcements");
    if (wanted != prefs.end() && wanted->is_boolean() && !wanted->get<bool>()) continue;
    feed.create(user, type, data, now);
  }
}

// sent_at is written twice, once as sent_at and once as created_at. apartment_ids appears only
// when the message targets apartments.
json message_json(const store::MessageRow& m) {
  json sender = nullptr;
  if (m.sender_id) sender = {{"id", *m.sender_id}, {"name", m.sender_name.value_or("")}};
  const auto sent = domain::format_bucharest(m.sent_at);
  json out = {{"id", m.id},
              {"type", m.type},
              {"priority", m.priority},
              {"subject", m.subject},
              {"body", m.body},
              {"is_read", m.is_read},
              {"sent_by", sender},
              {"sent_by_id", m.sender_id ? json(*m.sender_id) : json(nullptr)},
              {"sent_at", sent},
              {"created_at", sent},
              {"target_type", m.target_type},
              {"target_id", m.target_id ? json(*m.target_id) : json(nullptr)},
              {"parent_id", m.parent_id ? json(*m.parent_id) : json(nullptr)},
              {"attachment_url", m.attachment_url ? json(*m.attachment_url) : json(nullptr)}};
  if (m.target_type == "apartments") out["apartment_ids"] = m.apartment_ids;
  return out;
}

}  // namespace dv::handlers::communication
