// Store figures: listing a universe of 10,000 records, one upsert, and
// replacing a record's links with 20 targets. Prints times; asserts nothing.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "store/database.hpp"

namespace {

using qv::store::Database;

constexpr int RECORDS = 10'000;
constexpr const char* USER = "bench-user";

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

// One store with a universe of 10,000 records, made once for all benchmarks.
struct Fixture {
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-store-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        auto opened = Database::open(dir);
        if (!opened) std::abort();
        db = std::move(opened).value();
        universe_id = db->create_universe("Bench", USER)->at("id");
        // One transaction for the fill, so set-up takes seconds rather than minutes.
        sqlite3_exec(db->raw_for_test(), "BEGIN", nullptr, nullptr, nullptr);
        for (int n = 0; n < RECORDS; ++n)
            if (!db->upsert_entity(USER, realistic_record(n, universe_id))) std::abort();
        if (sqlite3_exec(db->raw_for_test(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }
    ~Fixture() {
        db.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::filesystem::path dir;
    std::unique_ptr<Database> db;
    std::string universe_id;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_GetEntities10k(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto listed = f.db->get_entities(USER, f.universe_id);
        if (!listed || listed->size() != static_cast<std::size_t>(RECORDS)) state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(BM_GetEntities10k)->Unit(benchmark::kMillisecond);

void BM_UpsertEntityUpdate(benchmark::State& state) {
    auto& f = fixture();
    int n = 0;
    for (auto _ : state) {
        // An edit: new text and time. Byte-identical rows would let SQLite skip the write.
        auto record = realistic_record(n % RECORDS, f.universe_id);
        record["name"] = "Edited " + std::to_string(n);
        record["updatedAt"] = "2024-06-01T10:00:00." + std::to_string(100000 + n) + "Z";
        ++n;
        if (!f.db->upsert_entity(USER, record)) state.SkipWithError("upsert failed");
    }
}
BENCHMARK(BM_UpsertEntityUpdate)->Unit(benchmark::kMicrosecond);

void BM_SetLinks20(benchmark::State& state) {
    auto& f = fixture();
    auto targets = nlohmann::json::array();
    for (int n = 1; n <= 20; ++n)
        targets.push_back({{"targetId", "rec-" + std::to_string(n)},
                           {"relationshipType", n % 2 ? "ally" : "enemy"},
                           {"relationshipLabel", n % 3 ? nlohmann::json("sworn") : nlohmann::json(nullptr)}});
    for (auto _ : state)
        if (!f.db->set_links(USER, "rec-0", targets)) state.SkipWithError("set_links failed");
}
BENCHMARK(BM_SetLinks20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
