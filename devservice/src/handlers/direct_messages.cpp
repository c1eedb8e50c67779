// Direct conversations: a resident with the association (the writers answer for it, each keeping
// their own read marks), or two members of the association. The list groups the caller's direct
// messages by conversation; a reply joins the conversation of its parent.
#include <algorithm>
#include <map>

#include "app/service.h"
#include "domain/messages.h"
#include "domain/permissions.h"
#include "domain/validation.h"
#include "handlers/communication_access.h"
#include "handlers/communication_handlers.h"
#include "http/body.h"
#include "store/message_directory_repository.h"
#include "store/messages_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

using communication::Reader;
using http::HttpError;
using nlohmann::json;

namespace {

// The contact name is used when present; otherwise the apartment shows as "Ap. " followed by its
// number.
std::string apartment_name(const store::MessageApartmentRow& a) {
  return a.contact_name ? *a.contact_name : "Ap. " + a.number;
}

json member_peer(const store::MessageMemberRow& m) {
  return {{"id", m.user_id}, {"name", m.name}, {"role", m.role}, {"apartments", m.apartment_numbers}};
}

// The other side of a conversation as the caller sees it, and the conversation's kind.
json peer_of(Service& service, const Reader& reader, const domain::Conversation& c, std::string& kind) {
  store::MessageDirectoryRepository directory(service.db());
  const auto tenant = reader.access.tenant.id;
  // In an apartment conversation, the association's writers see the apartment as the other side,
  // and everyone else sees the association.
  if (c.kind == domain::Conversation::Kind::Apartment) {
    auto apartment = directory.apartment(tenant, c.apartment_id);
    // If the apartment is no longer found, the numbers list is empty and the writer sees the
    // fallback name.
    json numbers = apartment ? json::array({apartment->number}) : json::array();
    if (reader.writer) {
      kind = "apartment";
      return {{"id", c.apartment_id},
              {"name", apartment ? apartment_name(*apartment) : std::string("Apartament retras")},
              {"role", "apartment"},
              {"apartments", numbers}};
    }
    kind = "tenant";
    return {{"id", nullptr}, {"name", reader.access.tenant.name}, {"role", "association"}, {"apartments", numbers}};
  }
  kind = "user";
  // The other side is whichever of the conversation's two users is not the caller.
  const auto other = c.user_a == reader.caller.user.id ? c.user_b : c.user_a;
  if (auto member = directory.member(tenant, other)) return member_peer(*member);
  // A former member: the name stays, the role and apartments are gone.
  auto user = store::UsersRepository(service.db()).find(other);
  return {{"id", other}, {"name", user ? user->name : std::string("Fost membru")}, {"role", nullptr}, {"apartments", json::array()}};
}

// Treats the last row as the conversation's latest message and counts the unread rows. A key that
// does not parse gets an empty peer and an empty kind.
json conversation_json(Service& service, const Reader& reader, const std::string& key,
                       const std::vector<const store::MessageRow*>& rows) {
  std::string kind;
  auto parsed = domain::parse_conversation(key);
  json peer = parsed ? peer_of(service, reader, *parsed, kind) : json::object();
  json messages = json::array();
  int unread = 0;
  for (const auto* m : rows) {
    if (!m->is_read) ++unread;
    messages.push_back(communication::message_json(*m));
  }
  const auto& last = *rows.back();
  return {{"key", key},
          {"kind", kind},
          {"peer", peer},
          {"last_at", domain::format_bucharest(last.sent_at)},
          {"last_preview", domain::preview_text(last.body, 120)},
          {"unread_count", unread},
          {"messages", messages}};
}

}  // namespace

// Lists the caller's direct conversations, newest activity first, each with every message the
// caller can see in it.
Reply list_direct_conversations(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  auto rows = store::MessagesRepository(service.db()).direct_messages(reader.viewer());
  std::map<std::string, std::vector<const store::MessageRow*>> grouped;
  for (const auto& m : rows)
    if (m.conversation) grouped[*m.conversation].push_back(&m);
  std::vector<std::pair<std::string, const store::MessageRow*>> order;
  // Each group's last row stands for that conversation when sorting.
  for (const auto& [key, list] : grouped) order.emplace_back(key, list.back());
  // The conversation with the latest message first.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    // Ties on the sending time fall back to the higher message id.
    if (a.second->sent_at != b.second->sent_at) return a.second->sent_at > b.second->sent_at;
    return a.second->id > b.second->id;
  });
  json data = json::array();
  for (const auto& [key, last] : order) data.push_back(conversation_json(service, reader, key, grouped[key]));
  return {200, {{"data", data}}};
}

