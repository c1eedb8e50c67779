// Serves the built interface from --ui: files as they are, and the start document for any other path
// (the single-page fallback), so the router works on reloads and deep links.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/service.h"
#include "handlers/handlers.h"

namespace dv::handlers {

namespace fs = std::filesystem;

namespace {

std::string mime_type(const std::string& ext) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},          {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},              {".png", "image/png"},
      {".jpg", "image/jpeg"},                 {".jpeg", "image/jpeg"},
      {".ico", "image/x-icon"},               {".woff2", "font/woff2"},
      {".woff", "font/woff"},                 {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},  {".map", "application/json"},
      {".wasm", "application/wasm"},          {".pdf", "application/pdf"}};
  for (auto& [e, t] : types)
    if (ext == e) return t;
  return "application/octet-stream";
}

bool read_file(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

void serve_ui(Service& service, const Request& req, Response& res) {
  const auto& dir = service.options().ui_dir;
  const std::string& path = req.path;
  if (dir.empty() || path.rfind("/api/", 0) == 0 || path == "/api") {
    http::write_error(res, 404, "Adresa cerută nu există.");
    return;
  }
  std::error_code ec;
  fs::path root = fs::weakly_canonical(fs::path(dir), ec);
  // Segments are checked before touching the disk: no "..", no hidden files, no backslashes.
  bool safe = path.find("..") == std::string::npos && path.find('\\') == std::string::npos &&
              path.find("/.") == std::string::npos && path.find('\0') == std::string::npos;
  if (safe && path != "/") {
    fs::path candidate = fs::weakly_canonical(root / fs::path(path.substr(1)), ec);
    auto rel = candidate.lexically_relative(root);
    if (!ec && !rel.empty() && *rel.begin() != ".." && fs::is_regular_file(candidate, ec)) {
      std::string body;
      if (read_file(candidate, body)) {
        if (path.rfind("/assets/", 0) == 0) res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        res.set_content(body, mime_type(candidate.extension().string()).c_str());
        return;
      }
    }
    // Browsers ask for an icon on every page, including the service's own; without one, say so quietly.
    if (path == "/favicon.ico") {
      res.status = 204;
      return;
    }
    // A missing file with an extension (a script, an image) is a 404, not the start document.
    if (fs::path(path).has_extension() && fs::path(path).extension() != ".html") {
      http::write_error(res, 404, "Fișierul nu există.");
      return;
    }
  }
  std::string index;
  if (!read_file(root / "index.html", index)) {
    http::write_error(res, 404, "Interfața nu este construită (lipsește index.html).");
    return;
  }
  res.set_header("Cache-Control", "no-store");
  res.set_content(index, "text/html; charset=utf-8");
}

}  // namespace dv::handlers
