// Commits leave the copy of the write-ahead log back into the file to
// checkpoint_if_due, which makes it once the log is as long as SQLite's own
// automatic copy waits for.
#include <filesystem>
#include <string>

#include "store_fixture.hpp"

namespace qv::store {
namespace {

class Checkpoint : public testing::StoreTest {
protected:
    std::uintmax_t file_size() { return std::filesystem::file_size(dir.path() / "velmora.db"); }

    // Records of 20 KB each: forty of them fill about 200 pages of the log.
    void write_records(const std::string& world, int from, int count) {
        for (int n = from; n < from + count; ++n) {
            auto entity = record("r" + std::to_string(n), world);
            entity["body"] = std::string(20'000, 'b');
            put("ada", entity);
        }
    }
};

TEST_F(Checkpoint, TheFileTakesTheLogOnlyOnceTheCopyIsDue) {
    const std::string world = universe("ada");
    db->checkpoint_if_due();
    const auto empty = file_size();

    write_records(world, 0, 40);
    db->checkpoint_if_due();
    EXPECT_EQ(file_size(), empty) << "copied before the log was long enough";

    write_records(world, 40, 260);
    EXPECT_EQ(file_size(), empty) << "a commit copied the log itself";
    db->checkpoint_if_due();
    EXPECT_GT(file_size(), empty + 5'000'000);

    // Everything reads back from the file alone after a reopen.
    db.reset();
    db = Database::open(dir.path()).value();
    EXPECT_EQ(testing::parsed(db->get_entities("ada", world)).size(), 300u);
}

// The background copy leaves the commands free to run beside it, and the
// database waits for it before it closes.
TEST_F(Checkpoint, TheBackgroundCopyRunsBesideTheCommandsAndEndsBeforeTheClose) {
    const std::string world = universe("ada");
    db->checkpoint_if_due();
    const auto empty = file_size();

    write_records(world, 0, 300);
    db->checkpoint_in_background();
    db->checkpoint_in_background();  // one already runs: nothing more starts
    write_records(world, 300, 5);
    EXPECT_EQ(testing::parsed(db->get_entities("ada", world)).size(), 305u);

    db.reset();
    EXPECT_GT(file_size(), empty + 5'000'000);
    db = Database::open(dir.path()).value();
    EXPECT_EQ(testing::parsed(db->get_entities("ada", world)).size(), 305u);
}

}  // namespace
}  // namespace qv::store
