/*
 * Looks up the embedded sounds: six by catalogue index through a range-checked table of accessor
 * functions, and the end sting by a direct call.
 */
#include "assets/sounds.hpp"

#include <array>
#include <stdexcept>
#include <string>

std::span<const std::uint8_t> EmbeddedSound0();
std::span<const std::uint8_t> EmbeddedSound1();
std::span<const std::uint8_t> EmbeddedSound2();
std::span<const std::uint8_t> EmbeddedSound3();
std::span<const std::uint8_t> EmbeddedSound4();
std::span<const std::uint8_t> EmbeddedSound5();
std::span<const std::uint8_t> EmbeddedSoundEndSting();

namespace assets {

std::span<const std::uint8_t> Sound(int index) {
    static const std::array<std::span<const std::uint8_t> (*)(), 6> kSounds = {
        EmbeddedSound0, EmbeddedSound1, EmbeddedSound2, EmbeddedSound3, EmbeddedSound4, EmbeddedSound5};
    // The negative test comes first, since the cast below would turn -1 into a huge position.
    if (index < 0 || index >= static_cast<int>(kSounds.size()))
        throw std::out_of_range("no embedded sound " + std::to_string(index));
    return kSounds[static_cast<std::size_t>(index)]();
}

std::span<const std::uint8_t> EndSting() { return EmbeddedSoundEndSting(); }

}  // namespace assets
