// Checks of what callers send: e-mail addresses, token forms, LIKE patterns.
#pragma once

#include <string>

namespace dv::domain {

// One or more characters that are neither blank nor '@', '@', more such, '.', more such.
bool is_valid_email(const std::string& email);
std::string trim(const std::string& text);
std::string lower_ascii(std::string text);
// Escapes '%', '_' and '\' so user text matches literally in LIKE ... ESCAPE '\'.
std::string like_literal(const std::string& text);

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
