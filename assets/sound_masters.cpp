/*
 * Looks up the sound masters: the six numbered ones through a table of accessor functions, with a
 * range check, and the end sting through a function of its own.
 */
#include "assets/sound_masters.hpp"

#include <array>
#include <stdexcept>
#include <string>

std::span<const std::uint8_t> EmbeddedMaster0();
std::span<const std::uint8_t> EmbeddedMaster1();
std::span<const std::uint8_t> EmbeddedMaster2();
std::span<const std::uint8_t> EmbeddedMaster3();
std::span<const std::uint8_t> EmbeddedMaster4();
std::span<const std::uint8_t> EmbeddedMaster5();
std::span<const std::uint8_t> EmbeddedMasterEndSting();

namespace assets {

std::span<const std::uint8_t> SoundMaster(int index) {
    // Keep the entries in index order: index 5 calls EmbeddedMaster5, while 6 throws.
    static const std::array<std::span<const std::uint8_t> (*)(), 6> kSounds = {
        EmbeddedMaster0, EmbeddedMaster1, EmbeddedMaster2, EmbeddedMaster3, EmbeddedMaster4, EmbeddedMaster5};
    if (index < 0 || index >= static_cast<int>(kSounds.size()))
        throw std::out_of_range("no embedded sound master " + std::to_string(index));
    return kSounds[static_cast<std::size_t>(index)]();
}

// Not in the table, so no index reaches it.
std::span<const std::uint8_t> EndStingMaster() { return EmbeddedMasterEndSting(); }

}  // namespace assets
