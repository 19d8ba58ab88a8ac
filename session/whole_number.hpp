// Whole numbers as the game reads them everywhere: the whole word, no sign unless T has one, no
// spaces, within T.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

// std::errc() when word is such a number (in value), result_out_of_range when it starts with one
// too large for T, invalid_argument for anything else.
template <class T>
std::errc ReadWhole(std::string_view word, T& value, int base = 10) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error == std::errc::result_out_of_range) return error;
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::errc::invalid_argument;
    return std::errc();
}

template <class T>
bool ParseWhole(std::string_view word, T& value, int base = 10) {
    return ReadWhole(word, value, base) == std::errc();
}
