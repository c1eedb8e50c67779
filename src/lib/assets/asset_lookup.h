// Finds the asset that answers a request path, with the single-page fallback, and unpacks it.
#pragma once

#include "assets/asset_table.h"

#include <optional>
#include <string>
#include <string_view>

namespace domusvera::assets {

// Exact lookup by key in a table sorted by key.
const AssetEntry* find_asset(std::span<const AssetEntry> table, std::string_view key);

// Request path → entry: drop one trailing '/', empty means index.html; then try the path,
// the path + ".html", the path + "/index.html", and finally "/index.html".
const AssetEntry* resolve_asset(std::span<const AssetEntry> table, std::string_view request_path);

// Decompressed bytes of an entry; nullopt when the stored bytes do not decode.
std::optional<std::string> decompress(const AssetEntry& entry);

}  // namespace domusvera::assets
