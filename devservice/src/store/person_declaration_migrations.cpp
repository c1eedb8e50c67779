#include "store/person_declaration_migrations.h"

namespace dv::store {

// One line per finished import of a person list: where it came from, for which month, and what it did.
const char* const kPersonDeclarationImportsMigration = R"SQL(
CREATE TABLE person_declaration_imports (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  source TEXT NOT NULL,
  file_name TEXT NOT NULL,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  rows INTEGER NOT NULL,
  applied INTEGER NOT NULL,
  failed INTEGER NOT NULL,
  residents_added INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX person_declaration_imports_tenant ON person_declaration_imports(tenant_id, created_at DESC, id DESC);
)SQL";

}  // namespace dv::store
