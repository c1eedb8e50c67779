// Online payment links printed on the payment slips, and the page they lead to: the stand-in for the
// card processor's payment form.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// pay_links.cpp
Reply create_pay_links(Service&, const Request&);
void pay_link_page(Service&, const Request&, Response&);

}  // namespace dv::handlers
