#pragma once

namespace dv::store {

// Heat configurations (their apartment lines and settings as JSON, read back whole) and the stored
// monthly calculations, one per configuration and month.
extern const char* const kHeatDistributionMigration;

}  // namespace dv::store
