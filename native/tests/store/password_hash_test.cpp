/*
 * Tests verify_password and hash_password against fixed bcrypt vectors and round trips. Stored
 * hashes under the 2a, 2b, 2x and 2y prefixes are all checked as standard bcrypt, and new hashes
 * are 60-character 2b text with the requested cost and a fresh salt per call. Two parameter tables
 * pin the 72-byte limit on passwords and which stored texts are refused with the plain error
 * "Invalid hash".
 */
#include "store/password_hash.hpp"

#include <gtest/gtest.h>

namespace qv::store {
namespace {

// Published bcrypt vector (password "U*U", cost 5).
constexpr const char* KNOWN_2A = "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
// The same salt and hash under other variant prefixes; each must verify exactly like the first.
constexpr const char* KNOWN_2B = "$2b$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
constexpr const char* KNOWN_2Y = "$2y$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";

TEST(VerifyPassword, KnownVectorInEveryVariant) {
    for (const char* stored : {KNOWN_2A, KNOWN_2B, KNOWN_2Y}) {
        auto right = verify_password("U*U", stored);
        ASSERT_TRUE(right.ok()) << stored << ": " << right.error();
        EXPECT_TRUE(*right) << stored;
        auto wrong = verify_password("U*V", stored);
        ASSERT_TRUE(wrong.ok());
        EXPECT_FALSE(*wrong) << stored;
    }
}

// Standard bcrypt of non-ASCII passwords (published vectors, salt
// "/OK.fbVrR/bpIqNJ5ianF.", cost 5), stored under every variant name. "2x"
// names a historic hasher's sign-extension fault and "2a" a countermeasure for
// it; a stored hash of either is still checked as standard bcrypt.
TEST(VerifyPassword, NonAsciiPasswordsAreStandardBcryptInEveryVariant) {
    // Passwords given as raw bytes outside ASCII. The stored text is salt then hash, and each
    // variant prefix with cost 5 is put in front of it.
    const struct {
        std::string password;
        std::string salt_and_hash;
    } vectors[] = {
        {"\xa3", "/OK.fbVrR/bpIqNJ5ianF.Sa7shbm4.OzKpvFnX1pQLmQW96oUlCq"},
        {"\xff\xff\xa3", "/OK.fbVrR/bpIqNJ5ianF.CE5elHaaO4EbggVDjb8P19RukzXSM3e"},
    };
    for (const auto& vector : vectors) {
        for (const char* variant : {"$2a$05$", "$2b$05$", "$2x$05$", "$2y$05$"}) {
            const std::string stored = variant + vector.salt_and_hash;
            auto right = verify_password(vector.password, stored);
            ASSERT_TRUE(right.ok()) << stored << ": " << right.error();
            EXPECT_TRUE(*right) << stored;
            // Appending one byte must turn the answer to false, so a match is not just any hash
            // that parses.
            auto wrong = verify_password(vector.password + "x", stored);
            ASSERT_TRUE(wrong.ok());
            EXPECT_FALSE(*wrong) << stored;
        }
    }
}

TEST(HashPassword, MakesBcrypt2bWithTheGivenCost) {
    // Cost 4 is the lowest the NotBcrypt table leaves valid, since cost 03 is refused there; it
    // also keeps the test quick.
    auto hashed = hash_password("secret", 4);
    ASSERT_TRUE(hashed.ok()) << hashed.error();
    // 60 characters: the 7-character prefix such as "$2b$04$" plus 53 characters of salt and hash.
    EXPECT_EQ(hashed->size(), 60u);
    EXPECT_TRUE(hashed->starts_with("$2b$04$")) << *hashed;
    EXPECT_TRUE(is_bcrypt_text(*hashed));
    auto again = hash_password("secret", 4);
    ASSERT_TRUE(again.ok());
    EXPECT_NE(*hashed, *again) << "each hash has a fresh salt";
}

struct PasswordCase {
    const char* name;
    std::string stored_for;
    std::string tried;
    bool matches;
};

// gtest prints this name in failure messages in place of the struct's raw bytes.
void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class PasswordMatch : public ::testing::TestWithParam<PasswordCase> {};

// Each case hashes stored_for at cost 4 and checks tried against it, so the table pins where bytes
// stop counting.
TEST_P(PasswordMatch, UsesAtMostTheFirst72Bytes) {
    const PasswordCase& c = GetParam();
    auto hashed = hash_password(c.stored_for, 4);
    ASSERT_TRUE(hashed.ok()) << hashed.error();
    auto matched = verify_password(c.tried, *hashed);
    ASSERT_TRUE(matched.ok()) << matched.error();
    EXPECT_EQ(*matched, c.matches);
}

const std::string B72(72, 'b');
// Bytes past 72 are ignored: B72 plus "one" matches B72 plus "two", and 600 'z's match 72. A
// difference at index 71, or lengths 71 against 72, does not match. An empty password is accepted
// and matches only itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordMatch,
    ::testing::Values(PasswordCase{"empty", "", "", true},
                      PasswordCase{"empty_vs_space", "", " ", false},
                      PasswordCase{"differ_after_72", B72 + "one", B72 + "two", true},
                      PasswordCase{"exactly_72_vs_longer", B72, B72 + "x", true},
                      PasswordCase{"differ_at_72", std::string(71, 'b') + "x", std::string(71, 'b') + "y", false},
                      PasswordCase{"71_vs_72", std::string(71, 'b'), B72, false},
                      PasswordCase{"non_ascii", "şifre", "sifre", false},
                      PasswordCase{"very_long", std::string(600, 'z'), std::string(72, 'z'), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct StoredCase {
    const char* name;
    std::string stored;
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class NotBcrypt : public ::testing::TestWithParam<StoredCase> {};

// The error is the same fixed text for every malformed input, so the stored value never appears in
// the message.
TEST_P(NotBcrypt, AnswersInvalidHashWithoutTheStoredText) {
    auto verified = verify_password("U*U", GetParam().stored);
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error(), "Invalid hash");
}

// Refused cases: plain text, empty, other crypt formats, the 2c prefix, costs 03 and 32 outside
// the accepted range, a hash one character short, and a character outside bcrypt's alphabet.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotBcrypt,
    ::testing::Values(StoredCase{"plain_text", "hunter2"},
                      StoredCase{"empty", ""},
                      StoredCase{"md5_crypt", "$1$saltsalt$qjXMvbEw8oaL.CzflDugX/"},
                      StoredCase{"sha512_crypt", "$6$salt$IxDD3jeSOb5eB1CX5LBsqZFVkJdido3OUILO5Ifz5iwMuTS4XMS130MTSuDDl3aCI6WouIL9AjRbLCelDCy.g."},
                      StoredCase{"des", "abJnggxhB/yWI"},
                      StoredCase{"unknown_variant", "$2c$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"},
                      StoredCase{"cost_too_low", "$2b$03$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"},
                      StoredCase{"cost_too_high", "$2b$32$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"},
                      StoredCase{"short", "$2b$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOe"},
                      StoredCase{"bad_alphabet", "$2b$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOe!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::store
