// The demonstration data: "Asociația de Proprietari Bloc Demo" (two staircases, about 40 units with
// owners, residents and balances), a second small association, and one account per role.
#pragma once

#include <string>

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

struct DemoSettings {
  std::string password;     // the password of every demonstration account
  std::string mail_domain;  // accounts are demo.<role>@<mail_domain>
  domain::UnixTime now = 0;
};

void seed_demo(store::Database& db, const DemoSettings& settings);

}  // namespace dv::seed
