// Small RIFF WAVE files made in memory for the sound tests.
#pragma once

#include <cstdint>
#include <vector>

// A plain 44-byte-header PCM WAVE holding the given interleaved 16-bit samples.
std::vector<std::uint8_t> MakeWave(int channels, int rateHz, const std::vector<std::int16_t>& samples);
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);
std::uint32_t Get32(const std::uint8_t* bytes);
std::uint16_t Get16(const std::uint8_t* bytes);
