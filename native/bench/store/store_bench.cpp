// Store figures, each beside a reference measured in the same run:
// - listing a universe of 10,000 records through the command, beside SQLite
//   stepping the same rows, and the sqlite3 shell answering the same SELECT
//   with -json as a whole process;
// - one upsert that really changes a row, and the host's share of the two
//   calls an import makes per record, beside SQLite's bare commit of one
//   changed row on the same file;
// - replacing a record's links with 20 targets;
// - an import of 10,000 records and 20,000 links as one apply_writes call
//   (through the dispatcher, and the store's share alone), beside the same
//   import as single upsert_entity and set_links calls, and beside SQLite
//   inserting the same rows in one bare transaction on the same file.
// Prints times; asserts nothing.
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "store/app_state.hpp"
#include "store/database.hpp"
#include "store/write_args.hpp"

namespace {

using qv::store::Database;

constexpr int RECORDS = 10'000;
constexpr const char* USER = "bench-user";
constexpr const char* LISTING_SQL =
    "SELECT id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, updated_at "
    "FROM entities WHERE universe_id = ?1";

const char* const TYPES[] = {"character", "faction", "location", "lore", "item", "event", "creature", "note"};

nlohmann::json realistic_record(int n, const std::string& universe_id) {
    const std::string id = "rec-" + std::to_string(n);
    std::string body = "Born in the northern marches, " + id +
                       " served the river council for many years before the schism. ";
    body += "Allied with [[rec-" + std::to_string((n + 1) % RECORDS) + "|Someone]] during the long winter; ";
    body += std::string(300, 'x');
    return {{"id", id},
            {"universeId", universe_id},
            {"userId", USER},
            {"type", TYPES[n % 8]},
            {"name", "Record " + std::to_string(n) + " of Velmora"},
            {"data", {{"age", std::to_string(20 + n % 60)}, {"role", "Captain of the guard"}, {"origin", "Valdris"},
                      {"status", "alive"}}},
            {"body", body},
            {"tags", {"north", "council", "tag-" + std::to_string(n % 17)}},
            {"imagePaths", {"https://images.example/" + id + ".webp"}},
            {"createdAt", "2024-05-01T10:00:00.000Z"},
            {"updatedAt", "2024-05-01T10:00:00.000Z"}};
}

// One store with a universe of 10,000 records, made once for all benchmarks,
// and the shared state the commands see, with the bench user signed in.
struct Fixture {
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-store-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        auto opened = Database::open(dir);
        if (!opened) std::abort();
        state.data_dir = dir;
        state.db = std::move(opened).value();
        {
            auto session = state.current_user.lock();
            **session = qv::store::User{USER, "bench@example.com"};
        }
        host.state = &state;
        universe_id = state.db->create_universe("Bench", USER)->at("id");
        // Each upsert is its own transaction, as in the program.
        for (int n = 0; n < RECORDS; ++n)
            if (!state.db->upsert_entity(USER, realistic_record(n, universe_id))) std::abort();
        auto listed = state.db->get_entities(USER, universe_id);
        if (!listed || nlohmann::json::parse(*listed).size() != static_cast<std::size_t>(RECORDS)) std::abort();
        answer_bytes = listed->size();
    }
    ~Fixture() {
        state.db.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    sqlite3* raw() { return state.db->raw_for_test(); }
    std::filesystem::path file() const { return dir / "velmora.db"; }

    std::filesystem::path dir;
    qv::store::AppState state;
    qv::bridge::HostServices host;
    std::string universe_id;
    std::size_t answer_bytes = 0;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_GetEntities10kCommand(benchmark::State& state) {
    auto& f = fixture();
    const std::string body = nlohmann::json{{"universeId", f.universe_id}}.dump();
    for (auto _ : state) {
        qv::bridge::Answer answer;
        qv::bridge::dispatch_command(f.host, {"get_entities", {false, body}, [&](qv::bridge::Answer a) {
                                                  answer = std::move(a);
                                              }});
        if (!answer.ok || answer.json.size() != f.answer_bytes) state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer_MB"] = static_cast<double>(f.answer_bytes) / 1e6;
}
BENCHMARK(BM_GetEntities10kCommand)->Unit(benchmark::kMillisecond);

// Reference: SQLite alone, stepping the listing's rows and reading every column.
void BM_Reference_SqliteStepsTheRows(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(f.raw(), LISTING_SQL, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, f.universe_id.c_str(), -1, SQLITE_TRANSIENT);
        std::size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int column = 0; column < 11; ++column) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, column));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_Reference_SqliteStepsTheRows)->Unit(benchmark::kMillisecond);

