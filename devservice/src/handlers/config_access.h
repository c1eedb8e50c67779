// Small helpers the configuration handlers share: permission checks by key, the path's identifier
// and identifier lists in bodies.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/permissions.h"
#include "http/access.h"
#include "http/body.h"
#include "http/server.h"

namespace dv::handlers::config {

inline const char* kRefused = "Nu ai dreptul pentru această acțiune (rolul tău nu o permite).";

inline bool holds(const http::TenantAccess& access, const std::string& key) {
  if (access.platform_admin) return true;
  auto keys = domain::permissions_for_role(access.role);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

inline void require_permission(const http::TenantAccess& access, const std::string& key) {
  if (!holds(access, key)) throw http::HttpError(403, kRefused);
}

// The roles with full control of an association.
inline bool is_full_control(const std::string& role) { return role == "admin" || role == "president"; }

inline std::int64_t path_id(const httplib::Request& req, size_t index = 1) {
  std::int64_t id = 0;
  const std::string raw = req.matches[index];
  std::from_chars(raw.data(), raw.data() + raw.size(), id);
  return id;
}

// A list of identifiers (integers or digit strings), sorted without repeats; absent or null gives
// nothing; anything else adds a message under the field.
inline std::optional<std::vector<std::int64_t>> id_list(const nlohmann::json& raw, const std::string& field,
                                                        http::Body& body) {
  auto it = raw.find(field);
  if (it == raw.end() || it->is_null()) return std::nullopt;
  std::vector<std::int64_t> ids;
  bool ok = it->is_array() && it->size() <= 10000;
  if (ok) {
    for (const auto& v : *it) {
      std::int64_t id = 0;
      if (v.is_number_integer()) {
        id = v.get<std::int64_t>();
      } else if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size()) ok = false;
      } else {
        ok = false;
      }
      if (id <= 0) ok = false;
      ids.push_back(id);
    }
  }
  if (!ok) {
    body.fail(field, "Câmpul „" + field + "” trebuie să fie o listă de identificatori.");
    return std::nullopt;
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace dv::handlers::config
