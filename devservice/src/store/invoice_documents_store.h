// The files attached to provider invoices, kept on disk beside the database (a private temporary folder
// for a throwaway database), one folder per association. A document is named by its path
// "facturi/<random>/<file name>", which is what the invoice stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dv::store {

class InvoiceDocumentsStore {
 public:
  explicit InvoiceDocumentsStore(const std::string& db_path);

  // Writes the bytes under a new random folder; answers the document path.
  std::string save(std::int64_t tenant_id, const std::string& file_name, const std::string& bytes);
  // The bytes of a document of the association, or nothing (unknown, malformed or another's path).
  std::optional<std::string> read(std::int64_t tenant_id, const std::string& path) const;
  bool exists(std::int64_t tenant_id, const std::string& path) const;
  void remove(std::int64_t tenant_id, const std::string& path);

  // A path as this store writes it: no "..", no separators inside the parts.
  static bool well_formed(const std::string& path);
  // Letters, digits, '.', '-' and '_' only, at most 100 characters, keeping the extension.
  static std::string safe_name(const std::string& file_name);

 private:
  std::string m_root;
};

}  // namespace dv::store
