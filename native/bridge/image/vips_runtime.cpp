#include "bridge/image/vips_runtime.hpp"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

namespace qv::bridge::image {

Result<void> ensure_vips_started() {
    static const std::optional<std::string> failure = []() -> std::optional<std::string> {
        if (VIPS_INIT("quorvane") != 0) return take_vips_error();
        vips_cache_set_max(0);
        return std::nullopt;
    }();
    if (failure) return fail(*failure);
    return {};
}

std::string take_vips_error() {
    char* raw = vips_error_buffer_copy();
    std::string text = raw ? raw : "";
    g_free(raw);

    // The buffer holds one line per message, the cause first; layers of the
    // library often repeat a message word for word.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
    if (lines.empty()) return "the image library gave no reason";
    std::string joined = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) joined += "; " + lines[i];
    return joined;
}

}  // namespace qv::bridge::image
