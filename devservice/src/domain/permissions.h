// Roles of a membership and the permission keys each role holds in its association.
#pragma once

#include <string>
#include <vector>

namespace dv::domain {

// The nine roles, in the fixed order of the access matrix.
const std::vector<std::string>& roles();
bool is_role(const std::string& role);
// Romanian label of a role ("Președinte"); the role itself when unknown.
std::string role_label(const std::string& role);
// The permission keys of a role, sorted. Platform administrators hold every key.
std::vector<std::string> permissions_for_role(const std::string& role);
const std::vector<std::string>& all_permission_keys();
// Roles that may see the administration side (everyone but residents).
bool is_staff_role(const std::string& role);

}  // namespace dv::domain
