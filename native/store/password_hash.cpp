#include "store/password_hash.hpp"

#include <crypt.h>

#include <array>
#include <memory>

#include "store/identifiers.hpp"

namespace qv::store {
namespace {

constexpr std::size_t MAX_KEY_BYTES = 72;
constexpr std::size_t BCRYPT_LENGTH = 60;
constexpr std::size_t SETTING_LENGTH = 29;  // "$2b$12$" + 22 salt characters

bool is_bcrypt_base64(char c) {
    return c == '.' || c == '/' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// bcrypt reads the password and its terminating zero byte, at most 72 bytes;
// crypt_rn refuses long inputs outright, so hand it no more than that.
std::string key_bytes(std::string_view password) {
    return std::string(password.substr(0, MAX_KEY_BYTES));
}

Result<std::string> run_crypt(std::string_view password, const char* setting) {
    auto data = std::make_unique<crypt_data>();
    const std::string key = key_bytes(password);
    const char* out = crypt_rn(key.c_str(), setting, data.get(), sizeof(crypt_data));
    if (!out || out[0] == '*') return fail(std::string(INVALID_HASH));
    return std::string(out);
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

bool is_bcrypt_text(std::string_view text) {
    if (text.size() != BCRYPT_LENGTH) return false;
    if (text[0] != '$' || text[1] != '2' || text[3] != '$' || text[6] != '$') return false;
    if (std::string_view("abxy").find(text[2]) == std::string_view::npos) return false;
    if (text[4] < '0' || text[4] > '9' || text[5] < '0' || text[5] > '9') return false;
    const int cost = (text[4] - '0') * 10 + (text[5] - '0');
    if (cost < 4 || cost > 31) return false;
    for (std::size_t i = 7; i < text.size(); ++i)
        if (!is_bcrypt_base64(text[i])) return false;
    return true;
}

Result<std::string> hash_password(std::string_view password, int cost) {
    std::array<unsigned char, 16> salt{};
    if (auto filled = fill_random(salt.data(), salt.size()); !filled) return std::move(filled).take_error();
    std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
    if (!crypt_gensalt_rn("$2b$", static_cast<unsigned long>(cost), reinterpret_cast<const char*>(salt.data()),
                          static_cast<int>(salt.size()), setting.data(), static_cast<int>(setting.size())))
        return fail("bcrypt salt could not be made");
    auto hashed = run_crypt(password, setting.data());
    if (!hashed || hashed->size() != BCRYPT_LENGTH) return fail("bcrypt hashing failed");
    return hashed;
}

Result<bool> verify_password(std::string_view password, std::string_view stored) {
    if (!is_bcrypt_text(stored)) return fail(std::string(INVALID_HASH));
    // Every variant is checked as standard bcrypt: the hasher would otherwise
    // repeat a historic fault for "2x" (and its countermeasure for "2a") on
    // passwords with non-ASCII bytes.
    std::string setting(stored);
    setting[2] = 'b';
    auto hashed = run_crypt(password, setting.c_str());
    if (!hashed || hashed->size() != BCRYPT_LENGTH) return fail(std::string(INVALID_HASH));
    // The salt is re-encoded on output; only the hash part decides.
    return equal_in_constant_time(std::string_view(*hashed).substr(SETTING_LENGTH),
                                  stored.substr(SETTING_LENGTH));
}

}  // namespace qv::store
