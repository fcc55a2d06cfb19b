// The application's compiled-in configuration: identity, the one window,
// security settings and the package information the host reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/semver.hpp"

namespace qv::host {

inline constexpr std::string_view PRODUCT_NAME = "Quorvane";
inline constexpr std::string_view APP_VERSION = "1.0.0";
inline constexpr std::string_view APP_IDENTIFIER = "com.quorvane.desktop";
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// Only what differs from a plain window, plus the keys the web view needs.
struct WindowConfig {
    std::string label;
    std::string url;  // a path inside the embedded files
    std::string title;
    double width = 0;  // inner size, logical pixels
    double height = 0;
    std::optional<double> min_width;
    std::optional<double> min_height;
    bool center = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_top = false;
    bool drag_drop_enabled = true;
    bool zoom_hotkeys_enabled = false;
    bool incognito = false;         // storage persists between runs
    bool use_https_scheme = false;  // the page's origin keeps the plain custom scheme
    bool devtools = false;
};

struct SecurityConfig {
    std::string csp;  // CONTENT_SECURITY_POLICY, the same in every build
    bool freeze_prototype = false;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;  // exactly one: "main"
    SecurityConfig security;
    bool with_global_api = false;  // no framework object in the page
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view package_name;
};

WindowConfig main_window_config();
AppConfig make_app_config(std::string content_security_policy);
PackageInfo make_package_info();

}  // namespace qv::host
