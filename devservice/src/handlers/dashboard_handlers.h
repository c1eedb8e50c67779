// Entry points of the home screen's summaries (dashboard.cpp) and of the analyses it draws
// (dashboard_analytics.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// dashboard.cpp
Reply dashboard_admin(Service&, const Request&);
Reply dashboard_resident(Service&, const Request&);

// dashboard_analytics.cpp
Reply analytics_cashflow(Service&, const Request&);
Reply analytics_debtors(Service&, const Request&);
Reply analytics_expenses(Service&, const Request&);
Reply analytics_apartment(Service&, const Request&);

}  // namespace dv::handlers
