// Notification preferences of the signed-in user in the current association, and the push
// configuration the clients read. A change carries only the members it changes; each is checked
// before anything is stored.
#include "app/service.h"
#include "domain/validation.h"
#include "handlers/profile_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/profile_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Matches the limit named in the refusal message that check_member returns for a longer list.
constexpr size_t kMaxSecondaryEmails = 5;

// The full object a reader gets before changing anything; a stored member replaces its default
// whole, so a stored quiet_hours object hides the default one entirely.
json defaults() {
  return {{"electronic_bill", false},
          {"bill_generated", true},
          {"payment_confirmed", true},
          {"new_announcements", true},
          {"person_declaration_deadline", true},
          {"due_date_reminder", 3},
          {"channel_email", true},
          {"channel_push", true},
          {"secondary_emails", json::array()},
          {"push_events", json::object()},
          {"quiet_hours", {{"enabled", false}, {"start", "22:00"}, {"end", "07:00"}}}};
}

// The events a user may switch one by one; admin events are offered to administrators.
json push_events() {
  // The list is rebuilt on every call; is_push_event reads only the keys, and push_config hands
  // the whole list to clients.
  return json::array({
      {{"key", "bill_issued"}, {"label", "Factură nouă"}, {"audience", "resident"}},
      {{"key", "payment_confirmed"}, {"label", "Plată confirmată"}, {"audience", "resident"}},
      {{"key", "notice_published"}, {"label", "Anunț nou la avizier"}, {"audience", "resident"}},
      {{"key", "meeting_convened"}, {"label", "Adunare convocată"}, {"audience", "resident"}},
      {{"key", "poll_opened"}, {"label", "Vot deschis"}, {"audience", "resident"}},
      {{"key", "meter_reading_reminder"}, {"label", "Transmite indexul contoarelor"}, {"audience", "resident"}},
      {{"key", "provider_payment_approval"}, {"label", "Aprobare plată furnizor"}, {"audience", "admin"}},
      {{"key", "system_maintenance"}, {"label", "Mentenanță platformă"}, {"audience", "platform"}},
  });
}

bool is_clock_time(const json& v) { return v.is_string() && domain::is_clock_time(v.get<std::string>()); }

bool is_push_event(const std::string& key) {
  // A linear pass over a freshly built list, so each event named in a change costs one rebuild of
  // the list.
  for (const auto& e : push_events())
    if (e["key"] == key) return true;
  return false;
}

// A caller's key as it may appear in a message: short, on a character boundary.
std::string shown_key(const std::string& key) {
  return domain::is_valid_utf8(key) ? domain::utf8_prefix(key, 40) : std::string("?");
}

// The stored members over the defaults (a stored null, such as a reminder turned off, stays null).
json with_defaults(const json& stored) {
  json prefs = defaults();
  // Stored keys that have no default are passed through as well.
  for (auto& [key, value] : stored.items()) prefs[key] = value;
  return prefs;
}

std::int64_t tenant_key(Service& service, const Request& req, const http::Caller& caller) {
  auto access = http::tenant_of(service, req, caller);
  // Without an association in the request, preferences are kept under tenant key 0, so every
  // request that names no association shares that one set.
  return access ? access->tenant.id : 0;
}

