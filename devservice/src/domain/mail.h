// The outbox: mail the real service would send (two-step codes, reset and invitation links) is kept
// here so tests can read it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dv::domain {

struct Mail {
  std::string to;
  std::string subject;
  std::string body;
  std::string sent_at;
  std::optional<std::string> code;  // a six-digit code in the body
  std::optional<std::string> link;  // the first http(s) link in the body
};

// Finds the first run of exactly six digits and the first http(s) address in a mail body.
std::optional<std::string> extract_code(const std::string& body);
std::optional<std::string> extract_link(const std::string& body);

class Outbox {
 public:
  void send(const std::string& to, const std::string& subject, const std::string& body, const std::string& sent_at);
  std::vector<Mail> all() const;
  void clear();

 private:
  mutable std::mutex m_mutex;
  std::vector<Mail> m_mails;
};

nlohmann::json to_json(const Mail& mail);

}  // namespace dv::domain
