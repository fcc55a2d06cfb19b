/*
 * Assembles the start-up context from the configuration, with a policy built from cloud_url,
 * package information, the default icon, permissions and the caller's tables.
 */
#include "host/core/app_context.hpp"

#include "host/core/content_security_policy.hpp"
#include "host/core/window_icon.hpp"

namespace qv::host {

AppContext build_app_context(const AssetTable& assets, const CspHashes& csp_hashes, std::string_view cloud_url) {
    return AppContext{
        make_app_config(content_security_policy(cloud_url)),
        make_package_info(),
        DEFAULT_WINDOW_ICON,
        resolved_permissions(),
        EmbeddedAssets{assets, csp_hashes},
    };
}

}  // namespace qv::host