// Checks one member of a change; answers the message for a bad value, or empty.
std::string check_member(const std::string& key, const json& value, json& stored) {
  // These are plain on/off members: only a JSON boolean is accepted, and it is stored as sent.
  static const char* kSwitches[] = {"electronic_bill",  "bill_generated", "payment_confirmed",
                                    "new_announcements", "person_declaration_deadline", "channel_email",
                                    "channel_push"};
  for (auto* s : kSwitches) {
    if (key == s) {
      if (!value.is_boolean()) return "Valoarea trebuie să fie da sau nu.";
      stored[key] = value;
      return "";
    }
  }
  if (key == "due_date_reminder") {
    // A null turns the reminder off and is stored as null, and with_defaults keeps that null
    // instead of restoring 3.
    if (value.is_null()) {
      stored[key] = nullptr;
      return "";
    }
    // Only whole days from 1 to 30 pass; a value such as 2.5 or "3" fails is_number_integer.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 1 || value.get<std::int64_t>() > 30)
      return "Alege între 1 și 30 de zile.";
    stored[key] = value;
    return "";
  }
  if (key == "secondary_emails") {
    if (!value.is_array()) return "Lista de adrese nu este validă.";
    // The size is checked before any element, so six valid addresses are refused as too many.
    if (value.size() > kMaxSecondaryEmails) return "Se pot adăuga cel mult 5 adrese secundare.";
    json list = json::array();
    for (const auto& e : value) {
      if (!e.is_string()) return "Lista de adrese nu este validă.";
      // Addresses are trimmed and lowered before validation and the duplicate check, so two
      // spellings that differ only in surrounding spaces or ASCII case count as one.
      auto email = domain::lower_ascii(domain::trim(e.get<std::string>()));
      // The rejected address is echoed only through shown_key, at most 40 bytes on a character
      // boundary.
      if (!domain::is_valid_email(email)) return "Adresa „" + shown_key(email) + "” nu este validă.";
      for (const auto& seen : list)
        if (seen == email) return "Adresa e deja în listă.";
      list.push_back(email);
    }
    // Every refusal above returns before this write, so a bad list leaves the previously stored
    // list in place.
    stored[key] = list;
    return "";
  }
  if (key == "push_events") {
    if (!value.is_object()) return "Lista de evenimente nu este validă.";
    // Event switches are merged into the stored ones, so a change that names one event keeps the
    // others; an unknown event or a non-boolean value stops the change before anything is stored.
    json merged = stored.value("push_events", json::object());
    for (auto& [event, on] : value.items()) {
      if (!is_push_event(event)) return "Evenimentul „" + shown_key(event) + "” nu este cunoscut.";
      if (!on.is_boolean()) return "Valoarea trebuie să fie da sau nu.";
      merged[event] = on;
    }
    stored[key] = merged;
    return "";
  }
  if (key == "quiet_hours") {
    if (!value.is_object()) return "Orele liniștite nu sunt valide.";
    // Starts from the stored quiet hours or the defaults, so sending only start keeps enabled and
    // end as they were.
    json merged = stored.value("quiet_hours", defaults()["quiet_hours"]);
    for (auto& [member, v] : value.items()) {
      if (member == "enabled") {
        if (!v.is_boolean()) return "Valoarea trebuie să fie da sau nu.";
      } else if (member == "start" || member == "end") {
        if (!is_clock_time(v)) return "Ora trebuie scrisă ca HH:MM.";
      } else {
        return "Orele liniștite nu au membrul „" + shown_key(member) + "”.";
      }
      merged[member] = v;
    }
    stored[key] = merged;
    return "";
  }
  // An unknown key is refused rather than ignored.
  return "Preferința „" + shown_key(key) + "” nu este cunoscută.";
}

}  // namespace

Reply show_notification_preferences(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto stored = store::ProfileRepository(service.db()).preferences(caller.user.id, tenant_key(service, req, caller));
  return {200, {{"data", with_defaults(stored)}}};
}

Reply update_notification_preferences(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  const auto& change = http::request_json(req);
  const auto tenant = tenant_key(service, req, caller);
  store::ProfileRepository repo(service.db());
  // Each accepted member is written into this copy; the copy is saved only if no member fails.
  json stored = repo.preferences(caller.user.id, tenant);
  json errors = json::object();
  std::string first;
  // Every member is checked even after a failure, so the 422 answer lists all bad members; the
  // first message found becomes the main message.
  for (auto& [key, value] : change.items()) {
    auto message = check_member(key, value, stored);
    if (message.empty()) continue;
    // Error keys go through shown_key, so an overlong or badly encoded key from the caller cannot
    // break the JSON answer.
    errors[shown_key(key)] = json::array({message});
    if (first.empty()) first = message;
  }
  if (!first.empty()) throw HttpError(422, first, errors);
  // The answer shows the saved members laid over the defaults, exactly as the show endpoint would.
  repo.save_preferences(caller.user.id, tenant, stored);
  return {200, {{"data", with_defaults(stored)}}};
}

// The stand-in has no push gateway: push is enabled for the in-app feed and the desktop program's
// own notifications, and no external provider is offered.
Reply push_config(Service& service, const Request& req) {
  // Only a signed-in user is required; no association is needed.
  http::require_user(service, req);
  // All external providers are reported off and no VAPID key is given, while the event list is the
  // same one that check_member accepts.
  return {200,
          {{"data",
            {{"enabled", true},
             {"providers", {{"webpush", false}, {"fcm", false}, {"apns", false}, {"hms", false}}},
             {"vapid_public_key", nullptr},
             {"events", push_events()}}}}};
}

}  // namespace dv::handlers
