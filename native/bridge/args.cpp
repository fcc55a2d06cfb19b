/*
 * Reads one command's arguments, from a call's payload or from a value already parsed, and builds
 * refusal texts naming the key, the command and, for a wrong type, the value that came. ArgReader
 * parses the payload text at most once, on the first key looked up through member, and keeps any
 * parse error so that every later key is refused with the same text. text and list go through
 * member and then check the type; value returns what member found.
 */
#include "bridge/args.hpp"

#include <charconv>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "common/json_text.hpp"

namespace qv::bridge {
namespace {

// Shortest text that reads back as the same double, always in positional
// form and always with a decimal point, so 2.0 stays "2.0".
std::string describe_float(double number) {
    // Fixed form can run to hundreds of digits; 512 bytes hold both the largest and the smallest
    // doubles, and std::to_string is the fallback if to_chars still reports an error.
    char buffer[512];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    std::string text = error == std::errc{} ? std::string(buffer, end) : std::to_string(number);
    // to_chars writes 2.0 as "2", which becomes "2.0"; 1.5 stays "1.5".
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string describe_value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::null:
        return "null";
    case Type::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
        return "floating point `" + describe_float(value.get<double>()) + "`";
    case Type::string:
        return "string " + text_json(value.get_ref<const std::string&>());
    case Type::array:
        return "sequence";
    case Type::object:
        return "map";
    case Type::binary:
        return "byte array";
    // discarded, and any type not listed, ends up as "unit value".
    case Type::discarded:
        break;
    }
    return "unit value";
}

std::string text_json(std::string_view text) {
    return dump_compact(nlohmann::json(std::string(text)));
}

ArgReader::ArgReader(std::string_view command, const Payload& payload, int max_depth)
    : command_(command), payload_(&payload), max_depth_(max_depth) {}

ArgReader::ArgReader(std::string_view command, const nlohmann::json& arguments)
    : command_(command), arguments_(&arguments), parsed_once_(true) {}

ArgReader::~ArgReader() = default;

Result<store::AppState*> ArgReader::state(const HostServices& host) const {
    if (host.state == nullptr) return fail(refusal("state", "the application state is not managed"));
    return host.state;
}

std::string ArgReader::refusal(std::string_view key, std::string_view detail) const {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command_;
    text += "`: ";
    text += detail;
    return text;
}

std::optional<std::string_view> ArgReader::json_text() const {
    // A null payload_ means the reader was built from an already parsed value.
    if (!payload_ || payload_->is_bytes) return std::nullopt;
    return payload_->body;
}

Result<const nlohmann::json*> ArgReader::member(std::string_view key) {
    // A bytes payload is refused for every key before any parse is tried.
    if (payload_ && payload_->is_bytes) {
        return fail(refusal(key, "command " + command_ + " expected a value for key " + std::string(key) +
                                     " but the IPC call used a bytes payload"));
    }
    // On failure arguments_ stays null, so this key and every later one are refused with the saved
    // parse_error_.
    if (!parsed_once_) {
        parsed_once_ = true;
        auto parsed = parse_json(payload_->body, max_depth_);
        if (parsed) {
            parsed_ = std::make_unique<nlohmann::json>(std::move(parsed).value());
            arguments_ = parsed_.get();
        } else {
            parse_error_ = parsed.error();
        }
    }
    if (!arguments_) return fail(refusal(key, parse_error_));
    // Arguments that are not an object, such as an array, report every key as missing.
    if (arguments_->is_object()) {
        auto found = arguments_->find(key);
        // The pointer lives as long as parsed_, which the reader owns, or as long as the value
        // given to the constructor.
        if (found != arguments_->end()) return &*found;
    }
    return fail(refusal(key, "command " + command_ + " missing required key " + std::string(key)));
}

Result<std::string> ArgReader::text(std::string_view key) {
    auto found = member(key);
    if (!found) return std::move(found).take_error();
    const nlohmann::json& value = **found;
    // For {"name":5}, key name gives "invalid args `name` for command `<command>`: invalid type:
    // integer `5`, expected a string".
    if (!value.is_string()) return fail(refusal(key, "invalid type: " + describe_value(value) + ", expected a string"));
    return value.get<std::string>();
}

Result<const nlohmann::json*> ArgReader::value(std::string_view key) { return member(key); }

Result<const nlohmann::json*> ArgReader::list(std::string_view key) {
    auto found = member(key);
    if (!found) return std::move(found).take_error();
    const nlohmann::json& value = **found;
    if (!value.is_array()) return fail(refusal(key, "invalid type: " + describe_value(value) + ", expected a sequence"));
    return &value;
}

}  // namespace qv::bridge
