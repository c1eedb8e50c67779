// Card payments started from the application and the bills each one names.
#pragma once

namespace dv::store {

extern const char* const kOnlinePaymentsMigration;

}  // namespace dv::store
