/*
 * Turns the program's argument list into Options, stopping at the first problem. The ParseResult
 * holds the filled options, an error message or the help flag, and parsing returns as soon as
 * either of the last two is set. A value comes inline after '=' or from the next argument.
 */
#include "app/options.h"

#include <regex>

namespace dv::app {

std::string usage() {
  return "domusvera-devservice [--listen 127.0.0.1:PORT] [--db PATH|:memory:] [--ui DIR] [--seed demo|none]\n"
         "                     [--now ISO-TIMESTAMP] [--demo-password TEXT] [--mail-domain DOMAIN]\n"
         "                     [--test-helpers]\n"
         "PORT 0 picks a free port; the chosen address is printed as `listening on http://HOST:PORT`.\n";
}

ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult r;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool has_inline = false;
    // Only arguments starting with "--" are split, at their first '=': "--db=a=b" gives name
    // "--db" and value "a=b". "-h=x" is left whole and reported as unknown.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_inline = true;
    }
    // "--test-helpers=yes" is not matched here and ends in the unknown-argument branch.
    if (name == "--test-helpers" && !has_inline) {
      r.options.test_helpers = true;
      continue;
    }
    // Help returns at once, so later arguments are never checked. An error in an earlier argument
    // would already have returned.
    if (name == "--help" || name == "-h") {
      r.help = true;
      return r;
    }
    // Reading from the next argument advances i, so the loop's ++i resumes after the consumed
    // value. An inline value is taken as is, even when empty: "--db=" gives an empty path.
    auto next = [&]() -> bool {
      if (has_inline) return true;
      if (i + 1 >= args.size()) {
        r.error = name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    if (name == "--listen") {
      if (!next()) return r;
      // The host is any text without a colon, or a bracketed IPv6 literal kept with its brackets.
      // "[::1]:0" gives host "[::1]" and port 0.
      static const std::regex re(R"(^([^:]+|\[[0-9a-fA-F:]+\]):(\d{1,5})$)");
      std::smatch m;
      // Five digits reach 99999, so the range is checked after the match. stoi cannot overflow on
      // at most five digits.
      if (!std::regex_match(value, m, re) || std::stoi(m[2]) > 65535) {
        r.error = "--listen expects HOST:PORT, e.g. 127.0.0.1:8787";
        return r;
      }
      r.options.host = m[1];
      r.options.port = std::stoi(m[2]);
    } else if (name == "--db") {
      if (!next()) return r;
      r.options.db_path = value;
    } else if (name == "--ui") {
      if (!next()) return r;
      r.options.ui_dir = value;
    } else if (name == "--seed") {
      if (!next()) return r;
      if (value != "demo" && value != "none") {
        r.error = "--seed expects demo or none";
        return r;
      }
      r.options.seed = value;
    } else if (name == "--now") {
      if (!next()) return r;
      auto t = domain::parse_iso(value);
      if (!t) {
        r.error = "--now expects an ISO timestamp, e.g. 2025-03-16T10:00:00+02:00";
        return r;
      }
      r.options.now = t;
    } else if (name == "--demo-password") {
      if (!next()) return r;
      if (value.size() < 8) {
        r.error = "--demo-password needs at least 8 characters";
        return r;
      }
      r.options.demo_password = value;
    } else if (name == "--mail-domain") {
      if (!next()) return r;
      r.options.mail_domain = value;
    } else {
      r.error = "unknown argument: " + args[i];
      return r;
    }
  }
  return r;
}

}  // namespace dv::app
