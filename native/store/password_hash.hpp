// bcrypt through libxcrypt, with its traps avoided: the method is always named
// ("$2b$"), at most 72 bytes of the password are handed over, and a stored
// text is checked to be bcrypt before anything verifies against it.
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace qv::store {

inline constexpr int BCRYPT_COST = 12;
inline constexpr std::string_view INVALID_HASH = "Invalid hash";

// "$2b$<cost>$" + 22 salt + 31 hash characters, with a fresh 16-byte salt.
Result<std::string> hash_password(std::string_view password, int cost = BCRYPT_COST);

// True when the password matches, every variant ("2a", "2b", "2x" or "2y")
// checked as standard bcrypt; INVALID_HASH when the stored text is not bcrypt,
// never echoing the stored text.
Result<bool> verify_password(std::string_view password, std::string_view stored);

bool is_bcrypt_text(std::string_view text);

}  // namespace qv::store
