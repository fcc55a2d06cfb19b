// apply_writes killed at any moment leaves the list wholly applied or not at
// all. As in SQLite's own crash tests, a child process applies the list through
// a file-system layer that kills it with SIGKILL right before its n-th write,
// sync or truncation (n spread over every such step of the call, the commit
// and the checkpoint after it included); more children are killed by the
// parent after varied delays. After each kill the parent opens the file and
// finds exactly the state before the list or the state after it.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "bridge_fixture.hpp"
#include "store/app_state.hpp"
#include "store/database.hpp"

namespace qv::bridge::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- The crashing file-system layer (used in children only) ----

// Writes, syncs and truncations so far; the process kills itself right before
// the one numbered kill_at (0: never).
std::int64_t steps = 0;
std::int64_t kill_at = 0;

void step() {
    if (++steps == kill_at) raise(SIGKILL);
}

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real(); }
const sqlite3_io_methods* real_methods(sqlite3_file* file) { return real_of(file)->pMethods; }

int shim_close(sqlite3_file* f) { return real_methods(f)->xClose(real_of(f)); }
int shim_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return real_methods(f)->xRead(real_of(f), buffer, amount, offset);
}
int shim_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    step();
    return real_methods(f)->xWrite(real_of(f), buffer, amount, offset);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 size) {
    step();
    return real_methods(f)->xTruncate(real_of(f), size);
}
int shim_sync(sqlite3_file* f, int flags) {
    step();
    return real_methods(f)->xSync(real_of(f), flags);
}
int shim_file_size(sqlite3_file* f, sqlite3_int64* size) { return real_methods(f)->xFileSize(real_of(f), size); }
int shim_lock(sqlite3_file* f, int level) { return real_methods(f)->xLock(real_of(f), level); }
int shim_unlock(sqlite3_file* f, int level) { return real_methods(f)->xUnlock(real_of(f), level); }
int shim_check_reserved(sqlite3_file* f, int* out) { return real_methods(f)->xCheckReservedLock(real_of(f), out); }
int shim_file_control(sqlite3_file* f, int op, void* arg) { return real_methods(f)->xFileControl(real_of(f), op, arg); }
int shim_sector_size(sqlite3_file* f) { return real_methods(f)->xSectorSize(real_of(f)); }
int shim_device(sqlite3_file* f) { return real_methods(f)->xDeviceCharacteristics(real_of(f)); }
int shim_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real_methods(f)->xShmMap(real_of(f), page, size, extend, out);
}
int shim_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real_methods(f)->xShmLock(real_of(f), offset, n, flags);
}
void shim_shm_barrier(sqlite3_file* f) { real_methods(f)->xShmBarrier(real_of(f)); }
int shim_shm_unmap(sqlite3_file* f, int remove) { return real_methods(f)->xShmUnmap(real_of(f), remove); }
int shim_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return real_methods(f)->xFetch(real_of(f), offset, amount, out);
}
int shim_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return real_methods(f)->xUnfetch(real_of(f), offset, page);
}

const sqlite3_io_methods SHIM_METHODS = {
    3, shim_close, shim_read, shim_write, shim_truncate, shim_sync, shim_file_size, shim_lock, shim_unlock,
    shim_check_reserved, shim_file_control, shim_sector_size, shim_device, shim_shm_map, shim_shm_lock,
    shim_shm_barrier, shim_shm_unmap, shim_fetch, shim_unfetch,
};

sqlite3_vfs* root_vfs = nullptr;
sqlite3_vfs shim_vfs;

int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    const int rc = root_vfs->xOpen(root_vfs, name, shim->real(), flags, out_flags);
    // The file system's own methods are all of version 3 on this platform.
    shim->base.pMethods = shim->real()->pMethods && shim->real()->pMethods->iVersion >= 3 ? &SHIM_METHODS
                                                                                           : shim->real()->pMethods;
    return rc;
}

// Every connection opened from now on goes through the layer.
void install_crash_layer() {
    root_vfs = sqlite3_vfs_find(nullptr);
    shim_vfs = *root_vfs;
    shim_vfs.zName = "qv-crash";
    shim_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + root_vfs->szOsFile;
    shim_vfs.xOpen = shim_open;
    sqlite3_vfs_register(&shim_vfs, 1);
}

// ---- The lists and the states around them ----

constexpr const char* USER = "ada";
constexpr int SOURCES = 150;  // records linking to the saved one
constexpr int IMPORTED = 2000;

json record(const std::string& id, const std::string& universe_id, const std::string& name, std::size_t body) {
    return {{"id", id},
            {"universeId", universe_id},
            {"userId", ""},
            {"type", "character"},
            {"name", name},
            {"data", {{"role", "keeper of " + id}}},
            {"body", std::string(body, 'b')},
            {"tags", {"t"}},
            {"imagePaths", json::array()},
            {"createdAt", "2024-01-01T00:00:00.000Z"},
            {"updatedAt", "2024-01-01T00:00:00.000Z"}};
}

