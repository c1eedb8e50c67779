// Receipts with their items, and the cash book they and manual operations write.
#pragma once

namespace dv::store {

extern const char* const kReceiptsMigration;

}  // namespace dv::store
