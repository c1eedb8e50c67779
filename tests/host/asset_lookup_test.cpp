/*
 * Checks the embedded asset table: resolve_asset maps a request path to an entry through a fixed
 * fallback chain, find_asset looks up an exact key, decompress decodes an entry's brotli bytes or
 * gives std::nullopt, and content_type_for picks a MIME type from the extension. The fixture
 * builds a table the way the generated one is laid out: keys in byte order, each entry pointing at
 * its compressed bytes and recording the original size. served() turns a lookup into a key, or
 * "(none)", so the cases can be compared as strings.
 */
#include "assets/asset_lookup.h"
#include "assets/content_type.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace da = domusvera::assets;

namespace {

// A small table built like the generated one: sorted keys, brotli bytes.
class AssetTable : public ::testing::Test {
protected:
    void SetUp() override {
        const std::map<std::string, std::string> files = {
            {"/index.html", "<!doctype html><title>DomusVera</title>"},
            {"/assets/app-1.js", "console.log(1)"},
            {"/docs.html", "docs"},
            {"/guide/index.html", "guide"},
            {"/empty.txt", ""},
        };
        // Iterating the std::map yields the keys in ascending byte order, so the table is sorted
        // like the generated one.
        for (const auto& [key, raw] : files) {  // std::map keeps byte order
            // The maximum bound plus slack sizes the output buffer; size is both input and output
            // and holds the real compressed length after the call, which the resize then applies.
            std::size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
            std::string out(size, '\0');
            ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                              reinterpret_cast<const uint8_t*>(raw.data()), &size,
                                              reinterpret_cast<uint8_t*>(out.data())));
            out.resize(size);
            keys.push_back(key);
            blobs.push_back(out);
        }
        // The entries are built in a second loop, after every blob has been pushed: growing the
        // vectors can move short strings held inline, which would change their data() pointers.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            table.push_back({keys[i], reinterpret_cast<const unsigned char*>(blobs[i].data()), blobs[i].size(),
                             files.at(keys[i]).size()});
        }
    }
    // Returns the key of the entry that would be served, so a wrong fallback shows up as a
    // readable key in the failure message.
    std::string served(std::string_view path) const {
        const auto* entry = da::resolve_asset(table, path);
        return entry ? std::string(entry->key) : "(none)";
    }
    std::vector<std::string> keys, blobs;
    std::vector<da::AssetEntry> table;
};

}  // namespace

// Lookup order as the cases show: the empty path and "/" go to /index.html, then an exact key,
// then one trailing slash dropped, then ".html", then "/index.html", and anything else falls back
// to /index.html.
TEST_F(AssetTable, FallbackOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/app-1.js", "/assets/app-1.js"},
        {"/docs", "/docs.html"},              // path + .html
        {"/docs/", "/docs.html"},             // one trailing slash dropped first
        {"/guide", "/guide/index.html"},      // path + /index.html
        {"/admin/apartments", "/index.html"}, // single-page fallback
        {"/admin/apartments/", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/ASSETS/app-1.js", "/index.html"},  // keys are exact
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(served(path), key) << path;
}

// The fallback entry decodes to the index text; an empty file decodes to an empty string rather
// than std::nullopt, while an entry cut to 3 compressed bytes fails to decode and gives
// std::nullopt.
TEST_F(AssetTable, DecompressesTheServedBytes) {
    const auto* entry = da::resolve_asset(table, "/admin/apartments");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(da::decompress(*entry), "<!doctype html><title>DomusVera</title>");
    EXPECT_EQ(da::decompress(*da::find_asset(table, "/empty.txt")), "");
    auto broken = *entry;
    broken.compressed_size = 3;
    EXPECT_EQ(da::decompress(broken), std::nullopt);
}

// An empty table resolves nothing, not even the fallback itself, and returns nullptr instead of
// failing.
TEST(AssetTableWithoutStartDocument, FindsNothing) {
    EXPECT_EQ(da::resolve_asset({}, "/index.html"), nullptr);
}

// Extensions match without regard to case, text types carry a UTF-8 charset, and a dot in a folder
// name does not count as an extension.
TEST(ContentType, ByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/a.js", "text/javascript; charset=utf-8"},
        {"/assets/a.css", "text/css; charset=utf-8"},
        {"/manifest.webmanifest", "application/manifest+json"},
        {"/logo.svg", "image/svg+xml"},
        {"/pwa-192.png", "image/png"},
        {"/assets/Inter-Regular.TTF", "font/ttf"},
        {"/assets/noext", "application/octet-stream"},
        {"/dir.v2/noext", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(da::content_type_for(path), type) << path;
}
