/*
 * Tells whether the display device renders in software. It reads the device's EGL extension list
 * and its driver name.
 */
#include "host/core/render_device.hpp"

namespace qv::host {

namespace {

// Matches whole space-separated names only: "EGL_MESA_device_software2" does not match, and empty
// names from doubled spaces never equal the target.
bool names_extension(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::size_t end = list.find(' ');
        if (list.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace

bool renders_in_software(std::string_view device_extensions, std::string_view driver_name) {
    return names_extension(device_extensions, "EGL_MESA_device_software") || driver_name == "swrast" ||
           driver_name == "kms_swrast";
}

}  // namespace qv::host
