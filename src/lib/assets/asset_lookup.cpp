/*
 * Serves interface requests from the compiled-in asset table. resolve_asset normalises a request
 * path and tries several candidates through find_asset's binary search, falling back to the start
 * page. decompress then unpacks the chosen entry's brotli bytes.
 */
#include "assets/asset_lookup.h"

#include <brotli/decode.h>

#include <algorithm>

namespace domusvera::assets {

const AssetEntry* find_asset(std::span<const AssetEntry> table, std::string_view key) {
    // lower_bound is correct only because the table is sorted by key in byte order; the comparator
    // sets an entry's key against the bare key string.
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    if (it == table.end() || it->key != key) return nullptr;
    return &*it;
}

const AssetEntry* resolve_asset(std::span<const AssetEntry> table, std::string_view request_path) {
    std::string path(request_path);
    if (!path.empty() && path.back() == '/') path.pop_back();
    // Both "" and "/" become "/index.html"; "about" gets a leading slash below and becomes
    // "/about".
    if (path.empty() || path == "/") path = "/index.html";
    if (path.front() != '/') path.insert(path.begin(), '/');

    // For "/settings" this tries "/settings", then "/settings.html", then "/settings/index.html".
    for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
        if (const AssetEntry* e = find_asset(table, candidate)) return e;
    }
    // Any path that matches nothing gets the start page, so the interface's own router can handle
    // it.
    return find_asset(table, "/index.html");
}

std::optional<std::string> decompress(const AssetEntry& entry) {
    std::string out(entry.size, '\0');
    std::size_t out_size = entry.size;
    if (entry.size == 0) {
        // An empty file still carries a tiny brotli stream; nothing to unpack.
        return std::string();
    }
    const auto result = BrotliDecoderDecompress(entry.compressed_size, entry.data, &out_size,
                                                reinterpret_cast<uint8_t*>(out.data()));
    // A decoded length that differs from the recorded size counts as failure even when brotli
    // reports success.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.size) return std::nullopt;
    return out;
}

}  // namespace domusvera::assets
