// The native save dialog as the export command needs it. The host implements
// it over GTK; tests answer it directly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::bridge {

struct SaveRequest {
    std::string suggested_name;
    std::string filter_name;
    std::vector<std::string> extensions;
};

class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Called on a worker thread; waits for the user's choice. No value: cancelled.
    virtual std::optional<std::filesystem::path> choose(const SaveRequest& request) = 0;
};

}  // namespace qv::bridge
