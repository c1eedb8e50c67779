// The month's bills, their expense rows, the payments they settle, the accounting months, penalties
// and their previews, and the staff whose pay enters the lists.
#pragma once

namespace dv::store {

extern const char* const kBillsMigration;

}  // namespace dv::store
