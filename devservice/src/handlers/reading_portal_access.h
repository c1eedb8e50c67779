// What the reading portal's handlers share (reading_portal.cpp, reading_portal_photos.cpp,
// reading_portal_conventions.cpp): who may use an apartment or a meter, today's month, and the
// submission window of a meter.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "domain/meters_window.h"
#include "handlers/handlers.h"
#include "http/access.h"
#include "store/meters_repository.h"

namespace dv::handlers::portal {

struct Month {
  std::int64_t year = 0, month = 0;
};
Month current_month(Service& service);

// Holders of `meters.manage` reach every apartment; anyone else only those they live in.
bool may_use(Service& service, const http::TenantAccess& access, std::int64_t user_id, std::int64_t apartment_id);

// The active meter a body names, when the caller may send readings for it (404, 403 otherwise).
store::MeterRow portal_meter(Service& service, const http::TenantAccess& access, std::int64_t user_id,
                             std::optional<std::int64_t> meter_id);

// The association's reading-window setting (`settings.meter_reading`, completed with its defaults).
nlohmann::json reading_setting(Service& service, std::int64_t tenant_id);
// The association's submission window for the meter's utility type, today.
domain::ReadingWindow meter_window(Service& service, const http::TenantAccess& access, const store::MeterRow& m);

}  // namespace dv::handlers::portal
