// Reading a JSON request body field by field, collecting Romanian validation messages.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace dv::http {

class Body {
 public:
  // An empty body reads as {}; text that is not a JSON object is a 400.
  explicit Body(const httplib::Request& req);

  // Absent or null → empty; another type → a message for the field.
  std::optional<std::string> text(const std::string& field);
  std::optional<bool> boolean(const std::string& field);
  // Integers, also written as digit strings (identifiers are opaque texts for the client).
  std::optional<std::int64_t> integer(const std::string& field);
  // A required text: empty after trimming gives `message`.
  std::string required_text(const std::string& field, const std::string& message);

  void fail(const std::string& field, const std::string& message);
  bool has_errors() const { return !m_errors.empty(); }
  // Throws the 422 when any field failed; its message is the first failure.
  void throw_if_errors() const;

 private:
  nlohmann::json m_json;
  nlohmann::json m_errors = nlohmann::json::object();
  std::string m_first;
};

}  // namespace dv::http
