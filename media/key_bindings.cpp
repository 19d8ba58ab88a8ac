// The stored key bindings and their reader.
#include "media/key_bindings.hpp"

#include <string>

namespace {

// One line per input state: three 32-bit little-endian slots. Only the first slot is used.
// clang-format off
constexpr std::uint8_t kStoredAssigns[kAssignsBytes] = {
    vk::kHiddenFirst, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  0 InputUp: G (hidden)
    vk::kHiddenSecond, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  1 InputDown: O (hidden)
    vk::kHiddenThird, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  2 InputLeft: D (hidden)
    vk::kHiddenFourth, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  3 InputRight: M (hidden)
    vk::kUp, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  4 InputButton1: Up arrow
    vk::kDown, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  5 InputButton2: Down arrow
    vk::kLeft, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  6 InputButton3: Left arrow
    vk::kRight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  7 InputButton4: Right arrow
    vk::kSpace, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  8 InputButton5: Space
    vk::kHiddenFunction, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //  9 InputButton6: F9 (hidden)
    vk::kNumpad4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10 InputButton7: keypad 4
    vk::kNumpad5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 11 InputButton8: keypad 5
    vk::kNumpad6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 12 InputButton9: keypad 6
    vk::kUp, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 13 InputButton10: Up arrow again
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 14 InputButton11
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 15
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 16
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 17
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 18
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 21
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 22
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 23
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 24
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 25
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 26
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 27
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 28
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 31
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 32
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 33
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 34
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 35 InputButton32
};
// clang-format on

}  // namespace

std::span<const std::uint8_t, kAssignsBytes> StoredKeyAssigns() {
    return std::span<const std::uint8_t, kAssignsBytes>(kStoredAssigns);
}

KeyAssigns ReadKeyAssigns(std::span<const std::uint8_t> block) {
    if (block.size() != kAssignsBytes)
        throw KeyAssignsError("key bindings: block of " + std::to_string(block.size()) + " bytes, expected " +
                              std::to_string(kAssignsBytes));
    KeyAssigns assigns{};
    std::size_t at = 0;
    for (auto& row : assigns) {
        for (auto& slot : row) {
            slot = static_cast<std::uint32_t>(block[at]) | static_cast<std::uint32_t>(block[at + 1]) << 8 |
                   static_cast<std::uint32_t>(block[at + 2]) << 16 | static_cast<std::uint32_t>(block[at + 3]) << 24;
            at += 4;
        }
    }
    return assigns;
}
