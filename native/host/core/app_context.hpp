// Everything the host needs from its compiled-in data, built once at start-up
// and only read afterwards.
#pragma once

#include <span>
#include <string_view>

#include "host/core/app_config.hpp"
#include "host/core/asset_table.hpp"
#include "host/core/permissions.hpp"

namespace qv::host {

// The embedded front end and its script hashes, served by the local scheme.
struct EmbeddedAssets {
    AssetTable table;
    CspHashes hashes;
};

struct AppContext {
    AppConfig config;  // config.security.csp holds the policy text
    PackageInfo package_info;
    std::span<const unsigned char> default_window_icon;  // DEFAULT_WINDOW_ICON, borrowed
    ResolvedPermissions permissions;
    EmbeddedAssets assets;
};

// cloud_url: the hosted backend's project address set at build time, possibly
// empty. The tables' storage must outlive the context.
AppContext build_app_context(const AssetTable& assets, const CspHashes& csp_hashes, std::string_view cloud_url);

}  // namespace qv::host
