// Entry points of the heat cost distribution: configurations (heat_configs.cpp) and the monthly
// calculation with its preview (heat_calculations.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// heat_configs.cpp
Reply list_heat_configs(Service&, const Request&);
Reply show_heat_config(Service&, const Request&);
Reply create_heat_config(Service&, const Request&);
Reply update_heat_config(Service&, const Request&);

// heat_calculations.cpp
Reply preview_heat_distribution(Service&, const Request&);
Reply calculate_heat_month(Service&, const Request&);
Reply list_heat_calculations(Service&, const Request&);

}  // namespace dv::handlers
