// Which way the web view should draw on this machine, from what EGL says of
// the display's rendering device.
#pragma once

#include <string_view>

namespace qv::host {

// True when the device renders in software (Mesa's llvmpipe or softpipe):
// its device extensions name EGL_MESA_device_software, or its driver is
// swrast / kms_swrast. Either text may be empty when EGL does not tell.
bool renders_in_software(std::string_view device_extensions, std::string_view driver_name);

}  // namespace qv::host
