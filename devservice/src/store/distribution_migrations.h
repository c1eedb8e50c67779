// The distribution lines of provider invoices.
#pragma once

namespace dv::store {

extern const char* const kDistributionLinesMigration;

}  // namespace dv::store