json upsert(json entity) { return {{"command", "upsert_entity"}, {"entity", std::move(entity)}}; }

json links(const std::string& source, const std::vector<std::string>& targets) {
    json list = json::array();
    for (const auto& target : targets) list.push_back({{"targetId", target}, {"relationshipType", "ally"}});
    return {{"command", "set_links"}, {"sourceId", source}, {"targets", list}};
}

std::string source_id(int n) { return "s" + std::to_string(n); }

// Every row of both tables in key order; empty when the file cannot be read.
// Also fails the test when the file is damaged.
std::string contents(const fs::path& dir) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2((dir / "velmora.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << dir << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    for (const char* query : {"PRAGMA integrity_check",
                              "SELECT quote(id), quote(universe_id), quote(user_id), quote(type), quote(name), "
                              "quote(data), quote(body), quote(tags), quote(image_paths), quote(created_at), "
                              "quote(updated_at) FROM entities ORDER BY id",
                              "SELECT quote(source_id), quote(target_id), quote(relationship_type), "
                              "quote(relationship_label) FROM links ORDER BY source_id, target_id"}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
                const auto* text = sqlite3_column_text(stmt, column);
                out += text ? reinterpret_cast<const char*>(text) : "";
                out += '|';
            }
            out += '\n';
        }
        sqlite3_finalize(stmt);
        if (out.rfind("ok|\n", 0) != 0) {
            ADD_FAILURE() << "integrity check of " << dir << ": " << out.substr(0, 200);
            break;
        }
    }
    sqlite3_close(db);
    return out;
}

// What a child reports when it was not killed.
struct Finished {
    std::int64_t steps = 0;
    std::int64_t micros = 0;
    bool ok = false;
};

struct Child {
    pid_t pid = -1;
    int from_child = -1;
};

// Applies the list to the store in dir as the signed-in user, through the
// crash layer. Sends one byte when it starts the call, then what it finished
// with; never returns.
[[noreturn]] void apply_in_child(const fs::path& dir, const std::string& body, std::int64_t kill_at_step,
                                 int to_parent) {
    install_crash_layer();
    auto db = store::Database::open(dir);
    if (!db) _exit(2);
    store::AppState state;
    state.data_dir = dir;
    state.db = std::move(db).value();
    {
        auto session = state.current_user.lock();
        if (!session) _exit(3);
        **session = store::User{USER, "ada@example.com"};
    }
    HostServices host;
    host.state = &state;
    Answer answer;
    const char started = 's';
    if (write(to_parent, &started, 1) != 1) _exit(4);
    steps = 0;
    kill_at = kill_at_step;
    const auto begin = std::chrono::steady_clock::now();
    dispatch_command(host, Call{"apply_writes", Payload{false, body}, [&](Answer a) { answer = std::move(a); }});
    state.db.reset();  // closing checkpoints the log: more steps to crash in
    Finished finished{steps,
                      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin)
                          .count(),
                      answer.ok && answer.json == "null"};
    if (write(to_parent, &finished, sizeof finished) != static_cast<ssize_t>(sizeof finished)) _exit(5);
    _exit(0);
}

Child start_child(const fs::path& dir, const std::string& body, std::int64_t kill_at_step) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        apply_in_child(dir, body, kill_at_step, fds[1]);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

bool wait_for_start(const Child& child) {
    char started = 0;
    return read(child.from_child, &started, 1) == 1 && started == 's';
}

// Waits for the child's end: whether SIGKILL ended it, and what it reported.
std::pair<bool, Finished> end_of(const Child& child) {
    Finished finished;
    const bool reported = read(child.from_child, &finished, sizeof finished) == static_cast<ssize_t>(sizeof finished);
    close(child.from_child);
    int status = 0;
    waitpid(child.pid, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed && !(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0))
        ADD_FAILURE() << "the child failed by itself: status " << status;
    return {killed, finished};
}

