/*
 * Turns a UTC date into that day's seed by salting and mixing its day count, and reads dates from
 * text strictly.
 */
#include "rules/daily_seed.hpp"

namespace {

constexpr std::uint32_t kMsPerDay = 86'400'000;
constexpr std::uint32_t kDaySalt = 0x54414c56;  // "TALV": day 0 must not be seed 0

// A 32-bit finaliser (MurmurHash3's): neighbouring days get seeds far apart.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

// Empty text passes as 0 and length is not limited here: ParseDay hands over slices of 4 or 2
// characters, which cannot overflow.
bool Digits(std::string_view text, int& value) {
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::uint32_t DailySeed(std::chrono::year_month_day date) {
    const auto days = std::chrono::sys_days(date).time_since_epoch().count();
    // Mix turns 0 into 0, hence the salt before it. The remainder can give two days the same seed.
    return Mix(static_cast<std::uint32_t>(days) ^ kDaySalt) % kMsPerDay;
}

std::optional<std::chrono::year_month_day> ParseDay(std::string_view text) {
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text.substr(0, 4), y) ||
        !Digits(text.substr(5, 2), m) || !Digits(text.substr(8, 2), d))
        return std::nullopt;
    const std::chrono::year_month_day date{
        std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)), std::chrono::day(static_cast<unsigned>(d))};
    // Digits alone would let 2023-02-30 through; ok() refuses it.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::chrono::year_month_day UtcToday() {
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}
