#include "http/body.h"

#include "domain/validation.h"
#include "http/server.h"

namespace dv::http {

Body::Body(const httplib::Request& req) {
  if (domain::trim(req.body).empty()) {
    m_json = nlohmann::json::object();
    return;
  }
  m_json = nlohmann::json::parse(req.body, nullptr, false);
  if (m_json.is_discarded() || !m_json.is_object()) {
    throw HttpError(400, "Cererea nu conține un obiect JSON valid.");
  }
}

std::optional<std::string> Body::text(const std::string& field) {
  auto it = m_json.find(field);
  if (it == m_json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    fail(field, "Câmpul „" + field + "” trebuie să fie text.");
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::optional<bool> Body::boolean(const std::string& field) {
  auto it = m_json.find(field);
  if (it == m_json.end() || it->is_null()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  // Forms send 1/0 and "true"/"false" as well.
  if (it->is_number_integer() && (*it == 0 || *it == 1)) return *it == 1;
  if (it->is_string() && (*it == "true" || *it == "false" || *it == "1" || *it == "0"))
    return *it == "true" || *it == "1";
  fail(field, "Câmpul „" + field + "” trebuie să fie adevărat sau fals.");
  return std::nullopt;
}

std::optional<std::int64_t> Body::integer(const std::string& field) {
  auto it = m_json.find(field);
  if (it == m_json.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) {
    const auto& s = it->get_ref<const std::string&>();
    if (!s.empty() && s.size() < 19 && s.find_first_not_of("0123456789") == std::string::npos) return std::stoll(s);
  }
  fail(field, "Câmpul „" + field + "” trebuie să fie un număr întreg.");
  return std::nullopt;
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
  if (m_first.empty()) m_first = message;
  if (!m_errors.contains(field)) m_errors[field] = nlohmann::json::array();
  m_errors[field].push_back(message);
}

void Body::throw_if_errors() const {
  if (!m_errors.empty()) throw HttpError(422, m_first, m_errors);
}

}  // namespace dv::http
