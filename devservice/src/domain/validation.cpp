#include "domain/validation.h"

#include <regex>

namespace dv::domain {

bool is_valid_email(const std::string& email) {
  static const std::regex re(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return std::regex_match(email, re);
}

std::string trim(const std::string& text) {
  const char* blank = " \t\r\n\v\f";
  auto b = text.find_first_not_of(blank);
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

bool is_reset_token_form(const std::string& token) {
  static const std::regex re(R"(^[A-Za-z0-9._~|-]{16,256}$)");
  return std::regex_match(token, re);
}

bool is_invitation_token_form(const std::string& token) {
  static const std::regex re(R"(^[A-Za-z0-9_-]{16,128}$)");
  return std::regex_match(token, re);
}

}  // namespace dv::domain
