// The content security policy of the page and the header of a served page.
#pragma once

#include <string>
#include <string_view>

#include "host/core/asset_table.hpp"

namespace qv::host {

// The hosts from which the style sheet imports its web fonts.
inline constexpr std::string_view FONT_STYLESHEET_ORIGIN = "https://fonts.googleapis.com";
inline constexpr std::string_view FONT_FILE_ORIGIN = "https://fonts.gstatic.com";

// The sources of connect-src for the hosted backend's project address:
//  - https under a domain (https://ref.example.co): "'self' https://*.example.co wss://*.example.co";
//  - a loopback address (http://127.0.0.1:54987): "'self' http://127.0.0.1:54987 ws://127.0.0.1:54987";
//  - another https host (two labels, an IPv4 address): that origin and its wss form;
//  - empty, unparsable, or plain http to a non-loopback host: "'self'".
std::string connect_src_sources(std::string_view cloud_url);

// CONTENT_SECURITY_POLICY: the seven directives in their fixed order.
std::string content_security_policy(std::string_view cloud_url);

// The Content-Security-Policy header of the HTML page served under page_key:
// when the page has hash sources (the global list, then the page's own),
// script-src is made to hold 'self' and they are appended to it.
std::string page_content_security_policy(std::string_view policy, const CspHashes& hashes, std::string_view page_key);

}  // namespace qv::host
