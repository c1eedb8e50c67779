// The update endpoint answers 204 while nothing newer than the caller's version is published, and
// otherwise a manifest whose `url` points at the package and whose `signature` is the package's
// minisign signature file, base64-encoded. The service never signs: releases arrive already signed
// (by the test key pair of the build in tests), so no secret key is held here.
#include "handlers/updates.h"

#include <map>
#include <mutex>
#include <algorithm>
#include <sodium.h>
#include <string>
#include <vector>

#include "app/service.h"
#include "http/body.h"

namespace dv::handlers {

using http::Body;
using http::HttpError;
using nlohmann::json;

namespace {

// One published release; version and min_version must pass version_parts, and package names an
// uploaded entry.
struct Release {
  std::string version;
  std::string notes;
  std::string pub_date;
  bool required = false;
  std::string min_version;  // callers older than this must update
  std::string package;      // a name under /desktop/updates/packages/
  std::string signature;    // base64 of the .minisig file
};

// Shared by every handler here for the life of the process; each access holds mutex. releases
// keeps one release per "target/arch", and packages maps an upload name to its bytes.
struct Registry {
  std::mutex mutex;
  std::map<std::string, Release> releases;  // "target/arch" → the latest release
  std::map<std::string, std::string> packages;
};

// A function-local static, created on first use; test_clear_updates empties it rather than
// replacing it.
Registry& registry() {
  static Registry r;
  return r;
}

void require_loopback(const Request& req) {
  if (!http::is_loopback(req)) throw HttpError(403, "Disponibil doar pe interfața locală.");
}

// 1.2.3 with up to four numeric parts; nullopt for anything else.
std::optional<std::vector<long>> version_parts(const std::string& text) {
  // At most four parts of at most nine digits plus three dots gives 39 characters, so longer text
  // cannot be valid.
  if (text.empty() || text.size() > 39) return std::nullopt;
  size_t run = 0, dots = 0;
  for (char c : text) {
    if (c == '.') {
      // Rejects a leading or doubled dot and a fifth part; the nine-digit cap below keeps each
      // part within what stol can read.
      if (run == 0 || ++dots > 3) return std::nullopt;
      run = 0;
    } else if (c >= '0' && c <= '9') {
      if (++run > 9) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Rejects a trailing dot.
  if (run == 0) return std::nullopt;
  std::vector<long> parts;
  size_t start = 0;
  while (start <= text.size()) {
    auto dot = text.find('.', start);
    parts.push_back(std::stol(text.substr(start, dot - start)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Padding to four parts makes "1.2" equal "1.2.0", and vector comparison is then numeric part by
  // part: "1.2.10" gives [1,2,10,0], newer than "1.2.9" as [1,2,9,0].
  parts.resize(4, 0);
  return parts;
}

bool older(const std::string& a, const std::string& b) {
  auto x = version_parts(a), y = version_parts(b);
  // If either side does not parse, neither counts as older, so no update is offered.
  return x && y && *x < *y;
}

bool valid_name(const std::string& s, size_t max) {
  auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  // The first character must be a letter or digit, so a name cannot start with "." or "-"; the
  // rest allows only letters, digits, ".", "_" and "-", which excludes "/".
  if (s.empty() || s.size() > max || !alnum(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '-'; });
}

std::string base64(const std::string& text) {
  // The length libsodium gives includes the terminating NUL, which the resize below drops.
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

void update_manifest(Service& service, const Request& req, Response& res) {
  const std::string target = req.matches[1], arch = req.matches[2], current = req.matches[3];
  res.set_header("Cache-Control", "no-store");
  // The caller's version is checked before the lock is taken; a malformed one gets 400.
  if (!version_parts(current)) {
    http::write_error(res, 400, "Versiunea din adresă nu are forma 1.2.3.");
    return;
  }
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.releases.find(target + "/" + arch);
  // 204 when nothing is published for this target/arch or the published version is not newer, e.g.
  // caller 1.0.9 with release 1.0.9.
  if (it == r.releases.end() || !older(current, it->second.version)) {
    res.status = 204;
    return;
  }
  const Release& release = it->second;
  // min_version can force an update: release 1.1.0 with min 1.0.5 is required for caller 1.0.4 but
  // optional for 1.0.6 unless the release itself is marked required.
  const bool required = release.required || (!release.min_version.empty() && older(current, release.min_version));
  json manifest = {{"version", release.version},
                   {"notes", release.notes},
                   {"pub_date", release.pub_date},
                   {"required", required},
                   {"url", service.origin() + "/desktop/updates/packages/" + release.package},
                   {"signature", release.signature}};
  http::write_json(res, 200, manifest);
}

void update_package(Service&, const Request& req, Response& res) {
  const std::string name = req.matches[1];
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.packages.find(name);
  if (it == r.packages.end()) {
    http::write_error(res, 404, "Pachetul de actualizare nu există.");
    return;
  }
  res.set_header("Cache-Control", "no-store");
  // The bytes are served exactly as uploaded; their signature travels in the manifest.
  res.set_content(it->second, "application/octet-stream");
}

Reply test_put_update_package(Service&, const Request& req) {
  require_loopback(req);
  const std::string name = req.matches[1];
  // Names up to 120 characters; uploading under an existing name replaces its bytes.
  if (!valid_name(name, 120)) throw HttpError(400, "Numele pachetului poate avea doar litere, cifre, „.”, „_” și „-”.");
  if (req.body.empty()) throw HttpError(400, "Pachetul este gol.");
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.packages[name] = req.body;
  return {200, {{"name", name}, {"size", req.body.size()}}};
}

Reply test_publish_update(Service&, const Request& req) {
  require_loopback(req);
  Body body(req);
  Release release;
  // Without target or arch the release is filed under "linux/x86_64".
  const auto target = body.text("target").value_or("linux");
  const auto arch = body.text("arch").value_or("x86_64");
  release.version = body.required_text("version", "Scrie versiunea, de exemplu 1.0.9.");
  release.notes = body.text("notes").value_or("");
  release.pub_date = body.text("pub_date").value_or("");
  release.required = body.boolean("required").value_or(false);
  release.min_version = body.text("min_version").value_or("");
  release.package = body.required_text("package", "Scrie numele pachetului încărcat.");
  const auto signature = body.required_text("signature", "Scrie semnătura minisign a pachetului.");
  body.throw_if_errors();
  if (!version_parts(release.version)) throw http::validation_error("version", "Versiunea nu are forma 1.2.3.");
  if (!release.min_version.empty() && !version_parts(release.min_version))
    throw http::validation_error("min_version", "Versiunea minimă nu are forma 1.2.3.");
  // target and arch follow the package-name rule with a 40-character limit, and both report on
  // "target".
  if (!valid_name(target, 40) || !valid_name(arch, 40)) throw http::validation_error("target", "Sistem necunoscut.");
  // The signature file as minisign writes it, or already base64-encoded.
  release.signature = signature.rfind("untrusted comment:", 0) == 0 ? base64(signature) : signature;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The package is checked under the same lock as the publish, so it cannot be cleared between the
  // check and the write.
  if (!r.packages.count(release.package)) throw http::validation_error("package", "Pachetul nu a fost încărcat.");
  // Replaces any earlier release for this key, even one with a higher version.
  r.releases[target + "/" + arch] = release;
  return {200, {{"target", target}, {"arch", arch}, {"version", release.version}}};
}

Reply test_clear_updates(Service&, const Request& req) {
  require_loopback(req);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.releases.clear();
  // Packages are cleared with the releases, so a later publish must upload its package again.
  r.packages.clear();
  return {204, nullptr};
}

}  // namespace dv::handlers
