// Short-lived links to files that a browser opens without the bearer token: the address names the file,
// its association and the moment it lapses, and carries a MAC under a key that lives only in this
// process, so a link cannot be made up or stretched and dies with the service.
#pragma once

#include <cstdint>
#include <string>

#include "domain/clock.h"

namespace dv::domain {

// Hex MAC of (tenant, path, expires).
std::string link_signature(std::int64_t tenant_id, const std::string& path, UnixTime expires);
// True when the signature matches and `now` is not past `expires`.
bool link_valid(std::int64_t tenant_id, const std::string& path, UnixTime expires, const std::string& signature,
                UnixTime now);

}  // namespace dv::domain
