// libFuzzer target over the command dispatcher.
#include <cstdio>
#include <cstdlib>

#include "dispatch_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = qv::fuzz::run_dispatch_input(data, size);
    if (!broken.empty()) {
        // A non-empty answer names the broken promise; aborting makes libFuzzer keep the input as
        // a crash.
        std::fprintf(stderr, "dispatcher contract broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
