// The embedded pictures, by catalogue index, exactly as the files in assets/images hold them.
#pragma once

#include <cstdint>
#include <span>

namespace assets {
std::span<const std::uint8_t> Image(int index);  // 0..20: images/00.jpg, images/01.bmp ... images/20.bmp
}  // namespace assets
