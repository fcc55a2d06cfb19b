// Reading the arguments of apply_writes, {"writes":[...]}, one element at a
// time: each element is built as a small tree, handed on and dropped, so a
// list of megabytes never stands in memory as one tree of JSON values (which
// takes about three times the text, each value an allocation of its own).
#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace qv::bridge {

// Hands every element of the list to take, in order, and answers true when
// the text is JSON that parse_json(text, max_depth) would accept, an object
// that holds the key "writes" once, its value a list, and take accepted every
// element. Answers false as soon as any of that fails: the caller then reads
// the arguments as a whole tree, which finds the refusal, and drops what take
// was handed.
bool read_write_list(std::string_view text, int max_depth, const std::function<bool(const nlohmann::json&)>& take);

}  // namespace qv::bridge
