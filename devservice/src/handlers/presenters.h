// JSON shapes of the records the service answers with.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "store/apartments_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

// An optional member: its value, or null.
template <class T>
nlohmann::json opt(const std::optional<T>& v) {
  return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

// A person's name as the register shows it: last name and first name, whichever are known, else
// "Fără nume".
std::string resident_name(const store::ResidentRow& resident);

nlohmann::json user_json(const store::UserRow& user);
nlohmann::json tenant_json(const store::TenantRow& tenant, const std::string& role);
nlohmann::json apartment_json(const store::ApartmentRow& apartment);

}  // namespace dv::handlers
