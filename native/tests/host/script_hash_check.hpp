// Checks that the policy's global script hashes are the SHA-256 digests of
// the script files that the table serves, in the order main bundle (the
// module script that "/index.html" loads), local-persist module, backend
// client. Usable on a fixture and on the generated tables alike.
#pragma once

#include <span>
#include <string>

#include "common/result.hpp"
#include "host/core/asset_table.hpp"

namespace qv::host::testing {

// "'sha256-" + padded Base64 of the bytes' SHA-256 digest + "'".
std::string sha256_source(std::span<const unsigned char> bytes);

Status check_script_hashes(const AssetTable& table, const CspHashes& hashes);

}  // namespace qv::host::testing
