// The game's embedded sounds (library media_sounds): linked by the programs that play them only.
#pragma once

#include <cstdint>
#include <span>

// The catalogue's waves, by GameWave index.
std::span<const std::span<const std::uint8_t>> GameWaves();
// The phrase the session plays over the music when the ship is gone for good: not a wave of the
// catalogue, so no tick starts or stops it.
std::span<const std::uint8_t> EndSting();
