// Messages between the administration and the residents: the kinds and priorities a message may
// carry, the names of direct conversations and the short preview of a text. No HTTP, no SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dv::domain {

// The types of announcements (every type but "direct", which marks a direct message).
bool is_announcement_type(const std::string& type);
bool is_message_priority(const std::string& priority);
// The roles that write announcements and speak for the association in direct conversations.
bool writes_messages(const std::string& role);

// A direct conversation: the association with the residents of one apartment, or two members.
struct Conversation {
  enum class Kind { Apartment, Users } kind = Kind::Users;
  std::int64_t apartment_id = 0;  // Apartment
  std::int64_t user_a = 0;        // Users: the smaller id
  std::int64_t user_b = 0;        // Users: the larger id
};

// "apartment:<id>" and "users:<a>:<b>" with a < b, whichever order the two members are given in.
std::string apartment_conversation(std::int64_t apartment_id);
std::string users_conversation(std::int64_t one, std::int64_t other);
// Empty for a text that is not a conversation name.
std::optional<Conversation> parse_conversation(const std::string& key);

// The text on one line (runs of white space become one space, ends trimmed), cut to at most
// `max_chars` characters with "…" as the last one when it was longer.
std::string preview_text(const std::string& text, size_t max_chars);

}  // namespace dv::domain
