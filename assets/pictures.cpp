/*
 * Looks up an embedded picture by catalogue index through a table of accessor functions, throwing
 * std::out_of_range for an index outside 0..20.
 */
#include "assets/pictures.hpp"

#include <array>
#include <stdexcept>
#include <string>

// These are ordinary declarations, not weak ones: a picture whose function is not defined stops
// the link, so Image calls its table entry without a null test.
std::span<const std::uint8_t> EmbeddedImage0();
std::span<const std::uint8_t> EmbeddedImage1();
std::span<const std::uint8_t> EmbeddedImage2();
std::span<const std::uint8_t> EmbeddedImage3();
std::span<const std::uint8_t> EmbeddedImage4();
std::span<const std::uint8_t> EmbeddedImage5();
std::span<const std::uint8_t> EmbeddedImage6();
std::span<const std::uint8_t> EmbeddedImage7();
std::span<const std::uint8_t> EmbeddedImage8();
std::span<const std::uint8_t> EmbeddedImage9();
std::span<const std::uint8_t> EmbeddedImage10();
std::span<const std::uint8_t> EmbeddedImage11();
std::span<const std::uint8_t> EmbeddedImage12();
std::span<const std::uint8_t> EmbeddedImage13();
std::span<const std::uint8_t> EmbeddedImage14();
std::span<const std::uint8_t> EmbeddedImage15();
std::span<const std::uint8_t> EmbeddedImage16();
std::span<const std::uint8_t> EmbeddedImage17();
std::span<const std::uint8_t> EmbeddedImage18();
std::span<const std::uint8_t> EmbeddedImage19();
std::span<const std::uint8_t> EmbeddedImage20();

namespace assets {

std::span<const std::uint8_t> Image(int index) {
    // An entry's position is its catalogue index. A new picture needs a declaration above, an
    // entry here and a larger array size; a size raised without an entry compiles and leaves a
    // null pointer to be called.
    static const std::array<std::span<const std::uint8_t> (*)(), 21> kImages = {
        EmbeddedImage0,  EmbeddedImage1,  EmbeddedImage2,  EmbeddedImage3,  EmbeddedImage4,  EmbeddedImage5,
        EmbeddedImage6,  EmbeddedImage7,  EmbeddedImage8,  EmbeddedImage9,  EmbeddedImage10, EmbeddedImage11,
        EmbeddedImage12, EmbeddedImage13, EmbeddedImage14, EmbeddedImage15, EmbeddedImage16, EmbeddedImage17,
        EmbeddedImage18, EmbeddedImage19, EmbeddedImage20};
    if (index < 0 || index >= static_cast<int>(kImages.size()))
        throw std::out_of_range("no embedded image " + std::to_string(index));
    return kImages[static_cast<std::size_t>(index)]();
}

}  // namespace assets
