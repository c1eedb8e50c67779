// Start-up only: read the flags, open and seed the database, bind on loopback, report the address, serve.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/options.h"
#include "app/service.h"

namespace {
// Points at the live service only from after bind until listen returns, so a SIGINT or SIGTERM
// outside that window finds it null and does nothing.
dv::app::Service* g_service = nullptr;
void on_signal(int) {
  if (g_service) g_service->stop();
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = dv::app::parse_options(args);
  if (parsed.help) {
    std::cout << dv::app::usage();
    return 0;
  }
  // Exit codes: 0 for help or a successful listen, 2 for bad flags (with usage on stderr), and 1
  // for a failed listen or any exception thrown while constructing, binding or listening.
  if (!parsed.error.empty()) {
    std::cerr << "domusvera-devservice: " << parsed.error << "\n" << dv::app::usage();
    return 2;
  }
  try {
    dv::app::Service service(parsed.options);
    int port = service.bind();
    (void)port;
    g_service = &service;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::cout << "listening on " << service.origin() << std::endl;
    bool ok = service.listen();
    g_service = nullptr;
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "domusvera-devservice: " << e.what() << "\n";
    return 1;
  }
}
