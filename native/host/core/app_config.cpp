/*
 * Fills in the compiled-in configuration: one centred main window loading index.html at 1200 by
 * 800, identity from the header's constants, the caller's security policy, and package information
 * whose version is parsed from APP_VERSION. Fields left unset keep the defaults declared with the
 * structs.
 */
#include "host/core/app_config.hpp"

namespace qv::host {

WindowConfig main_window_config() {
    WindowConfig window;
    window.label = std::string(MAIN_WINDOW_LABEL);
    window.url = "index.html";
    window.title = std::string(PRODUCT_NAME);
    window.width = 1200;
    window.height = 800;
    window.min_width = 960;
    window.min_height = 600;
    window.center = true;
    return window;
}

AppConfig make_app_config(std::string content_security_policy) {
    AppConfig config;
    config.product_name = std::string(PRODUCT_NAME);
    config.version = std::string(APP_VERSION);
    config.identifier = std::string(APP_IDENTIFIER);
    config.windows.push_back(main_window_config());
    config.security.csp = std::move(content_security_policy);
    return config;
}

// authors, description and package_name are views of string literals, which have static storage,
// so they never dangle.
PackageInfo make_package_info() {
    PackageInfo info;
    info.name = std::string(PRODUCT_NAME);
    // A constant text: it always parses.
    info.version = parse_semver(APP_VERSION).value();
    info.authors = "Tarmeli";
    info.description = "Quorvane - Kurgusal evrenlerinizi kaydedin ve bağlayın";
    info.package_name = "quorvane";
    return info;
}

}  // namespace qv::host
