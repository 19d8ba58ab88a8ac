// The keyboard's bindings (Assigns): for each of the 36 input states three slots of Windows
// virtual-key codes, 0 for an empty slot. They are kept as the stored 432-byte block and read from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

constexpr std::size_t kAssignSlots = 3;
constexpr std::size_t kAssignRows = 36;
constexpr std::size_t kAssignsBytes = kAssignRows * kAssignSlots * 4;  // little-endian 32-bit codes

using KeyAssigns = std::array<std::array<std::uint32_t, kAssignSlots>, kAssignRows>;

// Windows virtual-key codes of the bound keys. The four letters and the function key are hidden:
// they open the ship's secret modes and are bound to nothing else.
namespace vk {
constexpr std::uint32_t kSpace = 0x20;
constexpr std::uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr std::uint32_t kNumpad4 = 0x64, kNumpad5 = 0x65, kNumpad6 = 0x66;
constexpr std::uint32_t kHiddenFirst = 'G', kHiddenSecond = 'O', kHiddenThird = 'D';  // "GOD"
constexpr std::uint32_t kHiddenFourth = 'M';                                          // mortal again
constexpr std::uint32_t kHiddenFunction = 0x78;                                       // F9
}  // namespace vk

struct KeyAssignsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bindings as stored with the game's window.
std::span<const std::uint8_t, kAssignsBytes> StoredKeyAssigns();

// Reads a stored block: rows in state order, each row's slots in order. Throws KeyAssignsError
// naming the size when the block is not exactly 432 bytes.
KeyAssigns ReadKeyAssigns(std::span<const std::uint8_t> block);
