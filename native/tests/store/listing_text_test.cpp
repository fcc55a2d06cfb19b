// The listings write their JSON straight from the rows. Here each is compared,
// byte for byte, with the tree-based writer it replaced (kept below as the
// reference: read every column with the UTF-8 cleaning, parse the stored JSON,
// build the objects, dump them) over rows that other programs could have
// written: ill-formed UTF-8, invalid or deep JSON, escapes, odd numbers.
#include <cmath>
#include <cstdint>
#include <random>

#include "common/json_compact.hpp"
#include "common/utf8.hpp"
#include "store/statement.hpp"
#include "store_fixture.hpp"

namespace qv::store {
namespace {

// ---- The tree-based writer the listings replaced ----

nlohmann::json reference_data(const std::string& text) {
    // Any text parse_json refuses, including text nested past the depth limit, becomes JSON null
    // instead of failing the row.
    auto parsed = parse_json(text);
    return parsed ? std::move(*parsed) : nlohmann::json(nullptr);
}

// A list column keeps its value only when it is an array of strings. Anything else becomes an
// empty array: ["a",1] gives [], and "[]" stays [].
nlohmann::json reference_string_list(const std::string& text) {
    auto parsed = parse_json(text);
    if (!parsed || !parsed->is_array()) return nlohmann::json::array();
    for (const auto& element : *parsed)
        if (!element.is_string()) return nlohmann::json::array();
    return std::move(*parsed);
}

Result<std::string> reference_entities(sqlite3* db, const std::string& universe_id) {
    // Each pair maps a column index to its output key. Indexes 5, 7 and 8 are missing because
    // those columns hold JSON that is parsed below instead of copied.
    static constexpr std::pair<int, const char*> TEXT_COLUMNS[] = {
        {0, "id"}, {1, "universeId"}, {2, "userId"}, {3, "type"}, {4, "name"}, {6, "body"}, {9, "createdAt"},
        {10, "updatedAt"}};
    auto list = nlohmann::json::array();
    auto walked = for_each_row(
        db,
        "SELECT id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, updated_at "
        "FROM entities WHERE universe_id = ?1",
        [&list](Statement& row) -> Status {
            // The three JSON columns are read first, which decides whose error is reported when
            // several columns hold a non-text class. The listing under test must report that same
            // error.
            auto data = row.text(5);
            if (!data) return std::move(data).take_error();
            auto tags = row.text(7);
            if (!tags) return std::move(tags).take_error();
            auto image_paths = row.text(8);
            if (!image_paths) return std::move(image_paths).take_error();
            nlohmann::json record = nlohmann::json::object();
            for (const auto& [index, key] : TEXT_COLUMNS) {
                auto value = row.text(index);
                if (!value) return std::move(value).take_error();
                record[key] = std::move(*value);
            }
            record["data"] = reference_data(*data);
            record["tags"] = reference_string_list(*tags);
            record["imagePaths"] = reference_string_list(*image_paths);
            list.push_back(std::move(record));
            return {};
        },
        universe_id);
    if (!walked) return std::move(walked).take_error();
    // dump_compact sorts keys, so the final field order does not depend on the order in which
    // record was filled.
    return dump_compact(list);
}

// Lists every row of the links table in rowid order, with no filter by user.
Result<std::string> reference_links(sqlite3* db) {
    auto list = nlohmann::json::array();
    auto walked = for_each_row(
        db, "SELECT source_id, target_id, relationship_type, relationship_label FROM links ORDER BY rowid",
        [&list](Statement& row) -> Status {
            nlohmann::json link = nlohmann::json::object();
            // text_if_text gives nothing for a non-text class, so a blob or number type or label
            // is dropped just like an empty one. Source and target go through text, and a failure
            // there fails the whole listing.
            if (auto type = row.text_if_text(2); type && !type->empty()) link["relationshipType"] = std::move(*type);
            if (auto label = row.text_if_text(3); label && !label->empty())
                link["relationshipLabel"] = std::move(*label);
            auto source = row.text(0);
            if (!source) return std::move(source).take_error();
            auto target = row.text(1);
            if (!target) return std::move(target).take_error();
            link["sourceId"] = std::move(*source);
            link["targetId"] = std::move(*target);
            list.push_back(std::move(link));
            return {};
        });
    if (!walked) return std::move(walked).take_error();
    return dump_compact(list);
}

// Universes keep snake_case keys and are ordered by created_at, newest first.
Result<std::string> reference_universes(sqlite3* db, const std::string& user_id) {
    auto list = nlohmann::json::array();
    auto walked = for_each_row(
        db, "SELECT id, user_id, name, created_at FROM universes WHERE user_id = ?1 ORDER BY created_at DESC",
        [&list](Statement& row) -> Status {
            nlohmann::json universe = nlohmann::json::object();
            static constexpr const char* KEYS[] = {"id", "user_id", "name", "created_at"};
            // Columns 0 to 3 match KEYS one to one, and every column must read as text or the
            // listing fails.
            for (int column = 0; column < 4; ++column) {
                auto value = row.text(column);
                if (!value) return std::move(value).take_error();
                universe[KEYS[column]] = std::move(*value);
            }
            list.push_back(std::move(universe));
            return {};
        },
        user_id);
    if (!walked) return std::move(walked).take_error();
    return dump_compact(list);
}

// ---- Tricky stored texts ----

std::string nested_lists(int depth) {
    // For example, nested_lists(2) gives "[[]]": empty arrays with no value at the bottom.
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// For example, nested_objects(2) gives {"k":{"k":1}}. This reaches the same depths as
// nested_lists, but through objects.
std::string nested_objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"k\":";
    text += "1";
    return text + std::string(static_cast<std::size_t>(depth), '}');
}

using namespace std::string_literals;

// Texts for the three JSON columns.
const std::vector<std::string> JSON_TEXTS = {
    // Compact already.
    "{}", "[]", R"({"a":1})", R"(["x","y"])", R"({"a":{"b":[1,2,{"c":null}]},"b":true})", R"("str")", "5", "true",
    "false", "null", R"(["",""])", R"({"":1,"a":2})", R"({"a":1,"ab":2})", R"({"Z":1,"a":2,"z":3,"é":4})",
    R"(["é😀"])", "[\"\x7F\"]", R"(["\u001f"])", R"(["\b\f\n\r\t"])", R"(["a\"b","a\\b"])", R"(["\u0000"])",
    "[\"\xE2\x80\xA8\"]",
    // Valid, but not compact: blanks, key order, duplicates, other escapes.
    R"( {"a":1})", R"({"a":1} )", R"({"a" : 1})", R"([1, 2])", "\n[\"x\"]\t", R"({"b":1,"a":2})", R"({"a":1,"a":2})",
    R"({"é":1,"z":2})", R"({"ab":1,"a":2})", R"({"a":1,"":2})", R"(["\u00e9"])", R"(["\u00E9"])", R"(["\/"])",
    R"(["\u0041"])", R"(["\u001F"])", R"(["\u0008"])", R"(["\u000a"])", R"(["\ud83d\ude00"])", R"({"\u0041":1})",
    R"({"a\nb":1,"a":2})", R"({"b\"":1,"a":2})", R"({"a\\":1,"a":2})", R"(["\u007f"])", R"(["\u2028"])",
    // Numbers.
    "-0", "0", "-1", "[-0]", "1.0", "1.5", "1e2", "1E2", "1e+2", "1.0e2", "100.0", "0.1", "1e-7", "1.5e-07",
    "1e400", "-1e400", "[1e400]", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
    "-9223372036854775809", "123456789012345678", "-123456789012345678", "1234567890123456789",
    "9999999999999999999", "12345678901234567890123", "[1e+100]", "[1e100]", "[-0.0]", "[0.0]", "3.141592653589793",
    "3.1415926535897932", "5e-324", "1.7976931348623157e+308", "[1.7976931348623157e308]",
    // Invalid JSON.
    "", " ", "01", "-", "1.", ".5", "+1", "[", "]", "{\"a\"}", "{\"a\":}", "[,]", "[1,]", "{\"a\":1,}", "tru", "nul",
    "truex", "[1] x", "1 2", "'a'", "[\"a\tb\"]", "[\"\x01\"]", "{a:1}", "[\"\\x\"]", "[\"\\u12\"]", "/* c */ 1",
    "\xEF\xBB\xBF{}", "NaN", "[Infinity]", "[\"\\ud800\"]", "[\"\\udc00\\ud800\"]",
    // Ill-formed UTF-8, in strings and outside them.
    "[\"A\xFF\"]", "[\"\xC0\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xE2\x82\"]", "[1]\xFF",
    "{\"\xFF\":1}", "[\"\xF0\x9F\x98\"]",
    // NUL bytes.
    "[1]\0x"s, "[\"a\0b\"]"s, "\0"s, "{\"a\0\":1}"s,
    // Lists that are not lists of strings.
    R"(["a",1])", R"([["a"]])", R"(["a",{"b":"c"}])", "[null]", R"(["a",null])",
    // Depth.
    nested_lists(127), nested_lists(128), nested_lists(129), nested_objects(128), nested_objects(129),
    "[" + nested_objects(127) + "]", "[" + nested_objects(128) + "]", nested_lists(100000),
    "[\"" + std::string(300, '[') + "\"]"};

