#pragma once

namespace dv::store {

extern const char* const kStatementsMigration;

}  // namespace dv::store
