// Replays the fuzz seed corpus and every kept crash input through the same
// entry point the fuzz target uses, so a crash found once stays fixed.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dispatch_entry.hpp"

namespace {

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.') files.push_back(entry.path());
    return files;
}

void replay(const std::filesystem::path& folder) {
    for (const auto& path : files_in(folder)) {
        std::ifstream in(path, std::ios::binary);
        const std::string input(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(qv::fuzz::run_dispatch_input(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), "")
            << path;
    }
}

TEST(FuzzReplay, SeedCorpus) {
    const std::filesystem::path folder = std::filesystem::path(QV_FUZZ_DIR) / "corpus";
    EXPECT_FALSE(files_in(folder).empty());
    replay(folder);
}

TEST(FuzzReplay, KeptRegressions) { replay(std::filesystem::path(QV_FUZZ_DIR) / "regressions"); }

}  // namespace