// Texts for the other columns.
const std::vector<std::string> PLAIN_TEXTS = {
    "", "plain", "quote\" and back\\slash", "tabs\tand\nlines\r", "\x01\x02\x1F\x7F", "é😀 ğüşıöç",
    "A\xFF" "B", "\xC0\x80", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "a\0b"s, "\xEF\xBF\xBD",
    "\xE2\x80\xA8\xE2\x80\xA9", "</script>", "{\"json\":\"looking\"}"};

// Writes one row with raw bytes, as another program could.
void insert(sqlite3* db, const char* sql, const std::vector<std::string>& values) {
    // Binds each value with its explicit byte length, so embedded NUL bytes and ill-formed UTF-8
    // are stored exactly as given. SQLITE_TRANSIENT has SQLite take its own copy of the bytes.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // SQLite parameters are numbered from 1, so values[0] binds ?1.
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
}

// The placeholders follow the column order the reference SELECT reads, so every vector passed to
// insert uses that order: id, universe, user, type, name, data, body, tags, image_paths, created,
// updated.
const char* const INSERT_ENTITY =
    "INSERT INTO entities (id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";

// Labels a failing case. Texts longer than 200 bytes are cut and marked, then cleaned and quoted,
// so the message stays readable even when the cut splits a multibyte character.
std::string printable(const std::string& text) {
    return dump_compact(nlohmann::json(to_valid_utf8(text.size() > 200 ? text.substr(0, 200) + "..." : text)));
}

