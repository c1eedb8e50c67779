/*
 * Writes and reads the journal of person-list imports. create inserts one finished import's
 * summary and returns its id. latest returns an association's most recent entries.
 */
#include "store/person_declaration_imports_repository.h"

namespace dv::store {

std::int64_t PersonImportsRepository::create(const PersonImportRow& row) {
  auto st = m_db.prepare(
      "INSERT INTO person_declaration_imports (tenant_id, user_id, source, file_name, year, month, rows, applied, "
      "failed, residents_added, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.user_id).bind(3, row.source).bind(4, row.file_name).bind(5, row.year);
  st.bind(6, row.month).bind(7, row.rows).bind(8, row.applied).bind(9, row.failed).bind(10, row.residents_added);
  st.bind(11, row.created_at);
  st.run();
  // The id of the inserted journal row.
  return m_db.last_insert_id();
}

std::vector<PersonImportRow> PersonImportsRepository::latest(std::int64_t tenant_id, std::int64_t limit) {
  auto st = m_db.prepare(
      "SELECT id, tenant_id, user_id, source, file_name, year, month, rows, applied, failed, residents_added, created_at "
      "FROM person_declaration_imports WHERE tenant_id = ? ORDER BY created_at DESC, id DESC LIMIT ?");
  st.bind(1, tenant_id).bind(2, limit);
  std::vector<PersonImportRow> out;
  while (st.step()) {
    PersonImportRow r;
    r.id = st.integer(0);
    r.tenant_id = st.integer(1);
    // Null when the importing user was deleted, because the migration sets user_id to NULL on
    // delete.
    r.user_id = st.opt_integer(2);
    r.source = st.text(3);
    r.file_name = st.text(4);
    r.year = st.integer(5);
    r.month = st.integer(6);
    r.rows = st.integer(7);
    r.applied = st.integer(8);
    r.failed = st.integer(9);
    r.residents_added = st.integer(10);
    r.created_at = st.integer(11);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace dv::store
