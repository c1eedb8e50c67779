// Indexes the association-wide figures read from the account sheets.
#pragma once

namespace dv::store {

extern const char* const kDashboardIndexesMigration;

}  // namespace dv::store