class ListingText : public testing::StoreTest {
protected:
    // Both writers must fail with the identical error text, or both must succeed with
    // byte-identical output for this universe.
    void expect_same_entities(const std::string& universe_id, const std::string& what) {
        auto written = db->get_entities("ada", universe_id);
        auto reference = reference_entities(db->raw_for_test(), universe_id);
        ASSERT_EQ(written.ok(), reference.ok()) << what;
        if (!written.ok()) EXPECT_EQ(written.error(), reference.error()) << what;
        else EXPECT_EQ(*written, *reference) << what;
    }
};

// Each JSON text gets its own universe, so rows from different cases never mix in one listing.
// Plain texts cycle by index: with 16 plain texts, case 20 uses PLAIN_TEXTS[4].
TEST_F(ListingText, EveryStoredJsonTextAnswersAsTheTreeDid) {
    sqlite3* raw = db->raw_for_test();
    for (std::size_t i = 0; i < JSON_TEXTS.size(); ++i) {
        const std::string world = universe("ada", "case " + std::to_string(i));
        const std::string& json = JSON_TEXTS[i];
        const std::string& plain = PLAIN_TEXTS[i % PLAIN_TEXTS.size()];
        // The same text in all three JSON columns; the list columns also with
        // a compact list beside it, so each one's rule is seen alone.
        insert(raw, INSERT_ENTITY, {"r" + std::to_string(i), world, plain, plain, plain, json, plain, json, json, plain, plain});
        // Row s keeps data and image_paths valid, so only tags carries the tested text. Row t
        // keeps tags valid and puts the text in data and image_paths.
        insert(raw, INSERT_ENTITY,
               {"s" + std::to_string(i), world, "u", "t", "n", "{}", "b", json, R"(["ok"])", "c", "d"});
        insert(raw, INSERT_ENTITY,
               {"t" + std::to_string(i), world, "u", "t", "n", json, "b", R"(["ok"])", json, "c", "d"});
        expect_same_entities(world, "stored JSON " + printable(json));
    }
}

