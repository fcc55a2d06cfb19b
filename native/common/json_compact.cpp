#include "common/json_compact.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "common/utf8.hpp"

namespace qv {
namespace {


// The escape dump_compact writes for an ASCII byte, or empty when the byte
// stands as itself.
constexpr std::array<std::string_view, 128> ascii_escapes() {
    std::array<std::string_view, 128> escapes{};
    constexpr std::string_view CONTROLS[32] = {
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
    for (std::size_t c = 0; c < 32; ++c) escapes[c] = CONTROLS[c];
    escapes['"'] = "\\\"";
    escapes['\\'] = "\\\\";
    return escapes;
}
constexpr std::array<std::string_view, 128> ASCII_ESCAPES = ascii_escapes();

constexpr std::uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;

// The high bit of each of eight bytes that dump_compact escapes: controls,
// the quotation mark and the backslash (some bytes after one may be marked
// too, never one before).
std::uint64_t escaped_bytes(std::uint64_t v) {
    const auto zero_bytes = [](std::uint64_t x) { return (x - ONES) & ~x & HIGHS; };
    return ((v - 0x20 * ONES) & ~v & HIGHS) | zero_bytes(v ^ ('"' * ONES)) | zero_bytes(v ^ ('\\' * ONES));
}

bool is_escaped(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Length of the run at the start of text of bytes that dump_compact writes
// as they are; with ascii_only, non-ASCII bytes end the run too. Eight bytes
// at a time while it can.
std::size_t unescaped_run(std::string_view text, bool ascii_only) {
    const std::uint64_t also = ascii_only ? HIGHS : 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t v;
        std::memcpy(&v, text.data() + i, 8);
        if (escaped_bytes(v) | (v & also)) break;
    }
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (is_escaped(c) || (ascii_only && c >= 0x80)) break;
        ++i;
    }
    return i;
}

// One pass over the text; recursion is bounded by max_depth.
class CompactScanner {
public:
    CompactScanner(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

    CompactJson run() {
        if (text_.empty()) return CompactJson::not_compact;
        const bool list = text_[0] == '[';
        if (!value(0) || pos_ != text_.size()) return CompactJson::not_compact;
        return list && top_list_of_strings_ ? CompactJson::string_list : CompactJson::other;
    }

private:
    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool digit_at() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

    bool value(int depth) {
        if (pos_ >= text_.size()) return false;
        switch (text_[pos_]) {
            case '"': return string(nullptr);
            case '[': return list(depth + 1);
            case '{': return object(depth + 1);
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default: return number();
        }
    }

    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    bool list(int depth) {
        if (depth > max_depth_) return false;
        ++pos_;
        if (at(']')) return ++pos_, true;
        for (;;) {
            if (depth == 1 && !at('"')) top_list_of_strings_ = false;
            if (!value(depth)) return false;
            if (at(']')) return ++pos_, true;
            if (!at(',')) return false;
            ++pos_;
        }
    }

    bool object(int depth) {
        if (depth > max_depth_) return false;
        ++pos_;
        if (at('}')) return ++pos_, true;
        // Unescaped keys alternate between two buffers, so the previous one
        // stays intact for the comparison.
        std::array<std::string, 2> buffers;
        std::size_t next_buffer = 0;
        std::string_view previous;
        for (bool first = true;; first = false) {
            std::string_view key;
            if (!at('"') || !string(&key)) return false;
            if (key.find('\\') != std::string_view::npos) {
                key = unescape(key, buffers[next_buffer]);
                next_buffer ^= 1;
            }
            if (!first && !(previous < key)) return false;
            previous = key;
            if (!at(':')) return false;
            ++pos_;
            if (!value(depth)) return false;
            if (at('}')) return ++pos_, true;
            if (!at(',')) return false;
            ++pos_;
        }
    }

    // Keys are ordered by their text: a key with escapes (only those that
    // string() lets through) is compared unescaped.
    static std::string_view unescape(std::string_view key, std::string& buffer) {
        buffer.clear();
        for (std::size_t i = 0; i < key.size(); ++i) {
            if (key[i] != '\\') {
                buffer += key[i];
                continue;
            }
            const char kind = key[++i];
            switch (kind) {
                case 'b': buffer += '\b'; break;
                case 'f': buffer += '\f'; break;
                case 'n': buffer += '\n'; break;
                case 'r': buffer += '\r'; break;
                case 't': buffer += '\t'; break;
                case 'u':
                    buffer += static_cast<char>((key[i + 3] - '0') * 16 + hex_digit(key[i + 4]));
                    i += 4;
                    break;
                default: buffer += kind; break;  // the quotation mark or the backslash
            }
        }
        return buffer;
    }

    static int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

    // At the opening quotation mark; content gets the text between the marks.
    bool string(std::string_view* content) {
        const std::size_t start = ++pos_;
        while (pos_ < text_.size()) {
            pos_ += unescaped_run(text_.substr(pos_), true);
            if (pos_ >= text_.size()) break;
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                if (content) *content = text_.substr(start, pos_ - start);
                ++pos_;
                return true;
            }
            if (c == '\\') {
                if (!escape()) return false;
            } else if (c < 0x80) {
                if (c < 0x20) return false;
                ++pos_;
            } else {
                const Utf8Sequence seq = next_utf8_sequence(text_.substr(pos_));
                if (!seq.ok) return false;
                pos_ += seq.length;
            }
        }
        return false;
    }

