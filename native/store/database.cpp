#include "store/database.hpp"

#include <sqlite3.h>

#include <system_error>

#include "common/utf8.hpp"
#include "store/schema.hpp"
#include "store/statement.hpp"

namespace qv::store {
namespace {

constexpr int OPEN_FLAGS = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int BUSY_TIMEOUT_MS = 5000;

std::string os_error_text(const std::error_code& error) {
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace

void ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Database::Database(Connection conn) : conn_(std::move(conn)) {}

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& data_dir) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return fail(os_error_text(error));

    const std::filesystem::path file = data_dir / "velmora.db";
    const std::string& path = file.native();
    if (to_valid_utf8(path) != path) return fail("Invalid path: " + to_valid_utf8(path));

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, OPEN_FLAGS, nullptr);
    Connection conn(raw);
    if (rc != SQLITE_OK) {
        std::string message = raw ? last_error(raw) : sqlite3_errstr(rc);
        if ((rc & 0xFF) == SQLITE_CANTOPEN) message += ": " + path;
        return fail(std::move(message));
    }
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    if (auto created = execute(raw, SCHEMA); !created) return std::move(created).take_error();
    return std::make_unique<Database>(std::move(conn));
}

sqlite3* Database::raw_for_test() {
    auto held = conn_.lock();
    return held ? (**held).get() : nullptr;
}

}  // namespace qv::store
