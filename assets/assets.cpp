/*
 * Looks up embedded pictures and sounds by catalogue index. Each asset has its own accessor
 * function, declared weak here, and Image and Sound keep tables of pointers to them in index
 * order. A lookup checks the range, then that the function was linked, and only then calls it. The
 * two failures stay distinct: std::out_of_range for a bad index, std::runtime_error for an absent
 * asset.
 */
#include "assets/assets.hpp"

#include <array>
#include <stdexcept>
#include <string>

// Weak, so a checkout whose art is not generated yet still links; a missing file then fails loudly
// at start-up instead of at link time.
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage0();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage1();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage2();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage3();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage4();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage5();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage6();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage7();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage8();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage9();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage10();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage11();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage12();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage13();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage14();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage15();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage16();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage17();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage18();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage19();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedImage20();
// The sounds are weak for the same reason: a weak function that nothing defines has a null
// address, which Sound can test.
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedSound0();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedSound1();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedSound2();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedSound3();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedSound4();
__attribute__((weak)) std::span<const std::uint8_t> EmbeddedSound5();

namespace assets {

std::span<const std::uint8_t> Image(int index) {
    // The position in this table is the catalogue index, so the order matters. With fewer than 21
    // entries it would still compile, and the null slots at the end would be reported as images
    // not embedded.
    static const std::array<std::span<const std::uint8_t> (*)(), 21> kImages = {
        EmbeddedImage0, EmbeddedImage1, EmbeddedImage2, EmbeddedImage3, EmbeddedImage4, EmbeddedImage5, EmbeddedImage6, EmbeddedImage7, EmbeddedImage8, EmbeddedImage9, EmbeddedImage10, EmbeddedImage11, EmbeddedImage12, EmbeddedImage13, EmbeddedImage14, EmbeddedImage15, EmbeddedImage16, EmbeddedImage17, EmbeddedImage18, EmbeddedImage19, EmbeddedImage20};
    // Casting the size keeps the comparison signed. Index 20 passes; -1 and 21 throw.
    if (index < 0 || index >= static_cast<int>(kImages.size()))
        throw std::out_of_range("no embedded image " + std::to_string(index));
    if (!kImages[static_cast<std::size_t>(index)])  // its file was missing when the build was configured
        throw std::runtime_error("image " + std::to_string(index) + " was not embedded");
    // Reached only with a non-null pointer; calling a null one would be undefined behaviour.
    return kImages[static_cast<std::size_t>(index)]();
}

std::span<const std::uint8_t> Sound(int index) {
    static const std::array<std::span<const std::uint8_t> (*)(), 6> kSounds = {
        EmbeddedSound0, EmbeddedSound1, EmbeddedSound2, EmbeddedSound3, EmbeddedSound4, EmbeddedSound5};
    if (index < 0 || index >= static_cast<int>(kSounds.size()))
        throw std::out_of_range("no embedded sound " + std::to_string(index));
    // Must come after the range test, which makes the index valid for the table, and before the
    // call, which needs a linked function.
    if (!kSounds[static_cast<std::size_t>(index)])
        throw std::runtime_error("sound " + std::to_string(index) + " was not embedded");
    return kSounds[static_cast<std::size_t>(index)]();
}

}  // namespace assets
