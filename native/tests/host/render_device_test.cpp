/*
 * Checks renders_in_software on pairs of an EGL device-extension string and a driver name.
 * EGL_MESA_device_software, or the driver swrast or kms_swrast, means software, while DRM
 * extensions with a hardware driver do not. Extension names must match as whole space-separated
 * names.
 */
#include "host/core/render_device.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* extensions;
    const char* driver;
    bool software;
};

TEST(RenderDevice, TellsSoftwareFromHardwareDevices) {
    const Case cases[] = {
        {"EGL_MESA_device_software EGL_EXT_device_drm_render_node", "swrast", true},  // llvmpipe under Xvfb
        {"EGL_MESA_device_software", "", true},
        {"", "kms_swrast", true},
        {"EGL_EXT_device_drm EGL_EXT_device_drm_render_node", "iris", false},
        {"EGL_EXT_device_drm", "", false},
        {"EGL_MESA_device_softwarex EGL_XMESA_device_software", "radeonsi", false},  // whole names only
        {"", "", false},  // EGL tells nothing: keep the web view's default
    };
    // A failure prints both inputs, naming the case.
    for (const Case& c : cases) {
        EXPECT_EQ(qv::host::renders_in_software(c.extensions, c.driver), c.software) << c.extensions << " / " << c.driver;
    }
}

}  // namespace
