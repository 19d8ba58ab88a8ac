// The game's six sounds as the wave list loads them: the embedded files, by catalogue index.
#include "media/sounds.hpp"

#include <array>

#include "assets/sounds.hpp"
#include "media/wave_list.hpp"

std::span<const std::span<const std::uint8_t>> GameWaves() {
    static const std::array<std::span<const std::uint8_t>, kWaveCount> kWaves = {
        assets::Sound(0), assets::Sound(1), assets::Sound(2), assets::Sound(3), assets::Sound(4), assets::Sound(5)};
    return kWaves;
}

std::span<const std::uint8_t> EndSting() { return assets::EndSting(); }
