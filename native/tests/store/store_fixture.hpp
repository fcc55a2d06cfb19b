// Shared set-up for the store tests: a throw-away data folder with an open
// store, and a raw connection for writing rows the way other programs might.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/json_text.hpp"
#include "store/database.hpp"

namespace qv::store::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-store-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A listing's JSON text as a value (null when it failed).
inline nlohmann::json parsed(const Result<std::string>& listing) {
    EXPECT_TRUE(listing.ok()) << listing.error();
    return listing.ok() ? nlohmann::json::parse(*listing) : nlohmann::json();
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Database::open(dir.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        db = std::move(opened).value();
    }

    // A new universe of the user; answers its id.
    std::string universe(const std::string& user_id, const std::string& name = "World") {
        auto created = db->create_universe(name, user_id);
        EXPECT_TRUE(created.ok()) << created.error();
        return created.ok() ? created->at("id").get<std::string>() : std::string();
    }

    // Runs raw SQL as another writer of the file would.
    void sql(const std::string& text) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db->raw_for_test(), text.c_str(), nullptr, nullptr, &message);
        const std::string error = message ? message : "";
        sqlite3_free(message);
        ASSERT_EQ(rc, SQLITE_OK) << error << "\n" << text;
    }

    // The first column of the first row as text ("<NULL>" for NULL, "<none>" without a row).
    std::string scalar(const std::string& query) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db->raw_for_test(), query.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db->raw_for_test());
            return {};
        }
        std::string value = "<none>";
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            value = text ? reinterpret_cast<const char*>(text) : "<NULL>";
        }
        sqlite3_finalize(stmt);
        return value;
    }

    static nlohmann::json record(const std::string& id, const std::string& universe_id, const std::string& name = "Ada") {
        return {{"id", id},
                {"universeId", universe_id},
                {"userId", "someone"},
                {"type", "character"},
                {"name", name},
                {"data", nlohmann::json::object()},
                {"body", ""},
                {"tags", nlohmann::json::array()},
                {"imagePaths", nlohmann::json::array()},
                {"createdAt", "2024-01-01T00:00:00.000Z"},
                {"updatedAt", "2024-01-01T00:00:00.000Z"}};
    }

    void put(const std::string& user_id, const nlohmann::json& entity) {
        auto stored = db->upsert_entity(user_id, entity);
        ASSERT_TRUE(stored.ok()) << stored.error();
    }

    // Links of the user as compact JSON text, for whole-answer comparison.
    std::string links_of(const std::string& user_id) {
        auto links = db->get_links(user_id);
        EXPECT_TRUE(links.ok()) << links.error();
        return links.ok() ? *links : std::string();
    }

    static nlohmann::json targets(std::initializer_list<const char*> ids) {
        auto list = nlohmann::json::array();
        for (const char* id : ids) list.push_back({{"targetId", id}});
        return list;
    }

    TempDir dir;
    std::unique_ptr<Database> db;
};

}  // namespace qv::store::testing
