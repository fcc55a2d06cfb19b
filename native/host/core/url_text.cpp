/*
 * Holds percent-decoding and UTF-8 checking for request text. next_sequence measures the
 * well-formed or broken sequence at the front of a byte string. utf8_lossy and is_valid_utf8 both
 * walk the text by those lengths: the first replaces each broken run with REPLACEMENT, and the
 * second stops at the first broken run.
 */
#include "host/core/url_text.hpp"

#include <cstddef>

namespace qv::host {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of text, or of the
// maximal subpart to replace (at least 1) with ok = false.
struct Sequence {
    std::size_t length;
    bool ok;
};

Sequence next_sequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // Bytes below 0x80 stand alone as one-byte sequences.
    if (lead < 0x80) return {1, true};

    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so two-byte leads start at 0xC2;
    // leads above 0xF4 fall to the else branch and are rejected.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) low = 0x90;  // no overlong forms
        if (lead == 0xF4) high = 0x8F; // nothing above U+10FFFF
    } else {
        return {1, false};
    }

    for (std::size_t i = 1; i <= need; ++i) {
        // A sequence cut off by the end of the text is replaced as one run of the bytes seen: E2
        // 82 at the end gives length 2, not ok.
        if (i >= text.size()) return {i, false};
        const unsigned char b = byte(i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        // The offending byte is not counted, so it is measured again as the start of the next
        // sequence: E2 41 gives length 1, and 41 is then kept as a one-byte sequence.
        if (b < lo || b > hi) return {i, false};
    }
    return {need + 1, true};
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied through unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Decoded bytes are not scanned again, so "%2541" yields "%41", not "A".
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Sequence seq = next_sequence(bytes);
        if (seq.ok) {
            out.append(bytes.substr(0, seq.length));
        } else {
            out.append(REPLACEMENT);
        }
        bytes.remove_prefix(seq.length);
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Sequence seq = next_sequence(bytes);
        if (!seq.ok) return false;
        bytes.remove_prefix(seq.length);
    }
    return true;
}

}  // namespace qv::host
