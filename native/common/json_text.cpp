#include "common/json_text.hpp"

#include <nlohmann/json.hpp>

namespace qv {
namespace {

// Deepest nesting of arrays and objects outside strings. Stops counting once
// past the limit; malformed text is left for the parser to refuse.
bool nesting_exceeds(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > max_depth) return true;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

}  // namespace

Result<nlohmann::json> parse_json(std::string_view text, int max_depth) {
    // The parser would skip a byte order mark silently; it is not a blank.
    if (text.starts_with(BYTE_ORDER_MARK)) return fail("invalid JSON: unexpected byte order mark");
    if (nesting_exceeds(text, max_depth))
        return fail("invalid JSON: nested deeper than " + std::to_string(max_depth) + " levels");
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("invalid JSON: ") + e.what());
    }
}

std::string dump_compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qv
