// The content type of a served file.
#pragma once

#include <span>
#include <string_view>

namespace qv::host {

// ".svg" by the requested path's ending alone; otherwise the bytes' signature
// (PNG, or an HTML tag at the start); otherwise the requested path's ending:
// css, js, html, and "text/html" for any other ending or none.
std::string_view content_type_for(std::string_view requested_path, std::span<const unsigned char> bytes);

// The MIME sniffing rule for HTML: after leading white space, one of the
// known opening tags (letters in any case) followed by a space or ">".
bool starts_with_html_tag(std::span<const unsigned char> bytes);

bool has_png_signature(std::span<const unsigned char> bytes);

}  // namespace qv::host
