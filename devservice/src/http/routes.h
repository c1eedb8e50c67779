// Registers every endpoint of the service (the list itself is routes.cpp).
#pragma once

#include <httplib.h>

namespace dv::app {
class Service;
}

namespace dv::http {
void register_routes(httplib::Server& server, app::Service& service);
}
