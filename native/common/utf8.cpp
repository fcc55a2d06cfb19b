#include "common/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

}  // namespace

Utf8Sequence next_utf8_sequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, true};

    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {1, false};
    }

    for (std::size_t i = 1; i <= need; ++i) {
        if (i >= text.size()) return {i, false};
        const unsigned char b = byte(i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return {i, false};
    }
    return {need + 1, true};
}

namespace {

// Length of the run of ASCII bytes at the start of text, eight at a time
// while it can.
std::size_t ascii_run(std::string_view text) {
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t v;
        std::memcpy(&v, text.data() + i, 8);
        if (v & HIGHS) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace

void append_valid_utf8(std::string& out, std::string_view text) {
    std::size_t valid_from = 0;  // start of the run of good bytes not yet copied
    std::size_t i = 0;
    while (i < text.size()) {
        i += ascii_run(text.substr(i));
        if (i >= text.size()) break;
        const Utf8Sequence seq = next_utf8_sequence(text.substr(i));
        if (!seq.ok) {
            out.append(text.substr(valid_from, i - valid_from));
            out.append(REPLACEMENT);
            valid_from = i + seq.length;
        }
        i += seq.length;
    }
    out.append(text.substr(valid_from));
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_valid_utf8(out, text);
    return out;
}

bool is_valid_utf8(std::string_view text) {
    while (!text.empty()) {
        const Utf8Sequence seq = next_utf8_sequence(text);
        if (!seq.ok) return false;
        text.remove_prefix(seq.length);
    }
    return true;
}

}  // namespace qv
