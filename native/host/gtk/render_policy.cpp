#include "host/gtk/render_policy.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <optional>
#include <string_view>

#include "host/core/render_device.hpp"

namespace qv::host::gtk {

namespace {

template <class Function>
Function egl_function(const char* name) {
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

// The EGL display of the window system GDK runs on, the one WebKit renders
// for. Not terminated after the probe: WebKit initialises the same display
// itself, so the driver is loaded once.
EGLDisplay window_system_display(GdkDisplay* display) {
    auto get_display = egl_function<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    if (!get_display) return EGL_NO_DISPLAY;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display))
        return get_display(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
        return get_display(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display), nullptr);
#endif
    return EGL_NO_DISPLAY;
}

// Whether the display renders in software; nothing when EGL cannot say.
std::optional<bool> display_renders_in_software(GdkDisplay* display) {
    EGLDisplay egl = window_system_display(display);
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return std::nullopt;

    std::string_view device_extensions;
    auto query_display = egl_function<PFNEGLQUERYDISPLAYATTRIBEXTPROC>("eglQueryDisplayAttribEXT");
    auto query_device = egl_function<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    EGLAttrib device = 0;
    if (query_display && query_device && query_display(egl, EGL_DEVICE_EXT, &device) && device) {
        if (const char* text = query_device(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS))
            device_extensions = text;
    }
    std::string_view driver;
    using DriverName = const char* (*)(EGLDisplay);
    if (auto driver_name = egl_function<DriverName>("eglGetDisplayDriverName")) {
        if (const char* text = driver_name(egl)) driver = text;
    }
    if (device_extensions.empty() && driver.empty()) return std::nullopt;
    return renders_in_software(device_extensions, driver);
}

// WebKit's own switch for forcing compositing (benchmarks compare both ways)
// is left to win; WebKit ignores it once the policy says never.
bool compositing_forced() {
    const char* forced = g_getenv("WEBKIT_FORCE_COMPOSITING_MODE");
    return forced && std::string_view(forced) != "0";
}

}  // namespace

void choose_compositing(WebKitSettings* settings) {
    if (compositing_forced()) return;
    GdkDisplay* display = gdk_display_get_default();
    if (display && display_renders_in_software(display).value_or(false))
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace qv::host::gtk
