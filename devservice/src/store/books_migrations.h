// The bank book's own columns for movements recorded by hand.
#pragma once

namespace dv::store {

extern const char* const kBooksMigration;

}  // namespace dv::store
