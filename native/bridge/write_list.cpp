#include "bridge/write_list.hpp"

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "common/json_text.hpp"

namespace qv::bridge {
namespace {

using json = nlohmann::json;

constexpr std::string_view WRITES_KEY = "writes";

// The parser's events for the whole text. Inside an element they go to the
// same tree builder that json::parse uses, so an element comes out as it
// would in the whole tree (a repeated key keeps its last value, and so on).
class ElementByElement {
public:
    ElementByElement(int max_depth, const std::function<bool(const json&)>& take)
        : max_depth_(max_depth), take_(take) {}

    bool null() { return value(false, [&] { return builder_.null(); }); }
    bool boolean(bool v) { return value(false, [&] { return builder_.boolean(v); }); }
    bool number_integer(json::number_integer_t v) { return value(false, [&] { return builder_.number_integer(v); }); }
    bool number_unsigned(json::number_unsigned_t v) {
        return value(false, [&] { return builder_.number_unsigned(v); });
    }
    bool number_float(json::number_float_t v, const std::string& text) {
        return value(false, [&] { return builder_.number_float(v, text); });
    }
    bool string(std::string& v) { return value(false, [&] { return builder_.string(v); }); }
    bool binary(json::binary_t& v) { return value(false, [&] { return builder_.binary(v); }); }

    bool start_object(std::size_t size) {
        // Only the text's own value may be an object outside an element.
        if (where_ == Where::before) {
            where_ = Where::top;
            return open();
        }
        return value(true, [&] { return builder_.start_object(size); });
    }
    bool start_array(std::size_t size) {
        if (where_ == Where::top && next_is_list_) {
            where_ = Where::list;
            return open();
        }
        return value(true, [&] { return builder_.start_array(size); });
    }
    bool end_object() { return end([&] { return builder_.end_object(); }); }
    bool end_array() { return end([&] { return builder_.end_array(); }); }

    bool key(std::string& name) {
        switch (where_) {
            case Where::element: return builder_.key(name);
            case Where::skipped: return true;
            case Where::top:
                next_is_list_ = name == WRITES_KEY;
                if (next_is_list_ && seen_list_) return false;  // which one counts is for the whole tree to tell
                seen_list_ = seen_list_ || next_is_list_;
                return true;
            default: return false;
        }
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    bool complete() const { return where_ == Where::after && seen_list_; }

private:
    enum class Where { before, top, skipped, list, element, after };
    // Containers open around an element: the text's object and the list.
    static constexpr int LIST_DEPTH = 2;

    // A value begins (opens: an object or a list).
    template <class Build>
    bool value(bool opens, Build build) {
        switch (where_) {
            case Where::element:
                return (!opens || open()) && build();
            case Where::list:
                if (!opens) return build() && take_element();
                where_ = Where::element;
                return open() && build();
            case Where::skipped:
                return !opens || open();
            case Where::top:
                // The list must be a list; any other member is not read.
                if (next_is_list_) return false;
                if (!opens) return true;
                where_ = Where::skipped;
                return open();
            default: return false;  // the text is no object
        }
    }

    template <class Build>
    bool end(Build build) {
        switch (where_) {
            case Where::element:
                if (!build()) return false;
                if (--depth_ == LIST_DEPTH) return take_element();
                return true;
            case Where::skipped:
                if (--depth_ == 1) where_ = Where::top;
                return true;
            case Where::list:
                where_ = Where::top;
                next_is_list_ = false;
                --depth_;
                return true;
            case Where::top:
                where_ = Where::after;
                --depth_;
                return true;
            default: return false;
        }
    }

    // One more container open; parse_json refuses text nested deeper.
    bool open() { return ++depth_ <= max_depth_; }

    bool take_element() {
        where_ = Where::list;
        const bool taken = take_(element_);
        element_ = nullptr;
        return taken;
    }

    const int max_depth_;
    const std::function<bool(const json&)>& take_;
    json element_;
    nlohmann::detail::json_sax_dom_parser<json> builder_{element_, false};
    Where where_ = Where::before;
    int depth_ = 0;
    bool next_is_list_ = false;
    bool seen_list_ = false;
};

}  // namespace

bool read_write_list(std::string_view text, int max_depth, const std::function<bool(const json&)>& take) {
    // The parser would skip the mark; parse_json refuses it.
    if (text.starts_with(BYTE_ORDER_MARK)) return false;
    ElementByElement reader(max_depth, take);
    return json::sax_parse(text.begin(), text.end(), &reader) && reader.complete();
}

}  // namespace qv::bridge
