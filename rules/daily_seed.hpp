// The day's game: one seed for every player on a UTC date, the same in every build, so a day's
// runs can be compared without a server handing the seed out.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

// A seed the game could have drawn itself (milliseconds since midnight, below 86,400,000), spread
// over that range by the date's day count since 1970-01-01.
std::uint32_t DailySeed(std::chrono::year_month_day date);
// The date of "YYYY-MM-DD", or nothing for any other text or a day the calendar lacks.
std::optional<std::chrono::year_month_day> ParseDay(std::string_view text);
// Today, in UTC.
std::chrono::year_month_day UtcToday();