// The index suffix keeps ids distinct even for the empty text, which becomes id "0".
TEST_F(ListingText, EveryPlainTextAnswersAsTheTreeDid) {
    const std::string world = universe("ada");
    for (std::size_t i = 0; i < PLAIN_TEXTS.size(); ++i) {
        const std::string& t = PLAIN_TEXTS[i];
        insert(db->raw_for_test(), INSERT_ENTITY, {t + std::to_string(i), world, t, t, t, "{}", t, "[]", "[]", t, t});
    }
    expect_same_entities(world, "plain texts");
}

// Each update puts values of another class into some columns, compares both writers, then rolls
// back. That way every update starts from the same valid row.
TEST_F(ListingText, ColumnsOfOtherClassesFailAsTheTreeDid) {
    const std::string world = universe("ada");
    insert(db->raw_for_test(), INSERT_ENTITY, {"ok", world, "u", "t", "n", "{}", "b", "[]", "[]", "c", "d"});
    for (const char* update : {"body = NULL", "name = 5", "data = 1.5, tags = NULL", "image_paths = X'00', id = 1",
                               "updated_at = 1, created_at = X'00'", "user_id = X'41'"}) {
        sql("SAVEPOINT s");
        sql(std::string("UPDATE entities SET ") + update);
        expect_same_entities(world, update);
        // ROLLBACK TO undoes the update but leaves the savepoint open. RELEASE ends it before the
        // next iteration opens a new one.
        sql("ROLLBACK TO s");
        sql("RELEASE s");
    }
}

TEST_F(ListingText, LinksAndUniversesAnswerAsTheTreeDid) {
    const std::string world = universe("ada");
    put("ada", record("a", world));
    sqlite3* raw = db->raw_for_test();
    for (std::size_t i = 0; i < PLAIN_TEXTS.size(); ++i) {
        const std::string& t = PLAIN_TEXTS[i];
        // The second link has an empty type, so its label is seen alone. The universes rows bind
        // the same text as their id and into the two other bound columns.
        insert(raw, "INSERT INTO links VALUES ('a', ?1, ?2, ?3)", {t + std::to_string(i), t, t});
        insert(raw, "INSERT INTO links VALUES ('a', ?1, ?2, ?3)", {"x" + std::to_string(i), "", t});
        insert(raw, "INSERT INTO universes VALUES (?1, 'ada', ?2, ?3)", {t + std::to_string(i), t, t});
    }
    // Adds a label with a null type, a blob type with a number label, and a text type with a float
    // label, to cover non-text optional columns.
    sql("INSERT INTO links VALUES ('a', 'n', NULL, 'label only'), ('a', 'o', X'41', 7), ('a', 'p', 'type', 2.5)");
    auto links = db->get_links("ada");
    ASSERT_TRUE(links.ok()) << links.error();
    EXPECT_EQ(*links, *reference_links(raw));
    auto universes = db->get_universes("ada");
    ASSERT_TRUE(universes.ok()) << universes.error();
    EXPECT_EQ(*universes, *reference_universes(raw, "ada"));

    // This row comes only after the successful comparisons, because a single blob target fails the
    // whole listing. Both writers must then fail with the same text.
    sql("INSERT INTO links VALUES ('a', X'00', NULL, NULL)");
    EXPECT_EQ(db->get_links("ada").error(), reference_links(raw).error());
    // The blob in the last bound column makes both universe listings fail, and their errors must
    // match.
    sql("INSERT INTO universes VALUES ('late', 'ada', 'n', X'00')");
    EXPECT_EQ(db->get_universes("ada").error(), reference_universes(raw, "ada").error());
}

// ---- Generated texts: values as the page sends them, then broken at random ----

class Generator {
public:
    // A fixed seed for mt19937 makes every run draw the same values, so any failure can be
    // reproduced.
    explicit Generator(unsigned seed) : random_(seed) {}

    nlohmann::json value(int depth) {
        // Past depth 4, only cases 0 to 5 are drawn, so no new array or object opens and the
        // recursion stops. For example, value(5) is always a scalar.
        switch (pick(depth > 4 ? 6 : 8)) {
            case 0: return nullptr;
            case 1: return pick(2) == 0;
            case 2: return integer();
            // The mantissa pick(1 << 20) - (1 << 19) spans -524288 to 524287. It is scaled by two
            // to a power from -40 to 39.
            case 3: return std::ldexp(static_cast<double>(pick(1 << 20)) - (1 << 19), static_cast<int>(pick(80)) - 40);
            case 4:
            case 5: return text();
            case 6: {
                auto list = nlohmann::json::array();
                for (unsigned n = pick(4); n > 0; --n) list.push_back(value(depth + 1));
                return list;
            }
            default: {
                auto object = nlohmann::json::object();
                // Keys that text() repeats overwrite earlier entries, so an object can end up with
                // fewer than n members.
                for (unsigned n = pick(4); n > 0; --n) object[text()] = value(depth + 1);
                return object;
            }
        }
    }

