// Entry points of the monthly distribution (distribution.cpp): the month's overview, the invoices'
// distribution lines and the spread preview. routes.cpp maps paths to them. The overview's entry
// point, distribution_overview, is declared with the configuration handlers that first read it.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

Reply create_distribution_line(Service&, const Request&);
Reply update_distribution_line(Service&, const Request&);
Reply delete_distribution_line(Service&, const Request&);
Reply preview_distribution_line(Service&, const Request&);

}  // namespace dv::handlers