// A non-staff caller gets at most the association, and only when they live in one of its
// apartments. Staff get the other members, plus every apartment when they are writers.
Reply list_direct_contacts(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  store::MessageDirectoryRepository directory(service.db());
  const auto tenant = reader.access.tenant.id;
  json data = json::array();
  if (!reader.staff) {
    // A resident writes to the association, about the apartments they live in.
    auto mine = directory.apartments_of(tenant, reader.caller.user.id);
    if (!mine.empty()) {
      json numbers = json::array();
      for (const auto& a : mine) numbers.push_back(a.number);
      data.push_back({{"id", nullptr}, {"kind", "tenant"}, {"name", reader.access.tenant.name}, {"role", "association"}, {"apartments", numbers}});
    }
    return {200, {{"data", data}}};
  }
  for (const auto& m : directory.members(tenant)) {
    if (m.user_id == reader.caller.user.id) continue;
    json contact = member_peer(m);
    contact["kind"] = "user";
    data.push_back(contact);
  }
  if (reader.writer) {
    for (const auto& a : directory.apartments(tenant))
      data.push_back({{"id", a.id}, {"kind", "apartment"}, {"name", apartment_name(a)}, {"role", "apartment"}, {"apartments", {a.number}}});
  }
  return {200, {{"data", data}}};
}

// Sends a direct message. The conversation comes from the parent, the named user, the named
// apartment or, for a resident, their first apartment, in that order of precedence.
Reply reply_message(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, true);
  http::Body body(req);
  const auto me = reader.caller.user.id;
  const auto tenant = reader.access.tenant.id;
  store::MessageRow m;
  m.tenant_id = tenant;
  m.type = "direct";
  m.sender_id = me;
  m.sent_at = service.clock().now();
  m.body = domain::trim(body.required_text("message", "Scrie conținutul mesajului."));
  m.subject = domain::trim(body.text("subject").value_or(""));
  auto parent_id = body.integer("parent_id");
  auto to_user = body.integer("to_user_id");
  auto to_apartment = body.integer("to_apartment_id");
  // Field errors from reading the body end the call here, before any lookup.
  body.throw_if_errors();

  store::MessagesRepository messages(service.db());
  store::MessageDirectoryRepository directory(service.db());
  auto speak_for_apartment = [&](std::int64_t apartment_id) {
    m.conversation = domain::apartment_conversation(apartment_id);
    m.target_type = reader.writer ? "apartment" : "association";
    m.target_id = apartment_id;
  };
  if (parent_id) {
    auto parent = messages.find(reader.viewer(), *parent_id);
    // A parent that is missing, not direct, without a conversation, or in a conversation the
    // caller does not take part in, gets the same 404.
    if (!parent || parent->type != "direct" || !parent->conversation ||
        !communication::takes_part(service, reader, *parent->conversation))
      throw HttpError(404, "Conversația nu există.");
    auto c = domain::parse_conversation(*parent->conversation);
    // Replies in an apartment conversation take the replier's side: writers target the apartment
    // and residents target the association.
    if (c->kind == domain::Conversation::Kind::Apartment) {
      speak_for_apartment(c->apartment_id);
    } else {
      m.conversation = parent->conversation;
      m.target_type = "user";
      m.target_id = c->user_a == me ? c->user_b : c->user_a;
    }
    m.parent_id = parent->id;
    // A reply without its own subject takes the parent's.
    if (m.subject.empty()) m.subject = parent->subject;
  } else if (to_user && to_apartment) {
    // These failures are recorded on the body and reported together by the check after the chain.
    body.fail("to_user_id", "Alege un singur destinatar.");
  } else if (to_user) {
    // Residents may not address a member directly and get 403.
    if (!reader.staff) throw HttpError(403, "Ca locatar scrii administrației asociației.");
    if (*to_user == me || !directory.member(tenant, *to_user))
      body.fail("to_user_id", "Destinatarul nu este membru al asociației.");
    m.conversation = domain::users_conversation(me, *to_user);
    m.target_type = "user";
    m.target_id = *to_user;
  } else if (to_apartment) {
    communication::require_writer(reader);
    if (!directory.apartment(tenant, *to_apartment))
      body.fail("to_apartment_id", "Apartamentul ales nu aparține acestei asociații.");
    speak_for_apartment(*to_apartment);
  } else if (!reader.staff) {
    // A resident who names no target writes about the first apartment they live in.
    auto mine = directory.apartments_of(tenant, me);
    if (mine.empty())
      throw HttpError(422, "Nu locuiești în niciun apartament al asociației, așa că nu poți scrie administrației.");
    speak_for_apartment(mine.front().id);
  } else {
    body.fail("to_user_id", "Alege destinatarul.");
  }
  body.throw_if_errors();
  m.id = messages.create(m);
  // The stored message is read back, so the reply shows it as the list would.
  return {201, {{"data", communication::message_json(*messages.find(reader.viewer(), m.id))}}};
}

}  // namespace dv::handlers
