// The Windows virtual-key codes the game names: the stored bindings, recordings and the settings
// file all speak them, and platform/sdl_keymap.cpp turns SDL's keys into them. Letters and digits
// are their own capitals ('A', '7').
#pragma once

#include <cstdint>

namespace vk {
constexpr std::uint8_t kBackspace = 0x08, kTab = 0x09, kReturn = 0x0D, kPause = 0x13, kCapsLock = 0x14;
constexpr std::uint8_t kEscape = 0x1B, kSpace = 0x20;
constexpr std::uint8_t kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr std::uint8_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr std::uint8_t kPrintScreen = 0x2C, kInsert = 0x2D, kDelete = 0x2E;
constexpr std::uint8_t kLeftWindows = 0x5B, kRightWindows = 0x5C, kApplication = 0x5D;
constexpr std::uint8_t kNumpad0 = 0x60, kNumpad4 = 0x64, kNumpad5 = 0x65, kNumpad6 = 0x66;
constexpr std::uint8_t kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F;
constexpr std::uint8_t kF1 = 0x70, kF9 = 0x78, kF11 = 0x7A, kF13 = 0x7C;
constexpr std::uint8_t kNumLock = 0x90, kScrollLock = 0x91;
constexpr std::uint8_t kLeftShift = 0xA0, kRightShift = 0xA1, kLeftControl = 0xA2, kRightControl = 0xA3;
constexpr std::uint8_t kLeftAlt = 0xA4, kRightAlt = 0xA5;
// the US layout's punctuation keys, named by the place they have there
constexpr std::uint8_t kSemicolon = 0xBA, kEquals = 0xBB, kComma = 0xBC, kMinus = 0xBD, kPeriod = 0xBE;
constexpr std::uint8_t kSlash = 0xBF, kGrave = 0xC0, kLeftBracket = 0xDB, kBackslash = 0xDC;
constexpr std::uint8_t kRightBracket = 0xDD, kApostrophe = 0xDE;

// The hidden keys open the ship's secret modes and are bound to nothing else.
constexpr std::uint8_t kHiddenFirst = 'G', kHiddenSecond = 'O', kHiddenThird = 'D';  // "GOD"
constexpr std::uint8_t kHiddenFourth = 'M';                                          // mortal again
constexpr std::uint8_t kHiddenFunction = kF9;
}  // namespace vk
