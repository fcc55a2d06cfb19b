/*
 * Checks resolve_data_folder against fixed inputs. An absolute XDG data home gets the app folder
 * appended, with or without a trailing slash. An unset, empty or relative XDG value falls back to
 * the home's .local/share. With no home, or an empty one, the answer is a folder under the working
 * directory.
 */
#include "store/data_folder.hpp"

#include <gtest/gtest.h>

namespace qv::store {
namespace {

struct FolderCase {
    const char* name;
    const char* xdg_data_home;
    const char* home;
    const char* expected;
};

// gtest names and prints each case by its name field alone.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class ResolveDataFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ResolveDataFolder, PicksTheFolder) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(resolve_data_folder(c.xdg_data_home, c.home), std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveDataFolder,
    ::testing::Values(
        FolderCase{"xdg_absolute", "/srv/xdg", "/home/ada", "/srv/xdg/com.quorvane.desktop"},
        FolderCase{"xdg_trailing_slash", "/srv/xdg/", "/home/ada", "/srv/xdg/com.quorvane.desktop"},
        FolderCase{"xdg_unset", nullptr, "/home/ada", "/home/ada/.local/share/com.quorvane.desktop"},
        FolderCase{"xdg_empty", "", "/home/ada", "/home/ada/.local/share/com.quorvane.desktop"},
        FolderCase{"xdg_relative", "rel/xdg", "/home/ada", "/home/ada/.local/share/com.quorvane.desktop"},
        FolderCase{"nothing", nullptr, nullptr, "./data/velmora"},
        FolderCase{"home_empty", nullptr, "", "./data/velmora"},
        FolderCase{"xdg_relative_no_home", "rel/xdg", nullptr, "./data/velmora"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::store
