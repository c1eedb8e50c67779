// JSON shapes of the records the service answers with.
#pragma once

#include <nlohmann/json.hpp>

#include "store/apartments_repository.h"
#include "store/tenants_repository.h"
#include "store/users_repository.h"

namespace dv::handlers {

nlohmann::json user_json(const store::UserRow& user);
nlohmann::json tenant_json(const store::TenantRow& tenant, const std::string& role);
nlohmann::json apartment_json(const store::ApartmentRow& apartment);

}  // namespace dv::handlers
