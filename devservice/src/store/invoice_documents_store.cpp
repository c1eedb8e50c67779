/*
 * Stores the files attached to provider invoices under a root folder, with one subfolder per
 * tenant and then one random folder per saved file. save builds the public path
 * "facturi/<token>/<name>" together with the disk location from the same token and sanitised name.
 * read, exists and remove accept only paths that pass well_formed, and they resolve them under the
 * calling tenant's folder. The root lies beside the database file, or in a process-wide temporary
 * folder when the database is in memory.
 */
#include "store/invoice_documents_store.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "domain/tokens.h"

namespace dv::store {

namespace fs = std::filesystem;

namespace {

const std::string kPrefix = "facturi/";

// The folder is made once per process, so every store built for an in-memory database shares it.
// mkdtemp creates a uniquely named folder readable only by its owner; if that fails, a pid-named
// path is used instead, and that path is created later by save.
std::string temporary_root() {
  static std::once_flag once;
  static std::string root;
  std::call_once(once, [] {
    std::string pattern = (fs::temp_directory_path() / "domusvera-documents-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) root = made;
    else root = (fs::temp_directory_path() / ("domusvera-documents-" + std::to_string(::getpid()))).string();
  });
  return root;
}

// Accepts 16 to 64 characters drawn from letters, digits, '-' and '_'. Any separator or dot
// rejects the folder part.
bool token_part(const std::string& s) {
  if (s.size() < 16 || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

bool name_part(const std::string& s) {
  // Rejecting a leading dot keeps "." and ".." out of the name part.
  if (s.empty() || s.size() > 100 || s[0] == '.') return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
      return false;
  return true;
}

}  // namespace

InvoiceDocumentsStore::InvoiceDocumentsStore(const std::string& db_path) {
  // ":memory:" is SQLite's name for a database with no file, so there is no parent folder to use.
  m_root = db_path == ":memory:" ? temporary_root()
                                 : (fs::path(db_path).parent_path() / "invoice-documents").string();
}

bool InvoiceDocumentsStore::well_formed(const std::string& path) {
  if (path.rfind(kPrefix, 0) != 0) return false;
  const auto rest = path.substr(kPrefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return false;
  return token_part(rest.substr(0, slash)) && name_part(rest.substr(slash + 1));
}

std::string InvoiceDocumentsStore::safe_name(const std::string& file_name) {
  std::string name = file_name;
  // Any client-side directory is stripped, whether it uses '/' or '\\'.
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  std::string out;
  for (char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
    out.push_back(keep ? c : '_');
  }
  while (!out.empty() && out[0] == '.') out.erase(0, 1);
  if (out.size() > 100) {
    const auto dot = out.rfind('.');
    // For example, a 120-character name ending in ".pdf" has its dot 4 from the end, which is
    // within 6, so it keeps ".pdf" behind the first 96 characters and comes to 100. An extension
    // longer than that is cut like the rest of the name.
    const std::string ext = dot != std::string::npos && out.size() - dot <= 6 ? out.substr(dot) : "";
    out = out.substr(0, 100 - ext.size()) + ext;
  }
  return out.empty() ? "document" : out;
}

std::string InvoiceDocumentsStore::save(std::int64_t tenant_id, const std::string& file_name, const std::string& bytes) {
  const std::string folder = domain::random_token();
  const std::string path = kPrefix + folder + "/" + safe_name(file_name);
  const fs::path dir = fs::path(m_root) / std::to_string(tenant_id) / folder;
  fs::create_directories(dir);
  // The root is narrowed to owner-only access after the folders exist.
  fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream out(dir / safe_name(file_name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write throws, and the caller then gets no path.
  if (!out) throw std::runtime_error("the document could not be written");
  return path;
}

std::optional<std::string> InvoiceDocumentsStore::read(std::int64_t tenant_id, const std::string& path) const {
  if (!well_formed(path)) return std::nullopt;
  // The path is joined under this tenant's folder, so a path saved for another tenant does not
  // resolve here.
  std::ifstream in(fs::path(m_root) / std::to_string(tenant_id) / path.substr(kPrefix.size()), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool InvoiceDocumentsStore::exists(std::int64_t tenant_id, const std::string& path) const {
  if (!well_formed(path)) return false;
  std::error_code ec;
  return fs::is_regular_file(fs::path(m_root) / std::to_string(tenant_id) / path.substr(kPrefix.size()), ec);
}

void InvoiceDocumentsStore::remove(std::int64_t tenant_id, const std::string& path) {
  if (!well_formed(path)) return;
  std::error_code ec;
  const auto file = fs::path(m_root) / std::to_string(tenant_id) / path.substr(kPrefix.size());
  fs::remove(file, ec);
  // Removing the folder succeeds only once it is empty. Any error, including a missing file, lands
  // in ec and is ignored.
  fs::remove(file.parent_path(), ec);
}

}  // namespace dv::store
