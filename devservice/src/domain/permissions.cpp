#include "domain/permissions.h"

#include <algorithm>
#include <set>

namespace dv::domain {

namespace {

struct Grant {
  const char* key;
  // One letter per role in role order; any letter but '-' grants the key.
  const char* access;
};

// A role holds the key of every screen the interface's access matrix offers it, so that an offered
// screen opens; what a role may change is then enforced per action by the handlers. Residents hold no
// administration keys. Where a screen accepts either of two keys, the grant is split by meaning:
// closing accounting months belongs to those who keep the books, auditing them to the overseers;
// managing meters to the writers, validating readings to all staff.
const Grant kGrants[] = {
    {"maintenance.view", "WWWWRRWR-"},
    {"apartments.manage", "WWRRRRRR-"},
    {"apartments.view", "WWRRRRRR-"},
    {"providers.view", "WWR-RRRW-"},
    {"bills.generate", "WWRWRRRW-"},
    {"bills.view", "RRRRRRRR-"},
    {"reports.financial", "RRRRRRRR-"},
    {"declarations.manage", "WW-------"},
    {"meters.validate", "WWR-RRRW-"},
    {"meters.manage", "WW-----W-"},
    {"payments.record_cash", "WW--W--W-"},
    {"payments.record_bank", "WWR-RRRW-"},
    {"meetings.view", "WWWWWRWR-"},
    {"accounting.view", "WWR-RRRW-"},
    {"common_areas.manage", "WWRRRRRR-"},
    {"providers.invoices.pay", "WWR-RRRW-"},
    {"settings.manage", "WWWWRRWR-"},
    {"users.manage", "WW-------"},
    {"payments.online_settings", "WW-------"},
    {"employees.view", "WWR-RR-W-"},
    {"accounting.close_period", "WW-----W-"},
    {"accounting.audit_period", "WWR-RWR--"},
    {"audit.view", "RRR-RRR--"},
    {"efactura.view", "WWR-RR-W-"},
    {"efactura.send", "WWR-RR-W-"},
    // Creating a column from the invoice form: the roles that keep the invoices as writers.
    {"billing.configure", "WW-----W-"},
};

}  // namespace

const std::vector<std::string>& roles() {
  static const std::vector<std::string> r = {"admin",     "president",        "vice_president",
                                             "secretary", "treasurer",        "censor",
                                             "committee_member", "accountant", "resident"};
  return r;
}

bool is_role(const std::string& role) {
  const auto& r = roles();
  return std::find(r.begin(), r.end(), role) != r.end();
}

std::string role_label(const std::string& role) {
  static const std::pair<const char*, const char*> labels[] = {
      {"admin", "Administrator"},   {"president", "Președinte"}, {"vice_president", "Vicepreședinte"},
      {"secretary", "Secretar"},    {"treasurer", "Trezorier"},  {"censor", "Cenzor"},
      {"committee_member", "Membru comitet"}, {"accountant", "Contabil"}, {"resident", "Locatar"}};
  for (auto& [k, v] : labels)
    if (role == k) return v;
  return role;
}

std::vector<std::string> permissions_for_role(const std::string& role) {
  const auto& r = roles();
  auto it = std::find(r.begin(), r.end(), role);
  if (it == r.end()) return {};
  auto index = static_cast<size_t>(it - r.begin());
  std::set<std::string> keys;
  for (const auto& g : kGrants)
    if (g.access[index] != '-') keys.insert(g.key);
  return {keys.begin(), keys.end()};
}

const std::vector<std::string>& all_permission_keys() {
  static const std::vector<std::string> all = [] {
    std::set<std::string> keys;
    for (const auto& g : kGrants) keys.insert(g.key);
    return std::vector<std::string>(keys.begin(), keys.end());
  }();
  return all;
}

bool is_staff_role(const std::string& role) { return is_role(role) && role != "resident"; }

}  // namespace dv::domain
