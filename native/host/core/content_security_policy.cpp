/*
 * Builds the page's content security policy from a fixed set of directives, where only connect-src
 * depends on the backend address. parse_origin checks that address strictly, and
 * connect_src_sources turns it into exact or wildcard sources. page_content_security_policy splits
 * a policy into directives, adds the build-time script hashes to script-src and joins it back. The
 * helpers operate only on their arguments and keep no state.
 */
#include "host/core/content_security_policy.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace qv::host {

namespace {

constexpr std::string_view SELF = "'self'";

// Lowers ASCII letters only; other bytes pass through unchanged.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Keeps empty parts and always returns at least one: "a..b" with '.' gives "a", "", "b", and ""
// gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Origin {
    std::string scheme;  // "http" or "https"
    std::string host;    // lower case; "[::1]" for the IPv6 loopback
    std::string port;    // digits, or empty when not written
    std::vector<std::string_view> labels() const { return split(host, '.'); }
    std::string authority() const { return port.empty() ? host : host + ":" + port; }
};

bool is_ipv4(const Origin& origin) {
    const auto labels = origin.labels();
    return labels.size() == 4 && std::all_of(labels.begin(), labels.end(), [](std::string_view l) {
               int value = 0;
               return all_digits(l) && l.size() <= 3 &&
                      std::from_chars(l.data(), l.data() + l.size(), value).ec == std::errc{} && value <= 255;
           });
}

bool is_loopback(const Origin& origin) {
    if (origin.host == "localhost" || origin.host == "[::1]") return true;
    // Any 127.x.x.x address counts, not only 127.0.0.1.
    return is_ipv4(origin) && origin.labels().front() == "127";
}

std::optional<Origin> parse_origin(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    Origin origin;
    origin.scheme = lower(url.substr(0, scheme_end));
    if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;

    std::string_view authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The authority ends at the first "/", "?" or "#". Any "@" (user information) rejects the URL.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    bool has_port = false;
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
            has_port = true;
        }
        // The bracket test runs after the port is split off, so "[::1]:8080" passes and any other
        // bracketed address is refused.
        if (host != "[::1]") return std::nullopt;  // no other address literal is expected
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        has_port = true;
    }
    if (host.empty()) return std::nullopt;
    if (has_port) {
        int value = 0;
        // The port must be one to five digits with a value from 1 to 65535; "0", "65536" and an
        // empty port after ":" are all refused.
        if (!all_digits(port) || port.size() > 5 ||
            std::from_chars(port.data(), port.data() + port.size(), value).ec != std::errc{} || value < 1 ||
            value > 65535)
            return std::nullopt;
    }
    origin.host = lower(host);
    origin.port = std::string(port);
    // Host labels are checked after lowering, so "Example.CO" passes. An empty label from a
    // trailing or doubled dot rejects the URL, as does any character other than a letter, digit or
    // hyphen.
    if (origin.host.front() != '[') {
        for (std::string_view label : origin.labels()) {
            if (label.empty()) return std::nullopt;
            if (!std::all_of(label.begin(), label.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                }))
                return std::nullopt;
        }
    }
    return origin;
}

struct Directive {
    std::string_view name;
    std::vector<std::string_view> sources;
};

// Each ";" part is split on white space: the first token is the directive name and the rest are
// its sources. A part with no tokens is dropped, so "a b;; c" gives two directives.
std::vector<Directive> parse_policy(std::string_view policy) {
    std::vector<Directive> directives;
    for (std::string_view part : split(policy, ';')) {
        Directive directive;
        std::size_t at = 0;
        while (at < part.size()) {
            const std::size_t start = part.find_first_not_of(" \t\n\r\f", at);
            if (start == std::string_view::npos) break;
            const std::size_t end = std::min(part.find_first_of(" \t\n\r\f", start), part.size());
            const std::string_view token = part.substr(start, end - start);
            if (directive.name.empty()) {
                directive.name = token;
            } else {
                directive.sources.push_back(token);
            }
            at = end;
        }
        if (!directive.name.empty()) directives.push_back(std::move(directive));
    }
    return directives;
}

// Re-joins with "; " and single spaces, so the original spacing is not preserved.
std::string join_policy(const std::vector<Directive>& directives) {
    std::string out;
    for (const Directive& directive : directives) {
        if (!out.empty()) out += "; ";
        out += directive.name;
        for (std::string_view source : directive.sources) {
            out += ' ';
            out += source;
        }
    }
    return out;
}

}  // namespace

std::string connect_src_sources(std::string_view cloud_url) {
    const std::string self(SELF);
    const std::optional<Origin> origin = parse_origin(cloud_url);
    if (!origin) return self;

    // Pairs each HTTP scheme with its WebSocket form: https gives wss, and http gives ws.
    const std::string secure_ws = origin->scheme == "https" ? "wss" : "ws";
    const auto exact = [&] {
        return self + " " + origin->scheme + "://" + origin->authority() + " " + secure_ws + "://" +
               origin->authority();
    };
    // A loopback origin is allowed exactly even over plain http; any other plain http host was
    // already turned down by the next line.
    if (is_loopback(*origin)) return exact();
    if (origin->scheme != "https") return self;  // plain http only to this machine
    const auto labels = origin->labels();
    // An IPv4 host, or a host of only two labels such as "example.co", has no parent domain to
    // widen to, so only the exact origin is allowed.
    if (is_ipv4(*origin) || labels.size() < 3) return exact();

    // Every project of the backend is a subdomain of one domain: allow them all.
    std::string domain = origin->host.substr(labels.front().size() + 1);
    if (!origin->port.empty()) domain += ":" + origin->port;
    return self + " https://*." + domain + " wss://*." + domain;
}

std::string content_security_policy(std::string_view cloud_url) {
    std::string policy;
    policy += "default-src 'self'; ";
    policy += "img-src 'self' https: data: blob:; ";
    policy += "style-src 'self' 'unsafe-inline' " + std::string(FONT_STYLESHEET_ORIGIN) + "; ";
    policy += "font-src 'self' " + std::string(FONT_FILE_ORIGIN) + "; ";
    policy += "connect-src " + connect_src_sources(cloud_url) + "; ";
    // Only 'self' here; the hash sources for each page are added by page_content_security_policy.
    policy += "script-src 'self'; ";
    policy += "media-src 'self' https: data: blob:";
    return policy;
}

// Example: the policy "default-src 'self'" with one global hash h gives "default-src 'self';
// script-src 'self' h". Duplicate sources are not removed.
std::string page_content_security_policy(std::string_view policy, const CspHashes& hashes, std::string_view page_key) {
    std::vector<std::string_view> added(hashes.global.begin(), hashes.global.end());
    for (const PageHashes& page : hashes.per_page) {
        if (page.page_key == page_key) {
            added.insert(added.end(), page.sources.begin(), page.sources.end());
            // Only the first entry with this page key contributes.
            break;
        }
    }
    // With no hashes, the policy is returned as given and is not re-spaced.
    if (added.empty()) return std::string(policy);

    std::vector<Directive> directives = parse_policy(policy);
    auto script = std::find_if(directives.begin(), directives.end(),
                               [](const Directive& d) { return d.name == "script-src"; });
    if (script == directives.end()) {
        directives.push_back(Directive{"script-src", {}});
        // The new directive is last, so the iterator points at the final element.
        script = directives.end() - 1;
    }
    if (std::find(script->sources.begin(), script->sources.end(), SELF) == script->sources.end())
        script->sources.push_back(SELF);
    script->sources.insert(script->sources.end(), added.begin(), added.end());
    return join_policy(directives);
}

}  // namespace qv::host
