// The asset table compiled into the program: brotli-compressed interface files by absolute path.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace domusvera::assets {

struct AssetEntry {
    std::string_view key;  // absolute path, "/index.html"
    const unsigned char* data;
    std::size_t compressed_size;
    std::size_t size;  // size once decompressed
};

// The generated table, sorted by key (byte order).
std::span<const AssetEntry> built_in_assets();
// SHA-256 hash sources ('sha256-…') of every script file of the table.
std::span<const std::string_view> built_in_script_hashes();

}  // namespace domusvera::assets
