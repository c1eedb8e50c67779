/*
 * Classifies announcement types, priorities and writing roles against fixed lists, builds the text
 * keys of direct conversations and reads them back, and shortens a text to a one-line preview. For
 * positive ids and two distinct members, the keys built here parse back to the same Conversation.
 */
#include "domain/messages.h"

#include <charconv>

#include "domain/validation.h"

namespace dv::domain {

bool is_announcement_type(const std::string& type) {
  static const char* kTypes[] = {"announcement", "notice", "reminder", "maintenance", "financial", "administrative"};
  for (auto* t : kTypes)
    if (type == t) return true;
  return false;
}

bool is_message_priority(const std::string& priority) {
  return priority == "normal" || priority == "important" || priority == "urgent";
}

bool writes_messages(const std::string& role) {
  return role == "admin" || role == "president" || role == "vice_president" || role == "secretary" ||
         role == "committee_member";
}

std::string apartment_conversation(std::int64_t apartment_id) { return "apartment:" + std::to_string(apartment_id); }

std::string users_conversation(std::int64_t one, std::int64_t other) {
  // Ordering the pair makes the key independent of argument order: (7, 3) and (3, 7) both give
  // "users:3:7".
  if (one > other) std::swap(one, other);
  return "users:" + std::to_string(one) + ":" + std::to_string(other);
}

namespace {

bool read_id(std::string_view text, std::int64_t& out) {
  // At most 18 characters keeps any digit run inside int64; the whole text must be consumed and
  // the id positive, so "0", "-4" and "5x" all fail.
  if (text.empty() || text.size() > 18) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

}  // namespace

std::optional<Conversation> parse_conversation(const std::string& key) {
  std::string_view text(key);
  Conversation c;
  if (text.starts_with("apartment:")) {
    c.kind = Conversation::Kind::Apartment;
    if (!read_id(text.substr(10), c.apartment_id)) return std::nullopt;
    return c;
  }
  if (text.starts_with("users:")) {
    auto rest = text.substr(6);
    auto colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    c.kind = Conversation::Kind::Users;
    if (!read_id(rest.substr(0, colon), c.user_a) || !read_id(rest.substr(colon + 1), c.user_b)) return std::nullopt;
    // Only the ascending form is a name, so each pair of members has exactly one key.
    if (c.user_a >= c.user_b) return std::nullopt;
    return c;
  }
  return std::nullopt;
}

std::string preview_text(const std::string& text, size_t max_chars) {
  std::string line;
  bool space = false;
  for (char ch : text) {
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f' || ch == '\v') {
      space = true;
      continue;
    }
    // A space is written only between two non-space runs, so leading and trailing white space
    // never reach the line.
    if (space && !line.empty()) line += ' ';
    space = false;
    line += ch;
  }
  if (max_chars == 0) return "";
  if (utf8_length(line) <= max_chars) return line;
  // One character is held back for the ellipsis: "a b c" with max_chars 3 cuts to "a ", trims to
  // "a" and returns "a…".
  std::string cut = utf8_prefix(line, max_chars - 1);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut + "…";
}

}  // namespace dv::domain
