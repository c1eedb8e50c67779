#include "domain/mail.h"

#include <regex>

namespace dv::domain {

std::optional<std::string> extract_code(const std::string& body) {
  static const std::regex re(R"((^|[^0-9])([0-9]{6})([^0-9]|$))");
  std::smatch m;
  if (std::regex_search(body, m, re)) return m[2].str();
  return std::nullopt;
}

std::optional<std::string> extract_link(const std::string& body) {
  static const std::regex re(R"(https?://[^\s"'<>]+)");
  std::smatch m;
  if (std::regex_search(body, m, re)) return m[0].str();
  return std::nullopt;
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
