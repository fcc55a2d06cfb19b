// From a custom-scheme request address to the asset key it names.
#pragma once

#include <string>
#include <string_view>

namespace qv::host {

// The decoded path of a request address: query and fragment cut, the local
// origin removed (another origin gives the empty path), one trailing "/"
// removed, percent-decoded as UTF-8 (invalid bytes become U+FFFD), then
// "index.html" when empty, else without one leading "/".
std::string request_path(std::string_view request_uri);

// "/" + the path's components joined by "/": "/" and "\" both separate, empty
// and "." components vanish, ".." stays.
std::string path_to_key(std::string_view path);

// path_to_key(request_path(request_uri)).
std::string request_path_to_key(std::string_view request_uri);

}  // namespace qv::host
