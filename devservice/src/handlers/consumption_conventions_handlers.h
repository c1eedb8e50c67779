// Entry points of the administration's consumption conventions (consumption_conventions.cpp) and of
// the consumption history.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

Reply list_consumption_conventions(Service&, const Request&);
Reply list_apartment_conventions(Service&, const Request&);
Reply effective_conventions(Service&, const Request&);
Reply preview_conventions(Service&, const Request&);
Reply create_conventions(Service&, const Request&);
Reply update_convention(Service&, const Request&);
Reply end_convention(Service&, const Request&);
Reply delete_convention(Service&, const Request&);
// An apartment's consumption month by month (consumption_history.cpp).
Reply consumption_history(Service&, const Request&);

}  // namespace dv::handlers
