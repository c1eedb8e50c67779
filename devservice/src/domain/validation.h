// Checks of what callers send: e-mail addresses, token forms, LIKE patterns.
#pragma once

#include <string>

namespace dv::domain {

// At most 254 characters; one '@' between a local part and a domain, no blanks or control
// characters, and a '.' inside the domain with characters on both sides. Linear in the length.
bool is_valid_email(const std::string& email);
constexpr size_t kMaxEmailLength = 254;

// The kinds of text callers send, each with one cap and one rule for control characters, applied
// by the request reader to every field of that kind at every endpoint.
enum class TextKind {
  Line,      // a short single-line text (names, labels, codes): at most 255 characters
  Email,     // an e-mail address: at most 254 characters
  Secret,    // passwords and tokens: at most 4096 bytes, single line
  Note,      // free text that may span lines (reasons, notes): at most 5000 characters
  Document,  // machine text that may span lines (signatures): at most 16384 characters
};
struct TextRule {
  size_t max_chars;
  bool multiline;  // line breaks and tabs allowed
};
TextRule text_rule(TextKind kind);
// The kind of a request field, by its name; unnamed fields are single lines.
TextKind text_kind_of(const std::string& field);
// Empty when the text obeys the kind's rule, else the Romanian message for the field.
std::string check_text(const std::string& text, TextKind kind);
// Well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool is_valid_utf8(const std::string& text);
// The text cut to at most max_chars characters on a character boundary, for echoing caller input.
std::string utf8_prefix(const std::string& text, size_t max_chars);
std::string trim(const std::string& text);
std::string lower_ascii(std::string text);
// Escapes '%', '_' and '\' so user text matches literally in LIKE ... ESCAPE '\'.
std::string like_literal(const std::string& text);

// "HH:MM" with hours 00–23 and minutes 00–59.
bool is_clock_time(const std::string& text);

// Number of characters (UTF-8 code points).
size_t utf8_length(const std::string& text);
// Percent-encoding of a query or path component.
std::string url_encode(const std::string& text);
std::string html_escape(const std::string& text);
// Reset tokens: 16 to 256 of letters, digits and . _ ~ | -; invitation tokens: 16 to 128 of letters,
// digits, _ and -.
bool is_reset_token_form(const std::string& token);
bool is_invitation_token_form(const std::string& token);

}  // namespace dv::domain
