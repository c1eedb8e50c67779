// Entry points of the apartments' meters and their readings (meters.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

Reply list_meters(Service&, const Request&);
Reply create_meter(Service&, const Request&);
Reply update_meter(Service&, const Request&);
Reply replace_meter(Service&, const Request&);
Reply deactivate_meter(Service&, const Request&);
Reply list_meter_readings(Service&, const Request&);
Reply record_meter_reading(Service&, const Request&);

}  // namespace dv::handlers
