/*
 * Checks and reshapes caller text by scanning its bytes: e-mail shape, per-field length and
 * control-character rules, UTF-8 well-formedness, token alphabets, and escaping for URLs, HTML and
 * LIKE patterns. text_kind_of maps a request field name to a TextKind, text_rule gives that kind's
 * cap and line rule, and check_text applies both, so a field reader uses the three in that order.
 * check_text rejects malformed UTF-8 before counting characters, because utf8_length only counts
 * bytes that are not continuation bytes. Nothing holds state except the constant table of field
 * names.
 */
#include "domain/validation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <array>
#include <utility>

namespace dv::domain {

namespace {

// Space and every byte below it, plus DEL, are refused in e-mails; bytes from 0x80 up pass, so
// non-ASCII letters are allowed.
bool is_blank_or_control(unsigned char c) { return c <= 0x20 || c == 0x7F; }

bool all_of_charset(const std::string& text, size_t min, size_t max, const char* extra) {
  if (text.size() < min || text.size() > max) return false;
  for (unsigned char c : text) {
    // The c != 0 test is needed because strchr finds the string's own terminator when asked for
    // '\0', which would otherwise let a NUL byte through; bytes from 0x80 up never pass.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              (c < 0x80 && c != 0 && std::strchr(extra, static_cast<char>(c)) != nullptr);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool is_valid_email(const std::string& email) {
  if (email.empty() || email.size() > kMaxEmailLength || !is_valid_utf8(email)) return false;
  auto at = email.find('@');
  // Exactly one '@', and not the first character, so the local part is never empty.
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
  if (std::any_of(email.begin(), email.end(), [](char c) { return is_blank_or_control(static_cast<unsigned char>(c)); }))
    return false;
  const std::string domain = email.substr(at + 1);
  // A dot with at least one character before it and one after it.
  auto dot = domain.find('.', 1);
  return dot != std::string::npos && dot + 1 < domain.size();
}

TextRule text_rule(TextKind kind) {
  switch (kind) {
    case TextKind::Line: return {255, false};
    case TextKind::Email: return {kMaxEmailLength, false};
    case TextKind::Secret: return {4096, false};
    case TextKind::Note: return {5000, true};
    case TextKind::Document: return {16384, true};
  }
  // Reached only for a value outside the listed enumerators.
  return {255, false};
}

TextKind text_kind_of(const std::string& field) {
  // Exact, case-sensitive names compared one by one; any name not listed falls back to Line.
  static const std::array<std::pair<const char*, TextKind>, 17> kinds{{
      {"email", TextKind::Email},
      {"password", TextKind::Secret},
      {"current_password", TextKind::Secret},
      {"password_confirmation", TextKind::Secret},
      {"token", TextKind::Secret},
      {"temp_token", TextKind::Secret},
      {"code", TextKind::Secret},
      {"endpoint", TextKind::Secret},
      {"exempt_reason", TextKind::Note},
      {"notes", TextKind::Note},
      {"description", TextKind::Note},
      {"message", TextKind::Note},
      {"reason", TextKind::Note},
      {"cancelled_reason", TextKind::Note},
      {"content", TextKind::Note},
      {"body", TextKind::Note},
      {"signature", TextKind::Document},
  }};
  for (const auto& [name, kind] : kinds)
    if (field == name) return kind;
  return TextKind::Line;
}

std::string check_text(const std::string& text, TextKind kind) {
  const auto rule = text_rule(kind);
  // An overlong e-mail is reported as an invalid address, measured in bytes before any UTF-8
  // check.
  if (kind == TextKind::Email && text.size() > rule.max_chars) return "Adresa de e-mail nu este validă.";
  if (!is_valid_utf8(text)) return "Textul conține caractere nevalide.";
  // Secrets are capped in bytes, other kinds in characters: "ș" counts as one character but two
  // bytes.
  const size_t length = kind == TextKind::Secret ? text.size() : utf8_length(text);
  if (length > rule.max_chars) {
    return "Textul poate avea cel mult " + std::to_string(rule.max_chars) + " de caractere.";
  }
  // Only bytes below 0x20 and DEL are tested; every byte of a multi-byte UTF-8 character is 0x80
  // or above and passes.
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) continue;
    if (rule.multiline && (c == '\n' || c == '\r' || c == '\t')) continue;
    return rule.multiline ? "Textul conține caractere de control nepermise."
                          : "Textul trebuie să fie pe un singur rând, fără caractere de control.";
  }
  return "";
}

bool is_valid_utf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
    else return false;
    // The lead byte needs extra more bytes after it; a two-byte lead as the last byte has end - p
    // == 1 and is refused.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms by the smallest code point each length may carry: C0 80 decodes to 0,
    // below 0x80, and fails.
    static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

std::string utf8_prefix(const std::string& text, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts just before the start byte of character max_chars + 1, so a multi-byte character is
      // never split: "ăb" with max 1 stops at the 'b' and returns the two bytes of "ă".
      if (chars == max_chars) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

bool is_clock_time(const std::string& text) {
  if (text.size() != 5 || text[2] != ':') return false;
  for (size_t i : {0u, 1u, 3u, 4u})
    if (text[i] < '0' || text[i] > '9') return false;
  int hours = (text[0] - '0') * 10 + (text[1] - '0');
  int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  // Digits alone are not enough: "24:00" and "12:60" fail here.
  return hours <= 23 && minutes <= 59;
}

std::string trim(const std::string& text) {
  const char* blank = " \t\r\n\v\f";
  auto b = text.find_first_not_of(blank);
  // Empty or all-blank text gives "".
  if (b == std::string::npos) return "";
  auto e = text.find_last_not_of(blank);
  return text.substr(b, e - b + 1);
}

std::string lower_ascii(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string like_literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The backslash is escaped too, since it is the ESCAPE character and would otherwise change
    // the next character's meaning.
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

size_t utf8_length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string url_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Each byte outside the unreserved set becomes %XX in upper-case hex, byte by byte for UTF-8:
  // space gives %20, "ă" (C4 83) gives %C4%83.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Token lengths here are in bytes; both forms accept only ASCII.
bool is_reset_token_form(const std::string& token) { return all_of_charset(token, 16, 256, "._~|-"); }

bool is_invitation_token_form(const std::string& token) { return all_of_charset(token, 16, 128, "_-"); }

}  // namespace dv::domain
