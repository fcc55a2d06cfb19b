// One fuzz input run through dispatch_command on a temporary database. Shared
// by the libFuzzer target and the test that replays kept inputs.
//
// An input is up to eight calls separated by two zero bytes. One call: a flag
// byte (bit 0: raw-bytes payload; bit 1: signed in as the fixture's owner;
// bit 2: signed in as the other account), the command name, one zero byte,
// then the payload. Before every input the database is reset to a small
// fixture of two accounts' universes, records and links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

// Empty when every call kept the dispatcher's promises; else what broke.
std::string run_dispatch_input(const std::uint8_t* data, std::size_t size);

}  // namespace qv::fuzz
