// The synthesiser's masters of the embedded sounds, 16-bit PCM RIFF WAVE: for the tests that hold
// the sounds to them. No program links them.
#pragma once

#include <cstdint>
#include <span>

namespace assets {
std::span<const std::uint8_t> SoundMaster(int index);  // 0..5: sounds/0.wav ... sounds/5.wav
std::span<const std::uint8_t> EndStingMaster();        // sounds/end-sting.wav
}  // namespace assets
