// The journal of person-list imports.
#pragma once

namespace dv::store {

extern const char* const kPersonDeclarationImportsMigration;

}  // namespace dv::store
