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

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

}  // namespace

Result<nlohmann::json> parse_json(std::string_view text, int max_depth) {
    // The parser would skip a byte order mark silently; it is not a blank.
    if (text.starts_with("\xEF\xBB\xBF")) return fail("invalid JSON: unexpected byte order mark");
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

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t valid_from = 0;  // start of the run of good bytes not yet copied
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead == 0xE0) length = 3, low = 0xA0;
        else if (lead == 0xED) length = 3, high = 0x9F;
        else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
        else if (lead == 0xF0) length = 4, low = 0x90;
        else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
        else if (lead == 0xF4) length = 4, high = 0x8F;
        std::size_t taken = 1;
        while (taken < length && i + taken < text.size()) {
            const unsigned char next = byte(i + taken);
            const bool fits = taken == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
            if (!fits) break;
            ++taken;
        }
        if (length != 0 && taken == length) {
            i += length;
            continue;
        }
        out.append(text.substr(valid_from, i - valid_from));
        out += REPLACEMENT;
        i += taken;
        valid_from = i;
    }
    out.append(text.substr(valid_from));
    return out;
}

}  // namespace qv