class ApplyWritesCrash : public ::testing::Test {
protected:
    void SetUp() override {
        root = make_temp_dir();
        original = root / "original";
        // The store before either list: a record that 150 others link to, each
        // with two more links of its own, another account's record, and a
        // universe to import into.
        auto opened = store::Database::open(original);
        ASSERT_TRUE(opened.ok()) << opened.error();
        auto& db = *opened;
        const std::string bob_world = db->create_universe("Bob", "bob")->at("id");
        const std::string world = db->create_universe("Arda", USER)->at("id");
        import_world = db->create_universe("Imported", USER)->at("id");
        ASSERT_TRUE(db->upsert_entity("bob", record("b1", bob_world, "Bob's", 10)).ok());
        ASSERT_TRUE(db->upsert_entity(USER, record("hub", world, "Hub", 2000)).ok());
        for (int n = 0; n < SOURCES; ++n)
            ASSERT_TRUE(db->upsert_entity(USER, record(source_id(n), world, "Source", 500)).ok());
        for (int n = 0; n < SOURCES; ++n) {
            const json list = links(source_id(n), {"hub", source_id((n + 1) % SOURCES), source_id((n + 2) % SOURCES)});
            ASSERT_TRUE(db->set_links(USER, list["sourceId"], list["targets"]).ok());
        }

        // The save: the record renamed, the 150 incoming links turned into
        // outgoing ones, and every source's remaining list.
        json save = json::array();
        save.push_back(upsert(record("hub", world, "Hub renamed", 2100)));
        std::vector<std::string> incoming;
        for (int n = 0; n < SOURCES; ++n) incoming.push_back(source_id(n));
        save.push_back(links("hub", incoming));
        for (int n = 0; n < SOURCES; ++n)
            save.push_back(links(source_id(n), {source_id((n + 1) % SOURCES), source_id((n + 2) % SOURCES)}));
        save_body = json{{"writes", save}}.dump();

        // The import: thousands of records, then two links of each.
        json import = json::array();
        for (int n = 0; n < IMPORTED; ++n)
            import.push_back(upsert(record("i" + std::to_string(n), import_world, "Imported", 1000)));
        for (int n = 0; n < IMPORTED; ++n)
            import.push_back(links("i" + std::to_string(n), {"i" + std::to_string((n * 7 + 1) % IMPORTED),
                                                            n % 2 ? std::string("hub") : "i" + std::to_string(n / 2)}));
        import_body = json{{"writes", import}}.dump();
        db.reset();  // the log is checkpointed into the file on close
        before = contents(original);
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path fresh_copy(const std::string& name) {
        const fs::path dir = root / name;
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(original))
            fs::copy_file(entry.path(), dir / entry.path().filename());
        return dir;
    }

    // Kills children applying the list at many moments; every file left
    // behind must hold the state before it or the state after it.
    void crash_at_many_moments(const std::string& scenario, const std::string& body) {
        // An uncrashed run gives the state after, the number of steps and the time.
        const fs::path clean = fresh_copy(scenario + "-clean");
        const Child dry = start_child(clean, body, 0);
        ASSERT_TRUE(wait_for_start(dry));
        const auto [dry_killed, measured] = end_of(dry);
        ASSERT_FALSE(dry_killed);
        ASSERT_TRUE(measured.ok) << scenario << " was not applied";
        const std::string after = contents(clean);
        ASSERT_NE(after, before);

        int befores = 0, afters = 0, runs = 0;
        const auto judge = [&](const fs::path& dir, const std::string& moment) {
            const std::string found = contents(dir);
            if (found == before) {
                ++befores;
            } else if (found == after) {
                ++afters;
            } else {
                ADD_FAILURE() << scenario << " killed " << moment << " left a state that is neither before nor after";
            }
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        };

        // Right before chosen steps, spread over all of them.
        constexpr int POINTS = 10;
        for (int i = 0; i < POINTS; ++i) {
            const std::int64_t at = 1 + (measured.steps - 1) * i / (POINTS - 1);
            const fs::path dir = fresh_copy(scenario + "-step-" + std::to_string(at));
            const Child child = start_child(dir, body, at);
            ASSERT_TRUE(wait_for_start(child));
            const auto [killed, finished] = end_of(child);
            EXPECT_TRUE(killed) << scenario << ": step " << at << " of " << measured.steps << " was never reached";
            judge(dir, "before step " + std::to_string(at));
            ++runs;
        }
        const int step_befores = befores, step_afters = afters;
        EXPECT_GT(step_befores, 0) << scenario;
        EXPECT_GT(step_afters, 0) << scenario;

        // After delays spread over the call's time, wherever they land.
        for (const double share : {0.05, 0.25, 0.45, 0.65, 0.85, 1.1}) {
            const fs::path dir = fresh_copy(scenario + "-delay-" + std::to_string(runs));
            const Child child = start_child(dir, body, 0);
            ASSERT_TRUE(wait_for_start(child));
            usleep(static_cast<useconds_t>(static_cast<double>(measured.micros) * share));
            kill(child.pid, SIGKILL);
            end_of(child);
            judge(dir, "after " + std::to_string(share) + " of its time");
            ++runs;
        }
        std::printf("%s: %lld steps in %lld ms; %d kills left the state before, %d the state after\n", scenario.c_str(),
                    static_cast<long long>(measured.steps), static_cast<long long>(measured.micros / 1000), befores,
                    afters);
    }

    fs::path root, original;
    std::string import_world, save_body, import_body, before;
};

TEST_F(ApplyWritesCrash, ASaveTurningIncomingLinksIntoOutgoingOnesIsAllOrNothing) {
    crash_at_many_moments("save", save_body);
}

TEST_F(ApplyWritesCrash, AnImportOfThousandsOfRecordsIsAllOrNothing) { crash_at_many_moments("import", import_body); }

}  // namespace
}  // namespace qv::bridge::testing
