// Taking a command's arguments from one call, one key at a time in the order
// the command lists them; the first argument that cannot be taken refuses the
// call with a text naming the key and the command.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "bridge/dispatcher.hpp"
#include "common/json_text.hpp"
#include "common/result.hpp"

namespace qv::bridge {

// How a refusal names the value that came: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"abc\"", "sequence", "map".
std::string describe_value(const nlohmann::json& value);

// A text as a JSON string; bytes that are not UTF-8 become U+FFFD.
std::string text_json(std::string_view text);

class ArgReader {
public:
    // The arguments of one call; JSON text nested deeper than max_depth
    // arrays/objects refuses every key.
    ArgReader(std::string_view command, const Payload& payload, int max_depth = DEFAULT_MAX_JSON_DEPTH);
    // Arguments already parsed (one element of a list of writes), read with the
    // refusal texts of the named command. The value must outlive the reader.
    ArgReader(std::string_view command, const nlohmann::json& arguments);
    ~ArgReader();
    ArgReader(const ArgReader&) = delete;
    ArgReader& operator=(const ArgReader&) = delete;

    // The shared state; refused when the host has not registered one.
    Result<store::AppState*> state(const HostServices& host) const;

    Result<std::string> text(std::string_view key);
    // Any JSON value, and a JSON array; both live as long as the reader.
    Result<const nlohmann::json*> value(std::string_view key);
    Result<const nlohmann::json*> list(std::string_view key);

    // The arguments as the JSON text they came in, unless they came as bytes
    // or as a value already parsed; and how deep that text may nest.
    std::optional<std::string_view> json_text() const;
    int max_depth() const { return max_depth_; }

    // "invalid args `<key>` for command `<command>`: <detail>"
    std::string refusal(std::string_view key, std::string_view detail) const;

private:
    Result<const nlohmann::json*> member(std::string_view key);

    std::string command_;
    const Payload* payload_ = nullptr;
    int max_depth_ = DEFAULT_MAX_JSON_DEPTH;
    // The JSON text is parsed once, when the first key is looked up, so
    // commands that take no keys never read the payload.
    std::unique_ptr<nlohmann::json> parsed_;
    const nlohmann::json* arguments_ = nullptr;  // parsed_, or the value given
    bool parsed_once_ = false;
    std::string parse_error_;
};

}  // namespace qv::bridge
