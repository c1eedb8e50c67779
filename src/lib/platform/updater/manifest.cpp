/*
 * Parses the update server's JSON answer into a Manifest and refuses anything malformed with a
 * message beginning "manifest: ". The version must parse as a version; notes, pub_date and
 * required are optional but typed. url and signature come from the first platforms entry that
 * matches a given key. With no match or no platforms member they come from the top level.
 */
#include "platform/updater/manifest.h"

#include "platform/updater/version.h"

namespace domusvera::updater {
namespace {

constexpr std::string_view kPrefix = "manifest: ";

ManifestError fail(std::string_view what) {
    return ManifestError{std::string(kPrefix) + "răspunsul serverului de actualizări nu este valid: " +
                         std::string(what)};
}

bool is_download_url(const std::string& url) {
    for (std::string_view scheme : {"https://", "http://"}) {
        if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0 &&
            url.find_first_of(" \t\r\n\"<>\\") == std::string::npos)
            return true;
    }
    return false;
}

// Reads an optional text member; false when present with another type.
bool optional_text(const nlohmann::json& object, const char* name, std::string& out) {
    // A missing or null member leaves out untouched and still succeeds; callers check for
    // emptiness where a value is required.
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::variant<Manifest, ManifestError> parse_manifest(std::string_view body,
                                                     const std::vector<std::string>& platform_keys) {
    // Parsing without exceptions: invalid JSON yields a discarded value instead of a throw.
    auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return fail("nu este JSON.");
    if (!json.is_object()) return fail("se aștepta un obiect JSON.");

    Manifest manifest;
    // Keeps the whole answer, including members not copied into the struct.
    manifest.raw = json;
    const auto version = json.find("version");
    if (version == json.end() || !version->is_string()) return fail("lipsește versiunea („version”).");
    manifest.version = version->get<std::string>();
    // parse_version serves only as a check; the version text is kept as written.
    if (!parse_version(manifest.version)) return fail("versiunea „" + manifest.version + "” nu are forma 1.2.3.");

    if (!optional_text(json, "notes", manifest.notes)) return fail("„notes” trebuie să fie un text.");
    if (!optional_text(json, "pub_date", manifest.pub_date)) return fail("„pub_date” trebuie să fie un text.");
    if (const auto required = json.find("required"); required != json.end() && !required->is_null()) {
        if (!required->is_boolean()) return fail("„required” trebuie să fie true sau false.");
        manifest.required = required->get<bool>();
    }

    // Defaults to the top level; a platforms entry replaces it only for url and signature.
    const nlohmann::json* source = &json;
    if (const auto platforms = json.find("platforms"); platforms != json.end()) {
        if (!platforms->is_object()) return fail("„platforms” trebuie să fie un obiect.");
        // The first key present wins even if its entry lacks url; parsing then fails instead of
        // trying the next key or the top level.
        for (const auto& key : platform_keys) {
            if (const auto entry = platforms->find(key); entry != platforms->end()) {
                if (!entry->is_object()) return fail("intrarea „" + key + "” din „platforms” nu este un obiect.");
                source = &*entry;
                break;
            }
        }
    }
    // A non-string or empty url is refused the same as a missing one.
    if (!optional_text(*source, "url", manifest.url) || manifest.url.empty())
        return fail("lipsește adresa de descărcare („url”) pentru acest sistem.");
    if (!is_download_url(manifest.url)) return fail("adresa de descărcare trebuie să fie http sau https.");
    if (!optional_text(*source, "signature", manifest.signature) || manifest.signature.empty())
        return fail("lipsește semnătura („signature”).");
    return manifest;
}

}  // namespace domusvera::updater
