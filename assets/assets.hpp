// The embedded pictures and sounds, by catalogue index, exactly as the files in assets/ hold them.
#pragma once

#include <cstdint>
#include <span>

namespace assets {
std::span<const std::uint8_t> Image(int index);  // 0..20: images/00.jpg, images/01.bmp ... images/20.bmp
std::span<const std::uint8_t> Sound(int index);  // 0..5: sounds/0.wav ... sounds/5.wav
std::span<const std::uint8_t> EndSting();        // sounds/end-sting.wav: none of the catalogue's waves

// A message catalogue compiled by msgfmt from po/<Code>.po at build time.
struct MessageCatalogue {
    const char* Code;
    std::span<const std::uint8_t> Bytes;
};
std::span<const MessageCatalogue> Catalogues();  // one per po/*.po, in the order of their codes
}  // namespace assets
