// The embedded sounds, by catalogue index: Ogg Vorbis, as tools/encode-sounds makes them from the
// synthesiser's masters.
#pragma once

#include <cstdint>
#include <span>

namespace assets {
std::span<const std::uint8_t> Sound(int index);  // 0..5: sounds/0.ogg ... sounds/5.ogg
std::span<const std::uint8_t> EndSting();        // sounds/end-sting.ogg: none of the catalogue's waves
}  // namespace assets
