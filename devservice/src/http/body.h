// Reading a JSON request body field by field, collecting Romanian validation messages.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace dv::http {

// Parses a request's JSON body once, before the handler takes any lock or transaction; Body and
// request_json then read that parse instead of parsing again. Lives for the handler's call.
class ParsedBody {
 public:
  explicit ParsedBody(const httplib::Request& req);
  ~ParsedBody();
  ParsedBody(const ParsedBody&) = delete;
  ParsedBody& operator=(const ParsedBody&) = delete;
};

// The body as a JSON object: {} when empty; a 400 when it is not a JSON object.
const nlohmann::json& request_json(const httplib::Request& req);

class Body {
 public:
  // An empty body reads as {}; text that is not a JSON object is a 400.
  explicit Body(const httplib::Request& req);

  // The whole object, for members whose presence matters.
  const nlohmann::json& raw() const { return *m_json; }
  bool has(const std::string& field) const { return m_json->contains(field); }

  // Absent or null → empty; another type → a message for the field.
  std::optional<std::string> text(const std::string& field);
  std::optional<bool> boolean(const std::string& field);
  // Integers, also written as digit strings (identifiers are opaque texts for the client). A value
  // outside the 64-bit range is refused rather than wrapped.
  std::optional<std::int64_t> integer(const std::string& field);
  // As integer(), and refused with `message` outside [min, max].
  std::optional<std::int64_t> integer_in(const std::string& field, std::int64_t min, std::int64_t max,
                                         const std::string& message);
  // A required text: empty after trimming gives `message`.
  std::string required_text(const std::string& field, const std::string& message);

  void fail(const std::string& field, const std::string& message);
  bool failed(const std::string& field) const { return m_errors.contains(field); }
  bool has_errors() const { return !m_errors.empty(); }
  // Throws the 422 when any field failed; its message is the first failure.
  void throw_if_errors() const;

 private:
  nlohmann::json m_own;
  const nlohmann::json* m_json = nullptr;
  nlohmann::json m_errors = nlohmann::json::object();
  std::string m_first;
};

}  // namespace dv::http
