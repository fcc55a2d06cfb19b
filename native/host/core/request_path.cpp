/*
 * Maps a custom-scheme request address to an asset key. request_path strips the query, the origin
 * and the percent escapes. path_to_key then rebuilds the path as normalized "/"-separated
 * components for lookup in the asset table.
 */
#include "host/core/request_path.hpp"

#include "common/utf8.hpp"
#include "host/core/local_origin.hpp"
#include "host/core/url_text.hpp"

namespace qv::host {

std::string request_path(std::string_view request_uri) {
    std::string_view rest = request_uri.substr(0, request_uri.find_first_of("?#"));
    if (rest.starts_with(LOCAL_ORIGIN)) {
        rest.remove_prefix(LOCAL_ORIGIN.size());
    } else {
        // An address outside the local origin becomes the empty path, which is then served as
        // index.html.
        rest = {};
    }
    if (rest.ends_with('/')) rest.remove_suffix(1);

    std::string path = to_valid_utf8(percent_decode(rest));
    if (path.empty()) return "index.html";
    if (path.front() == '/') path.erase(0, 1);
    return path;
}

std::string path_to_key(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    while (true) {
        const std::size_t end = path.find_first_of("/\\");
        const std::string_view part = path.substr(0, end);
        // Example: "a\\.//b" gives "/a/b". Empty and "." parts are skipped, and each kept part
        // gets a leading "/".
        if (!part.empty() && part != ".") {
            key.push_back('/');
            key.append(part);
        }
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    // A path with no kept parts, such as "" or "./", becomes the root key "/".
    if (key.empty()) key.push_back('/');
    return key;
}

std::string request_path_to_key(std::string_view request_uri) {
    return path_to_key(request_path(request_uri));
}

}  // namespace qv::host
