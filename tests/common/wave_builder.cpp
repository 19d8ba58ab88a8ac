// Small RIFF WAVE files made in memory for the sound tests.
#include "tests/common/wave_builder.hpp"

#include <cstring>

// Stores and reads little-endian integers byte by byte, whatever the host's byte order, and builds
// a WAVE image from those stores. The writers overwrite in place and never grow the vector, so the
// caller must size it first.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint32_t Get32(const std::uint8_t* b) {
    // Each byte is widened before its shift; a top byte of 128 or more would otherwise overflow a
    // signed int.
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }

std::vector<std::uint8_t> MakeWave(int channels, int rateHz, const std::vector<std::int16_t>& samples) {
    // Samples of all channels are counted together: 3 samples give 6 data bytes, a 50-byte file
    // and a RIFF size of 42, which leaves out the first 8 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> w(44 + dataBytes);
    std::memcpy(&w[0], "RIFF", 4);
    Put32(w, 4, 36 + dataBytes);
    std::memcpy(&w[8], "WAVE", 4);
    std::memcpy(&w[12], "fmt ", 4);
    Put32(w, 16, 16);
    Put16(w, 20, 1);
    Put16(w, 22, static_cast<std::uint16_t>(channels));
    Put32(w, 24, static_cast<std::uint32_t>(rateHz));
    Put32(w, 28, static_cast<std::uint32_t>(rateHz * channels * 2));
    Put16(w, 32, static_cast<std::uint16_t>(channels * 2));
    Put16(w, 34, 16);
    std::memcpy(&w[36], "data", 4);
    Put32(w, 40, dataBytes);
    for (std::size_t i = 0; i < samples.size(); ++i) Put16(w, 44 + 2 * i, static_cast<std::uint16_t>(samples[i]));
    return w;
}
