#include "domain/mail.h"

#include <algorithm>
#include <string_view>

namespace dv::domain {

// Both scan the body once: mail bodies carry names and addresses that callers typed.
std::optional<std::string> extract_code(const std::string& body) {
  size_t i = 0;
  while (i < body.size()) {
    if (body[i] < '0' || body[i] > '9') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i;
    if (i - start == 6) return body.substr(start, 6);
  }
  return std::nullopt;
}

std::optional<std::string> extract_link(const std::string& body) {
  size_t best = std::string::npos;
  for (const std::string scheme : {"http://", "https://"}) {
    for (auto at = body.find(scheme); at != std::string::npos; at = body.find(scheme, at + 1)) {
      // The scheme must be followed by at least one character of the address.
      auto end = at + scheme.size();
      if (end < body.size() && std::string_view(" \t\r\n\v\f\"'<>").find(body[end]) == std::string_view::npos) {
        best = std::min(best, at);
        break;
      }
    }
  }
  if (best == std::string::npos) return std::nullopt;
  auto stop = body.find_first_of(" \t\r\n\v\f\"'<>", best);
  return body.substr(best, stop == std::string::npos ? std::string::npos : stop - best);
}

void Outbox::send(const std::string& to, const std::string& subject, const std::string& body,
                  const std::string& sent_at) {
  Mail mail{to, subject, body, sent_at, std::nullopt, std::nullopt};
  mail.link = extract_link(body);
  // The code is looked for outside the link, so digits inside a token are not taken for a code.
  std::string without_link = body;
  if (mail.link) without_link.erase(without_link.find(*mail.link), mail.link->size());
  mail.code = extract_code(without_link);
  std::lock_guard g(m_mutex);
  m_mails.push_back(std::move(mail));
}

std::vector<Mail> Outbox::all() const {
  std::lock_guard g(m_mutex);
  return m_mails;
}

void Outbox::clear() {
  std::lock_guard g(m_mutex);
  m_mails.clear();
}

nlohmann::json to_json(const Mail& mail) {
  return {{"to", mail.to},
          {"subject", mail.subject},
          {"body", mail.body},
          {"sent_at", mail.sent_at},
          {"code", mail.code ? nlohmann::json(*mail.code) : nlohmann::json(nullptr)},
          {"link", mail.link ? nlohmann::json(*mail.link) : nlohmann::json(nullptr)}};
}

}  // namespace dv::domain
