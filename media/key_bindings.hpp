// The keyboard's bindings (Assigns): for each of the 36 input states three slots of Windows
// virtual-key codes, 0 for an empty slot. They are kept as the stored 432-byte block and read from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/virtual_keys.hpp"

constexpr std::size_t kAssignSlots = 3;
constexpr std::size_t kAssignRows = 36;
constexpr std::size_t kAssignsBytes = kAssignRows * kAssignSlots * 4;  // little-endian 32-bit codes

using KeyAssigns = std::array<std::array<std::uint32_t, kAssignSlots>, kAssignRows>;

struct KeyAssignsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bindings as stored with the game's window.
std::span<const std::uint8_t, kAssignsBytes> StoredKeyAssigns();

// Reads a stored block: rows in state order, each row's slots in order. Throws KeyAssignsError
// naming the size when the block is not exactly 432 bytes.
KeyAssigns ReadKeyAssigns(std::span<const std::uint8_t> block);
