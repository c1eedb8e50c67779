// Command-line settings of the service.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/clock.h"

namespace dv::app {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8787;
  std::string db_path = ":memory:";
  std::string ui_dir;          // empty: no interface served
  std::string seed = "demo";   // "demo" or "none"
  std::optional<domain::UnixTime> now;  // fixed clock
  std::string demo_password = "demo1234";
  std::string mail_domain = "domusvera.test";
  // Answers the /__test/* helpers (outbox, reset, clock…); only the test suites turn it on.
  bool test_helpers = false;
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty when the arguments are wrong
  bool help = false;
};

ParseResult parse_options(const std::vector<std::string>& args);
std::string usage();

}  // namespace dv::app
