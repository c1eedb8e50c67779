// Announcements: what the administration sends to the whole association, one apartment or a list of
// apartments, with a type and a priority. Everyone reads what is meant for them (residents: the
// association's and their apartments'), and each user keeps their own read marks.
#include <algorithm>

#include "app/service.h"
#include "domain/messages.h"
#include "domain/validation.h"
#include "handlers/communication_access.h"
#include "handlers/communication_handlers.h"
#include "http/body.h"
#include "http/query.h"
#include "store/message_directory_repository.h"
#include "store/messages_repository.h"
#include "store/notifications_repository.h"

namespace dv::handlers {

using communication::Reader;
using http::HttpError;
using nlohmann::json;

namespace {

constexpr std::int64_t kMessagesPerPage = 100;

// Sorts and drops repeated ids, so the result is ascending and has each id once; for example 5, 3,
// 5 becomes 3, 5. Callers compare its length with store counts.
std::vector<std::int64_t> unique(std::vector<std::int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Reads and checks an announcement. The broadcast always sends to apartments (or to everyone when it
// says "all"); the ordinary call to everyone by default, to one apartment or to a list.
store::MessageRow read_announcement(Service& service, const Reader& reader, const Request& req, bool broadcast,
                                    bool& send_notification) {
  // The message is built from the caller and the clock first; every field error is gathered and
  // thrown at the end, so nothing is returned half-checked.
  http::Body body(req);
  store::MessageRow m;
  m.tenant_id = reader.access.tenant.id;
  m.sender_id = reader.caller.user.id;
  m.sent_at = service.clock().now();
  m.subject = domain::trim(body.required_text("subject", "Subiectul este obligatoriu."));
  m.body = domain::trim(body.required_text("body", "Conținutul mesajului este obligatoriu."));
  // A broadcast ignores any type in the body and keeps the row's own default type.
  if (auto type = body.text("type"); type && !broadcast) {
    m.type = *type;
    if (!domain::is_announcement_type(m.type)) body.fail("type", "Tipul mesajului nu este cunoscut.");
  }
  if (auto priority = body.text("priority")) {
    m.priority = *priority;
    if (!domain::is_message_priority(m.priority)) body.fail("priority", "Prioritatea mesajului nu este cunoscută.");
  }
  // The default target differs by call: apartments for a broadcast, everyone otherwise; a
  // target_type in the body overrides either.
  m.target_type = broadcast ? "apartments" : "all";
  if (auto target = body.text("target_type")) m.target_type = *target;
  send_notification = body.boolean("send_notification").value_or(true);

  // id_list reports into this separate map; its entries are copied into the body's errors just
  // before the throw.
  std::map<std::string, std::string> errors;
  store::MessageDirectoryRepository directory(service.db());
  // A single-apartment target is taken only on the ordinary call; a broadcast naming "apartment"
  // falls through to the unknown-target error, so a broadcast can address only "apartments" or
  // "all".
  if (m.target_type == "apartment" && !broadcast) {
    m.target_id = body.integer("target_id");
    if (!body.failed("target_id")) {
      if (!m.target_id) body.fail("target_id", "Alege apartamentul destinatar.");
      else if (!directory.apartment(m.tenant_id, *m.target_id))
        body.fail("target_id", "Apartamentul ales nu aparține acestei asociații.");
    }
  } else if (m.target_type == "apartments") {
    // Duplicates go before counting, so a repeated id does not fail the check: 7, 7, 9 becomes 7,
    // 9, and the store must find both in this association.
    m.apartment_ids = unique(communication::id_list(body.raw(), "apartment_ids", true, "Alege cel puțin un apartament.", errors));
    if (!m.apartment_ids.empty() &&
        directory.count_apartments(m.tenant_id, m.apartment_ids) != static_cast<std::int64_t>(m.apartment_ids.size()))
      errors["apartment_ids"] = "Unele apartamente alese nu aparțin acestei asociații.";
  } else if (m.target_type != "all") {
    body.fail("target_type", "Destinatarul mesajului nu este cunoscut.");
  }
  for (const auto& [field, message] : errors) body.fail(field, message);
  body.throw_if_errors();
  return m;
}

// Who an announcement reaches: every member for the whole association, else the members living in
// the apartments it names.
std::vector<std::int64_t> recipients(Service& service, const store::MessageRow& m) {
  if (m.target_type == "all") return store::NotificationsRepository(service.db()).members_of(m.tenant_id);
  std::vector<std::int64_t> apartments = m.apartment_ids;
  // The single target apartment replaces the list when the target is one apartment.
  if (m.target_type == "apartment" && m.target_id) apartments = {*m.target_id};
  return store::MessageDirectoryRepository(service.db()).residents_of(m.tenant_id, apartments);
}

Reply store_announcement(Service& service, const Request& req, bool broadcast) {
  auto reader = communication::read_access(service, req, true);
  communication::require_writer(reader);
  bool send_notification = true;
  auto m = read_announcement(service, reader, req, broadcast, send_notification);
  store::MessagesRepository messages(service.db());
  // The message is stored first so its id can go into the notification and the reply.
  m.id = messages.create(m);
  // Recipients are resolved even when no notification goes out, because the reply reports how many
  // there are.
  auto reached = recipients(service, m);
  if (send_notification) {
    communication::notify(service, m.tenant_id, reached, broadcast ? "broadcast_message" : "new_announcement",
                          {{"title", m.subject},
                           {"message", domain::preview_text(m.body, 200)},
                           {"priority", m.priority},
                           {"urgent", m.priority == "urgent"},
                           {"message_id", std::to_string(m.id)}},
                          reader.caller.user.id);
  }
  auto stored = messages.find(reader.viewer(), m.id);
  // The count leaves the sender out even when they are among the recipients; for example, an
  // association-wide message in a tenant of 10 members, sender included, reports 9.
  auto count = std::count_if(reached.begin(), reached.end(), [&](auto id) { return id != reader.caller.user.id; });
  return {201, {{"data", communication::message_json(*stored)}, {"recipients", count}}};
}

// A message the caller may open: an announcement meant for them, or a message of a conversation
// they take part in.
std::optional<store::MessageRow> visible_message(Service& service, const Reader& reader, std::int64_t id) {
  store::MessagesRepository messages(service.db());
  auto m = messages.find(reader.viewer(), id);
  if (!m) return std::nullopt;
  // A direct message counts only with a conversation the caller takes part in; otherwise it is
  // treated as missing, so callers answer 404 or skip it.
  if (m->type == "direct") {
    if (!m->conversation || !communication::takes_part(service, reader, *m->conversation)) return std::nullopt;
    return m;
  }
  // Any other message is returned only if the announcement lookup for this viewer finds it.
  return messages.announcement(reader.viewer(), id);
}

}  // namespace

Reply list_messages(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 20, kMessagesPerPage);
  http::throw_if_errors(errors);
  auto page = store::MessagesRepository(service.db()).announcements(reader.viewer(), paging.offset(), paging.per_page);
  json data = json::array();
  for (const auto& m : page.rows) data.push_back(communication::message_json(m));
  return {200, http::page_envelope(std::move(data), paging, page.total)};
}

Reply show_message(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  auto m = visible_message(service, reader, communication::path_id(req));
  if (!m) throw HttpError(404, "Mesajul nu există.");
  store::MessagesRepository messages(service.db());
  // Only an unread message is written, so reopening it performs no write.
  if (!m->is_read) {
    // Opening a message reads it: the only write of this reading call, in its own short turn.
    store::Transaction tx(service.db());
    messages.mark_read(reader.caller.user.id, {m->id}, service.clock().now());
    tx.commit();
    // The local copy is updated so the reply already shows the message as read.
    m->is_read = true;
  }
  json data = communication::message_json(*m);
  // A message belonging to a conversation also returns the whole thread as this viewer sees it.
  if (m->conversation) {
    json thread = json::array();
    for (const auto& t : messages.conversation(reader.viewer(), *m->conversation)) thread.push_back(communication::message_json(t));
    data["thread"] = std::move(thread);
  }
  return {200, {{"data", data}}};
}

Reply send_message(Service& service, const Request& req) { return store_announcement(service, req, false); }

Reply broadcast_message(Service& service, const Request& req) { return store_announcement(service, req, true); }

Reply mark_all_messages_read(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  // Marks every announcement visible to the viewer in one call; the reply gives the count the
  // store reports.
  int marked = store::MessagesRepository(service.db()).mark_all_announcements_read(reader.viewer(), service.clock().now());
  return {200, {{"marked", marked}}};
}

Reply mark_messages_read(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  http::Body body(req);
  std::map<std::string, std::string> errors;
  auto ids = unique(communication::id_list(body.raw(), "message_ids", true, "Alege mesajele de marcat.", errors));
  for (const auto& [field, message] : errors) body.fail(field, message);
  body.throw_if_errors();
  // Only the caller's own messages: an identifier of a message they may not see is passed over.
  std::vector<std::int64_t> mine;
  // Each id is checked with the same visibility rule as show_message, one lookup per id.
  for (auto id : ids)
    if (visible_message(service, reader, id)) mine.push_back(id);
  int marked = store::MessagesRepository(service.db()).mark_read(reader.caller.user.id, mine, service.clock().now());
  return {200, {{"marked", marked}}};
}

Reply message_apartments(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  // Only staff may list the association's apartments as message targets; others get 403.
  if (!reader.staff) throw HttpError(403, "Nu ai acces la această informație.");
  json data = json::array();
  for (const auto& a : store::MessageDirectoryRepository(service.db()).apartments(reader.access.tenant.id))
    data.push_back({{"id", a.id}, {"number", a.number}, {"staircase_name", a.staircase_name ? json(*a.staircase_name) : json(nullptr)}});
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
