// A front end in miniature: the page, its three scripts, a style sheet, the
// icons, a second page behind a damaged stream, and matching script hashes.
#pragma once

#include <array>
#include <string_view>

#include "host/brotli_fixture.hpp"
#include "host/core/asset_table.hpp"

namespace qv::host::testing {

inline constexpr std::string_view INDEX_HTML =
    "<!doctype html>\n<html lang=\"tr\"><head>"
    "<script type=\"module\" crossorigin src=\"/assets/index-Ab12.js\"></script>"
    "<link rel=\"stylesheet\" crossorigin href=\"/assets/index-Cd34.css\"></head>"
    "<body><div id=\"root\"></div></body></html>\n";
inline constexpr std::string_view MAIN_JS = "console.log('main bundle');";
inline constexpr std::string_view PERSIST_JS = "export const persist = 1;";
inline constexpr std::string_view CLIENT_JS = "export const client = 2;";
inline constexpr std::string_view STYLE_CSS = "body{margin:0}";
inline constexpr std::string_view FAVICON_PNG{"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16};
inline constexpr std::string_view FAVICON_SVG = "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>";
inline constexpr std::string_view DOCS_HTML = "  <HTML><body>docs</body></HTML>";

// SHA-256 sources of MAIN_JS, PERSIST_JS and CLIENT_JS, in that order.
inline constexpr std::array<std::string_view, 3> SCRIPT_SOURCES = {
    "'sha256-j2Oj/OoSVIrW+VRwveP21XzMutOTxn1bldUiZ8ytoCI='",
    "'sha256-eWnDTkHZJhDv/raaPWa3WP7z41Zp3OEltsarga7eTUo='",
    "'sha256-Q9EII7BWnRtsfFltSBYybH8OBnjrTr2g/E4rIz/QDyk='",
};
inline constexpr std::array<std::string_view, 1> DOCS_SOURCES = {
    "'sha256-lorIk0OCMqh5+R00fWN9C+u/ZK4pkbDu6Rbh20aAYUg='",
};
inline constexpr std::array<PageHashes, 2> PAGE_SOURCES = {
    PageHashes{"/docs/index.html", DOCS_SOURCES},
    PageHashes{"/index.html", {}},
};
inline constexpr CspHashes PAGE_HASHES{SCRIPT_SOURCES, PAGE_SOURCES};

// Adds every file above; "/docs.html" holds a stream that does not unpack.
inline FixtureTable& add_page_files(FixtureTable& fixture) {
    fixture.add("/index.html", INDEX_HTML)
        .add("/assets/index-Ab12.js", MAIN_JS)
        .add("/assets/local-persist-Ef56.js", PERSIST_JS)
        .add("/assets/supabase-Gh78.js", CLIENT_JS)
        .add("/assets/index-Cd34.css", STYLE_CSS)
        .add("/favicon.png", FAVICON_PNG)
        .add("/favicon.svg", FAVICON_SVG)
        .add("/icons.svg", FAVICON_SVG)
        .add_stream("/docs.html", {0x1b, 0xff, 0xff, 0xff, 0x00})
        .add("/docs/index.html", DOCS_HTML);
    return fixture;
}

}  // namespace qv::host::testing
