/*
 * Chooses the Content-Type header of a served file. The .svg ending wins outright. Next the bytes
 * are sniffed for the PNG signature and for an opening HTML tag. Only then do the css and js
 * endings count, with text/html as the final default.
 */
#include "host/core/content_type.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace qv::host {

namespace {

constexpr std::array<std::string_view, 17> HTML_TAGS = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
    "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",   "<BR", "<P",  "<!--",
};

// The sniffing white space is tab, line feed, form feed, carriage return and space, but not
// vertical tab.
bool is_sniff_space(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

std::string_view ending_of(std::string_view path) {
    // The ending is taken after the last dot anywhere in the path, so "dir.v2/file" gives
    // "v2/file", which matches neither css nor js.
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
}

}  // namespace

bool has_png_signature(std::span<const unsigned char> bytes) {
    static constexpr std::array<unsigned char, 8> SIGNATURE = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= SIGNATURE.size() && std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin());
}

bool starts_with_html_tag(std::span<const unsigned char> bytes) {
    std::size_t start = 0;
    while (start < bytes.size() && is_sniff_space(bytes[start])) ++start;
    const auto rest = bytes.subspan(start);
    for (std::string_view tag : HTML_TAGS) {
        // A tag matches only if at least one byte follows it, so content that is exactly "<HTML"
        // with nothing after it does not match.
        if (rest.size() <= tag.size()) continue;
        bool same = true;
        // The tags are stored in upper case and each byte is upper-cased, so "<html" and "<Html"
        // both match; the closing check on the next line keeps "<Bx" from counting as "<B".
        for (std::size_t i = 0; i < tag.size() && same; ++i) same = upper(rest[i]) == static_cast<unsigned char>(tag[i]);
        const unsigned char after = rest[tag.size()];
        if (same && (after == ' ' || after == '>')) return true;
    }
    return false;
}

std::string_view content_type_for(std::string_view requested_path, std::span<const unsigned char> bytes) {
    if (requested_path.ends_with(".svg")) return "image/svg+xml";
    if (has_png_signature(bytes)) return "image/png";
    // Sniffing runs before the ending, so HTML bytes served for a request ending in ".js" are
    // labelled text/html.
    if (starts_with_html_tag(bytes)) return "text/html";
    const std::string_view ending = ending_of(requested_path);
    if (ending == "css") return "text/css";
    if (ending == "js") return "text/javascript";
    return "text/html";
}

}  // namespace qv::host
