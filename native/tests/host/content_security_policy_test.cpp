/*
 * Checks the content security policy the host sends: six fixed directives and a connect-src built
 * from the project address.
 */
#include "host/core/content_security_policy.hpp"

#include <gtest/gtest.h>

namespace qv::host {
namespace {

TEST(ContentSecurityPolicy, SevenDirectivesInOrder) {
    EXPECT_EQ(content_security_policy("https://abcdefghijklmnopqrst.example.co"),
              "default-src 'self'; img-src 'self' https: data: blob:; "
              "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
              "font-src 'self' https://fonts.gstatic.com; "
              "connect-src 'self' https://*.example.co wss://*.example.co; "
              "script-src 'self'; media-src 'self' https: data: blob:");
    // With no address, connect-src is only 'self' and nothing else changes.
    EXPECT_EQ(content_security_policy(""),
              "default-src 'self'; img-src 'self' https: data: blob:; "
              "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
              "font-src 'self' https://fonts.gstatic.com; connect-src 'self'; "
              "script-src 'self'; media-src 'self' https: data: blob:");
}

TEST(ContentSecurityPolicy, ConnectSrcFollowsTheProjectAddress) {
    // An https host with three or more labels opens its parent domain, so ref.eu.backend.io
    // becomes *.eu.backend.io, keeping any port. Loopback hosts and two-label or numeric hosts
    // keep their exact origin, and only loopback may use http. Scheme and host are lowered, path,
    // query and fragment are dropped, and each source gets its websocket twin. User info, ports
    // outside 1 to 65535, empty labels, spaces, semicolons and other IPv6 hosts all leave only
    // 'self'.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://abcdefghijklmnopqrst.example.co", "'self' https://*.example.co wss://*.example.co"},
        {"https://abcdefghijklmnopqrst.example.co/", "'self' https://*.example.co wss://*.example.co"},
        {"HTTPS://Ref.Example.CO/rest/v1?x#y", "'self' https://*.example.co wss://*.example.co"},
        {"https://ref.eu.backend.io", "'self' https://*.eu.backend.io wss://*.eu.backend.io"},
        {"https://ref.example.co:8443", "'self' https://*.example.co:8443 wss://*.example.co:8443"},
        {"http://127.0.0.1:54987", "'self' http://127.0.0.1:54987 ws://127.0.0.1:54987"},
        {"http://127.0.0.1:54987/", "'self' http://127.0.0.1:54987 ws://127.0.0.1:54987"},
        {"http://localhost:8000", "'self' http://localhost:8000 ws://localhost:8000"},
        {"http://[::1]:9000", "'self' http://[::1]:9000 ws://[::1]:9000"},
        {"https://127.0.0.1:9443", "'self' https://127.0.0.1:9443 wss://127.0.0.1:9443"},
        // Not under a domain of its own: exactly that origin.
        {"https://example.co", "'self' https://example.co wss://example.co"},
        {"https://203.0.113.7", "'self' https://203.0.113.7 wss://203.0.113.7"},
        // Unset, unparsable, or plain http beyond this machine.
        {"", "'self'"},
        {"example.co", "'self'"},
        {"https://", "'self'"},
        {"https:///path", "'self'"},
        {"ftp://ref.example.co", "'self'"},
        {"http://ref.example.co", "'self'"},
        {"http://10.0.0.5:8000", "'self'"},
        {"https://user@ref.example.co", "'self'"},
        {"https://ref.example.co:0", "'self'"},
        {"https://ref.example.co:99999", "'self'"},
        {"https://ref.example.co:", "'self'"},
        {"https://ref..co", "'self'"},
        {"https://ref.exa mple.co", "'self'"},
        {"https://ref.example.co;script-src *", "'self'"},
        {"https://[2001:db8::1]", "'self'"},
    };
    for (const auto& [url, sources] : cases) EXPECT_EQ(connect_src_sources(url), sources) << url;
}

}  // namespace
}  // namespace qv::host