    // Breaks a compact text the way hand edits or other writers might.
    std::string mutate(std::string text) {
        // An empty text offers no position to pick, so it is returned unchanged.
        if (text.empty()) return text;
        const std::size_t at = pick(static_cast<unsigned>(text.size()));
        switch (pick(8)) {
            case 0: return text.insert(at, " ");
            case 1: return text.erase(at, 1);
            case 2: return text.insert(at, "\xFF");
            case 3: return text.insert(at, "\\u00e9");
            case 4: return text.insert(at, ",");
            case 5: return text.insert(at, "\"a\":1,");
            // Overwrites the byte at the chosen position with a copy of another byte drawn from
            // the same text.
            case 6: return text.replace(at, 1, std::string(1, text[pick(static_cast<unsigned>(text.size()))]));
            // Doubling the text puts two values back to back, which parse_json refuses as trailing
            // text.
            default: return text + text;
        }
    }

    // Draws uniformly from 0 to n-1, so n must be at least 1.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

private:
    nlohmann::json integer() {
        static const std::int64_t EDGES[] = {0, -1, 1, 999999999999999999, -999999999999999999,
                                             INT64_MAX, INT64_MIN};
        // One draw in four is an edge value: either a signed extreme from EDGES or one of the
        // three largest unsigned 64-bit values.
        if (pick(4) == 0) return pick(2) ? nlohmann::json(EDGES[pick(7)]) : nlohmann::json(UINT64_MAX - pick(3));
        // Otherwise the result is an integer from -1000 to 999.
        return static_cast<std::int64_t>(pick(2000)) - 1000;
    }

    std::string text() {
        static const char* const PIECES[] = {"a", "b", "Z", "é", "😀", "\"", "\\", "\n", "\x01", "\x7F", "/", " ", "ğ"};
        std::string out;
        // Zero to four pieces, so empty texts occur. The quotes, backslashes and control bytes
        // exercise escaping.
        for (unsigned n = pick(5); n > 0; --n) out += PIECES[pick(13)];
        return out;
    }

    std::mt19937 random_;
};

TEST_F(ListingText, GeneratedTextsAnswerAsTheTreeDid) {
    Generator generate(20240501);
    const std::string world = universe("ada");
    sqlite3* raw = db->raw_for_test();
    sql("BEGIN");
    for (int n = 0; n < 3000; ++n) {
        // compact is always output of dump_compact. broken is the same text after one mutation and
        // may or may not still parse.
        const std::string compact = dump_compact(generate.value(0));
        const std::string list = dump_compact(nlohmann::json::array({"x", "y"}));
        const std::string broken = generate.mutate(compact);
        // Coin tosses decide whether tags gets the broken text or a valid list, and whether
        // image_paths gets the compact or the broken text.
        insert(raw, INSERT_ENTITY,
               {"g" + std::to_string(n), world, "u", "t", "n", broken, "b", generate.pick(2) ? broken : list,
                generate.pick(2) ? compact : broken, "c", "d"});
    }
    sql("COMMIT");
    expect_same_entities(world, "generated rows");
}

// Values dumped by dump_compact must never be classed as not_compact. The fixed cases show that
// string_list applies only when every element is a string, and that the empty list counts as one.
TEST(CompactJson, WhatTheStoreWritesIsAnsweredAsStored) {
    // Every value the upsert stores (as dump_compact text) takes the fast path.
    Generator generate(7);
    for (int n = 0; n < 3000; ++n) {
        const std::string text = dump_compact(generate.value(0));
        EXPECT_NE(scan_compact_json(text), CompactJson::not_compact) << text;
    }
    EXPECT_EQ(scan_compact_json(R"(["a","b"])"), CompactJson::string_list);
    EXPECT_EQ(scan_compact_json("[]"), CompactJson::string_list);
    EXPECT_EQ(scan_compact_json(R"(["a",1])"), CompactJson::other);
    EXPECT_EQ(scan_compact_json(R"({"a":["b"]})"), CompactJson::other);
}

}  // namespace
}  // namespace qv::store
