/*
 * Reads a request's JSON object field by field with type checks, gathering every field's messages
 * instead of stopping at the first. ParsedBody stores one parse in a thread-local slot keyed by
 * the request's address. request_json and Body reuse that slot when it names the same request;
 * otherwise request_json parses into the slot and Body parses into its own copy. The field readers
 * return nothing for absent or null values and record failures through fail. throw_if_errors then
 * raises a single 422 that carries all of them.
 */
#include "http/body.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "domain/validation.h"
#include "http/server.h"

namespace dv::http {

namespace {

struct Parsed {
  const httplib::Request* request = nullptr;
  nlohmann::json json;
  bool valid = false;
};
// One slot per thread; it holds a parse only while request points at the request being handled.
thread_local Parsed t_parsed;

void parse_into(const std::string& text, nlohmann::json& out, bool& valid) {
  // A body of only whitespace reads as {}.
  if (domain::trim(text).empty()) {
    out = nlohmann::json::object();
    valid = true;
    return;
  }
  // With exceptions off, malformed text yields a discarded value instead of throwing; arrays and
  // scalars such as "[1]" or "5" are also refused by is_object.
  out = nlohmann::json::parse(text, nullptr, false);
  valid = !out.is_discarded() && out.is_object();
}

const char* kNotAnObject = "Cererea nu conține un obiect JSON valid.";

}  // namespace

ParsedBody::ParsedBody(const httplib::Request& req) {
  // Uploads of other kinds are read by their own handlers; Body still refuses them as JSON.
  auto type = req.get_header_value("Content-Type");
  // Any type containing "json" (e.g. application/problem+json) is parsed, and so is a request with
  // no Content-Type at all.
  if (!type.empty() && type.find("json") == std::string::npos) return;
  t_parsed.request = &req;
  parse_into(req.body, t_parsed.json, t_parsed.valid);
}

ParsedBody::~ParsedBody() {
  t_parsed.request = nullptr;
  // Resetting the pointer keeps a later request at a reused address from matching this parse.
  t_parsed.json = nullptr;
}

const nlohmann::json& request_json(const httplib::Request& req) {
  if (t_parsed.request != &req) {
    t_parsed.request = &req;
    parse_into(req.body, t_parsed.json, t_parsed.valid);
  }
  if (!t_parsed.valid) throw HttpError(400, kNotAnObject);
  return t_parsed.json;
}

Body::Body(const httplib::Request& req) {
  if (t_parsed.request == &req) {
    if (!t_parsed.valid) throw HttpError(400, kNotAnObject);
    // m_json then points into the thread-local slot, so this Body must not be used after its
    // request's ParsedBody is destroyed.
    m_json = &t_parsed.json;
    return;
  }
  bool valid = false;
  parse_into(req.body, m_own, valid);
  if (!valid) throw HttpError(400, kNotAnObject);
  m_json = &m_own;
}

std::optional<std::string> Body::text(const std::string& field) {
  auto it = m_json->find(field);
  if (it == m_json->end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    fail(field, "Câmpul „" + field + "” trebuie să fie text.");
    return std::nullopt;
  }
  const auto& value = it->get_ref<const std::string&>();
  // The check applied is chosen by the field's name; a non-empty message means the text is
  // refused.
  if (auto message = domain::check_text(value, domain::text_kind_of(field)); !message.empty()) {
    fail(field, message);
    return std::nullopt;
  }
  return value;
}

std::optional<bool> Body::boolean(const std::string& field) {
  auto it = m_json->find(field);
  if (it == m_json->end() || it->is_null()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  // Forms send 1/0 and "true"/"false" as well.
  if (it->is_number_integer() && (*it == 0 || *it == 1)) return *it == 1;
  if (it->is_string() && (*it == "true" || *it == "false" || *it == "1" || *it == "0"))
    return *it == "true" || *it == "1";
  fail(field, "Câmpul „" + field + "” trebuie să fie adevărat sau fals.");
  return std::nullopt;
}

std::optional<std::int64_t> Body::integer(const std::string& field) {
  auto it = m_json->find(field);
  if (it == m_json->end() || it->is_null()) return std::nullopt;
  // The parser keeps numbers above the signed range as unsigned: reading those as signed would wrap
  // 18446744073709551615 round to -1.
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    // A value above the signed maximum, e.g. 9223372036854775808, falls through to the failure, as
    // does any floating-point number.
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(v);
  } else if (it->is_number_integer()) {
    return it->get<std::int64_t>();
  } else if (it->is_string()) {
    const auto& s = it->get_ref<const std::string&>();
    std::int64_t v = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    // "-" alone leaves nothing after the skip and fails; a leading "+" or space fails the digit
    // check. from_chars is started from s.data(), so the sign is still read.
    if (begin != end && *begin == '-') ++begin;  // from_chars takes the sign itself; only digits follow
    if (begin != end && std::all_of(begin, end, [](char c) { return c >= '0' && c <= '9'; })) {
      auto [stop, ec] = std::from_chars(s.data(), end, v);
      // Digit strings past the 64-bit range come back as result_out_of_range and are refused.
      if (ec == std::errc() && stop == end) return v;
    }
  }
  fail(field, "Câmpul „" + field + "” trebuie să fie un număr întreg.");
  return std::nullopt;
}

std::optional<std::int64_t> Body::integer_in(const std::string& field, std::int64_t min, std::int64_t max,
                                             const std::string& message) {
  auto v = integer(field);
  // A type failure is reported once, with no range message added on top; an absent field stays
  // empty and is not a failure.
  if (failed(field)) return std::nullopt;
  if (v && (*v < min || *v > max)) {
    fail(field, message);
    return std::nullopt;
  }
  return v;
}

std::string Body::required_text(const std::string& field, const std::string& message) {
  auto value = text(field);
  if (m_errors.contains(field)) return "";  // wrong type, already reported
  if (!value || domain::trim(*value).empty()) {
    fail(field, message);
    return "";
  }
  return *value;
}

void Body::fail(const std::string& field, const std::string& message) {
  // m_first follows call order across all fields and becomes the 422's top-level message.
  if (m_first.empty()) m_first = message;
  if (!m_errors.contains(field)) m_errors[field] = nlohmann::json::array();
  m_errors[field].push_back(message);
}

void Body::throw_if_errors() const {
  if (!m_errors.empty()) throw HttpError(422, m_first, m_errors);
}

}  // namespace dv::http
