/*
 * Makes the values the store creates for itself. fill_random loops over getrandom until every byte
 * is filled, and new_identifier turns 16 of those bytes into a version-4 UUID text.
 * format_timestamp writes a nanosecond UTC time point as RFC 3339 text, and now_timestamp only
 * feeds it the system clock.
 */
#include "store/identifiers.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv::store {

Status fill_random(unsigned char* out, std::size_t n) {
    std::size_t filled = 0;
    // getrandom may fill fewer bytes than asked, so this loops until n bytes are in; with n zero
    // it returns at once.
    while (filled < n) {
        const ssize_t got = getrandom(out + filled, n - filled, 0);
        if (got < 0) {
            // A signal interrupted the call before any bytes came, so it is retried.
            if (errno == EINTR) continue;
            // errno is copied before building the message, which may change it.
            const int code = errno;
            return fail(std::string("random source failed: ") + std::strerror(code) + " (os error " +
                        std::to_string(code) + ")");
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

Result<std::string> new_identifier() {
    std::array<unsigned char, 16> bytes{};
    if (auto filled = fill_random(bytes.data(), bytes.size()); !filled) return std::move(filled).take_error();
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    // Dashes go before bytes 4, 6, 8 and 10, giving 8-4-4-4-12 digits: 32 hex digits and 4 dashes
    // fill the 36 reserved.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(HEX[bytes[i] >> 4]);
        text.push_back(HEX[bytes[i] & 0x0F]);
    }
    return text;
}

std::string format_timestamp(std::chrono::sys_time<std::chrono::nanoseconds> time) {
    using namespace std::chrono;
    const auto day = floor<days>(time);
    const year_month_day date(day);
    // The time since midnight, split by hh_mm_ss; its sub-seconds decide the fraction below.
    const hh_mm_ss clock(floor<nanoseconds>(time - day));
    const long long nanos = clock.subseconds().count();

    char text[64];
    int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(date.year()),
                               static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                               static_cast<long long>(clock.hours().count()),
                               static_cast<long long>(clock.minutes().count()),
                               static_cast<long long>(clock.seconds().count()));
    // 120000000 ns gives ".120"; 120500000 is not whole milliseconds but is whole microseconds,
    // giving ".120500"; 0 gives no fraction.
    if (nanos % 1'000'000 == 0 && nanos != 0) {
        length += std::snprintf(text + length, sizeof text - length, ".%03lld", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0 && nanos != 0) {
        length += std::snprintf(text + length, sizeof text - length, ".%06lld", nanos / 1'000);
    } else if (nanos != 0) {
        length += std::snprintf(text + length, sizeof text - length, ".%09lld", nanos);
    }
    return std::string(text, static_cast<std::size_t>(length)) + "+00:00";
}

std::string now_timestamp() {
    return format_timestamp(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

}  // namespace qv::store