// Reference: the sqlite3 shell answering the same SELECT as JSON, start to exit.
void BM_Reference_Sqlite3ShellJson(benchmark::State& state) {
    auto& f = fixture();
    std::string sql = LISTING_SQL;
    sql.replace(sql.find("?1"), 2, "'" + f.universe_id + "'");
    const std::string command = "sqlite3 -json '" + f.file().string() + "' \"" + sql + "\"";
    for (auto _ : state) {
        FILE* out = popen(command.c_str(), "r");
        if (!out) {
            state.SkipWithError("sqlite3 did not start");
            break;
        }
        char buffer[1 << 16];
        std::size_t bytes = 0;
        while (const std::size_t n = fread(buffer, 1, sizeof buffer, out)) bytes += n;
        if (pclose(out) != 0 || bytes < f.answer_bytes / 2) state.SkipWithError("sqlite3 -json failed");
    }
}
BENCHMARK(BM_Reference_Sqlite3ShellJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every upsert of the process is a new edit: the benchmark library calls this
// function several times, and a repeated, byte-identical row would leave every
// page as it was, so its commit would write and sync nothing.
int edits = 0;

void BM_UpsertEntityUpdate(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        const int n = edits++;
        auto record = realistic_record(n % RECORDS, f.universe_id);
        record["name"] = "Edited " + std::to_string(n);
        record["updatedAt"] = "2024-06-01T10:00:00." + std::to_string(100000 + n) + "Z";
        if (!f.state.db->upsert_entity(USER, record)) state.SkipWithError("upsert failed");
    }
    state.counters["edits_so_far"] = edits;
}
BENCHMARK(BM_UpsertEntityUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: SQLite's own commit of one changed row on the same connection.
void BM_Reference_SqliteCommitsOneChange(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        const std::string sql =
            "UPDATE entities SET updated_at = 'bare " + std::to_string(edits++) + "' WHERE id = 'rec-1'";
        if (sqlite3_exec(f.raw(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("update failed");
    }
}
BENCHMARK(BM_Reference_SqliteCommitsOneChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The host's share of one awaited call of an import: the page sends, record
// by record, upsert_entity and then set_links with the record's outgoing links
// (two on average), each one a call of its own, as the transport hands them on.
void BM_ImportCallPair(benchmark::State& state) {
    auto& f = fixture();
    static int imported = 0;
    const auto call = [&](const char* name, const std::string& body) {
        qv::bridge::Answer answer;
        qv::bridge::dispatch_command(f.host, {name, {false, body}, [&](qv::bridge::Answer a) { answer = std::move(a); }});
        if (!answer.ok) state.SkipWithError(answer.json.c_str());
    };
    for (auto _ : state) {
        state.PauseTiming();
        const int n = imported++;
        auto record = realistic_record(RECORDS + n, f.universe_id);
        record["id"] = "imported-" + std::to_string(n);
        record["body"] = std::string(1500, 'b');
        const std::string upsert = nlohmann::json{{"entity", record}}.dump();
        auto targets = nlohmann::json::array();
        for (int k = 1; k <= 2; ++k)
            targets.push_back({{"targetId", "rec-" + std::to_string((n * 7 + k) % RECORDS)},
                               {"relationshipType", "ally"}, {"relationshipLabel", nullptr}});
        const std::string links = nlohmann::json{{"sourceId", record["id"]}, {"targets", targets}}.dump();
        state.ResumeTiming();
        call("upsert_entity", upsert);
        call("set_links", links);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ImportCallPair)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SetLinks20(benchmark::State& state) {
    auto& f = fixture();
    auto targets = nlohmann::json::array();
    for (int n = 1; n <= 20; ++n)
        targets.push_back({{"targetId", "rec-" + std::to_string(n)},
                           {"relationshipType", n % 2 ? "ally" : "enemy"},
                           {"relationshipLabel", n % 3 ? nlohmann::json("sworn") : nlohmann::json(nullptr)}});
    for (auto _ : state)
        if (!f.state.db->set_links(USER, "rec-0", targets)) state.SkipWithError("set_links failed");
}
BENCHMARK(BM_SetLinks20)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An import as the page sends it: every record, then the outgoing links of
// each (two apiece), all new ids. Each run imports into a universe of its own.
struct Import {
    std::string universe_id;
    nlohmann::json records = nlohmann::json::array();
    nlohmann::json link_lists = nlohmann::json::array();  // {"sourceId","targets"} per record
};

Import make_import() {
    static int runs = 0;
    auto& f = fixture();
    Import import;
    import.universe_id = f.state.db->create_universe("Import", USER)->at("id");
    const std::string prefix = "imp-" + std::to_string(runs++) + "-";
    for (int n = 0; n < RECORDS; ++n) {
        auto record = realistic_record(n, import.universe_id);
        record["id"] = prefix + std::to_string(n);
        record["body"] = std::string(1500, 'b');
        import.records.push_back(std::move(record));
        auto targets = nlohmann::json::array();
        for (int k = 1; k <= 2; ++k)
            targets.push_back({{"targetId", prefix + std::to_string((n * 7 + k) % RECORDS)},
                               {"relationshipType", "ally"}, {"relationshipLabel", nullptr}});
        import.link_lists.push_back({{"sourceId", prefix + std::to_string(n)}, {"targets", std::move(targets)}});
    }
    return import;
}

std::string apply_writes_body(const Import& import) {
    auto writes = nlohmann::json::array();
    for (const auto& record : import.records) writes.push_back({{"command", "upsert_entity"}, {"entity", record}});
    for (const auto& list : import.link_lists) {
        auto write = list;
        write["command"] = "set_links";
        writes.push_back(std::move(write));
    }
    return nlohmann::json{{"writes", writes}}.dump();
}

qv::bridge::Answer dispatch(const char* name, const std::string& body) {
    qv::bridge::Answer answer;
    qv::bridge::dispatch_command(fixture().host, {name, {false, body}, [&](qv::bridge::Answer a) { answer = std::move(a); }});
    return answer;
}

void BM_Import10kApplyWritesCommand(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string body = apply_writes_body(make_import());
        bytes = body.size();
        state.ResumeTiming();
        const auto answer = dispatch("apply_writes", body);
        if (!answer.ok) state.SkipWithError(answer.json.c_str());
    }
    state.counters["call_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Import10kApplyWritesCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The store's share of the same call: the list is parsed already.
void BM_Import10kApplyWritesStore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const Import import = make_import();
        qv::store::TextArena texts;
        std::vector<qv::store::Write> writes;
        writes.reserve(import.records.size() + import.link_lists.size());
        for (const auto& record : import.records) writes.emplace_back(qv::store::entity_write(record, texts));
        for (const auto& list : import.link_lists)
            writes.emplace_back(qv::store::LinksWrite{texts.keep(list.at("sourceId").get<std::string>()),
                                                      qv::store::link_targets(list.at("targets"), texts).value()});
        state.ResumeTiming();
        if (!fixture().state.db->apply_writes(USER, writes)) state.SkipWithError("apply_writes failed");
    }
}
BENCHMARK(BM_Import10kApplyWritesStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same import as the single commands, one call (and one commit) each.
void BM_Import10kSingleCalls(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const Import import = make_import();
        std::vector<std::string> upserts, links;
        for (const auto& record : import.records) upserts.push_back(nlohmann::json{{"entity", record}}.dump());
        for (const auto& list : import.link_lists) links.push_back(list.dump());
        state.ResumeTiming();
        for (const auto& body : upserts)
            if (!dispatch("upsert_entity", body).ok) state.SkipWithError("upsert_entity failed");
        for (const auto& body : links)
            if (!dispatch("set_links", body).ok) state.SkipWithError("set_links failed");
    }
}
BENCHMARK(BM_Import10kSingleCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Reference: SQLite alone inserting the same rows in one transaction with one
// prepared statement per table, on the same file.
void BM_Reference_SqliteBareImportTransaction(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const Import import = make_import();
        std::vector<std::array<std::string, 11>> rows;
        for (const auto& r : import.records)
            rows.push_back({r["id"], r["universeId"], r["userId"], r["type"], r["name"], r["data"].dump(), r["body"],
                            r["tags"].dump(), r["imagePaths"].dump(), r["createdAt"], r["updatedAt"]});
        state.ResumeTiming();
        sqlite3_exec(f.raw(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* entity = nullptr;
        sqlite3_prepare_v2(f.raw(),
                           "INSERT INTO entities (id, universe_id, user_id, type, name, data, body, tags, image_paths, "
                           "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                           -1, &entity, nullptr);
        for (const auto& row : rows) {
            for (int column = 0; column < 11; ++column)
                sqlite3_bind_text(entity, column + 1, row[column].c_str(), static_cast<int>(row[column].size()),
                                  SQLITE_STATIC);
            if (sqlite3_step(entity) != SQLITE_DONE) state.SkipWithError("insert failed");
            sqlite3_reset(entity);
        }
        sqlite3_finalize(entity);
        sqlite3_stmt* link = nullptr;
        sqlite3_prepare_v2(f.raw(),
                           "INSERT INTO links (source_id, target_id, relationship_type, relationship_label) "
                           "VALUES (?1, ?2, ?3, ?4)",
                           -1, &link, nullptr);
        for (const auto& list : import.link_lists) {
            const std::string source = list["sourceId"];
            for (const auto& target : list["targets"]) {
                const std::string target_id = target["targetId"];
                sqlite3_bind_text(link, 1, source.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(link, 2, target_id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(link, 3, "ally", -1, SQLITE_STATIC);
                sqlite3_bind_text(link, 4, "", -1, SQLITE_STATIC);
                if (sqlite3_step(link) != SQLITE_DONE) state.SkipWithError("link insert failed");
                sqlite3_reset(link);
            }
        }
        sqlite3_finalize(link);
        if (sqlite3_exec(f.raw(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_Reference_SqliteBareImportTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