    // Only the escapes dump_compact writes: the short forms, and \u00xx in
    // lower case for the other control characters.
    bool escape() {
        const std::string_view rest = text_.substr(pos_);
        if (rest.size() < 2) return false;
        switch (rest[1]) {
            case '"':
            case '\\':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': pos_ += 2; return true;
            case 'u': break;
            default: return false;
        }
        if (rest.size() < 6 || rest.substr(2, 2) != "00" || (rest[4] != '0' && rest[4] != '1')) return false;
        const char low = rest[5];
        const bool hex = (low >= '0' && low <= '9') || (low >= 'a' && low <= 'f');
        if (!hex) return false;
        const auto code = static_cast<std::size_t>((rest[4] - '0') * 16 + hex_digit(low));
        if (ASCII_ESCAPES[code].size() != 6) return false;  // has a short form
        pos_ += 6;
        return true;
    }

    bool number() {
        const std::size_t start = pos_;
        if (at('-')) ++pos_;
        if (at('0')) {
            ++pos_;
        } else {
            if (!digit_at()) return false;
            while (digit_at()) ++pos_;
        }
        bool integer = true;
        if (at('.')) {
            integer = false;
            ++pos_;
            if (!digit_at()) return false;
            while (digit_at()) ++pos_;
        }
        if (at('e') || at('E')) {
            integer = false;
            ++pos_;
            if (at('+') || at('-')) ++pos_;
            if (!digit_at()) return false;
            while (digit_at()) ++pos_;
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        const std::size_t digits = token.size() - (token[0] == '-' ? 1 : 0);
        // Up to 18 digits always fit the parser's integers and print back as
        // they are, except "-0".
        if (integer && digits <= 18) return token != "-0";
        // Large integers and floats: compact when the parser prints them back
        // unchanged.
        const auto parsed = nlohmann::json::parse(token.begin(), token.end(), nullptr, false);
        return !parsed.is_discarded() && dump_compact(parsed) == token;
    }

    std::string_view text_;
    int max_depth_;
    std::size_t pos_ = 0;
    bool top_list_of_strings_ = true;
};

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    // Cleaning the runs between escaped bytes one by one replaces what
    // cleaning the whole text would: an ill-formed sequence never takes in an
    // ASCII byte.
    for (std::size_t i = 0;;) {
        const std::size_t run = unescaped_run(text.substr(i), false);
        append_valid_utf8(out, text.substr(i, run));
        i += run;
        if (i >= text.size()) break;
        out.append(ASCII_ESCAPES[static_cast<unsigned char>(text[i++])]);
    }
    out += '"';
}

CompactJson scan_compact_json(std::string_view text, int max_depth) {
    return CompactScanner(text, max_depth).run();
}

}  // namespace qv
