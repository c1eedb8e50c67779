// The notice board and the messages between the administration and the residents.
#pragma once

namespace dv::store {

extern const char* const kNoticesMessagesMigration;

}  // namespace dv::store
