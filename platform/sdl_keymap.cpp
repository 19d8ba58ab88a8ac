// SDL scancodes to Windows virtual-key codes: letters as their capitals, digits, function keys,
// arrows, the editing block, the keypad (told from the arrows) and the usual punctuation.
#include "platform/sdl_keymap.hpp"

#include "platform/virtual_keys.hpp"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <utility>

namespace platform {
namespace {

// Keys whose scancodes and codes do not run in step, one pair each. Two places may share a code:
// Return and keypad Enter both give vk::kReturn, so the way back in VirtualKeyName, which scans
// scancodes upward, names the main Return key.
constexpr std::pair<int, std::uint8_t> kNamedKeys[] = {
    {SDL_SCANCODE_RETURN, vk::kReturn},
    {SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDL_SCANCODE_BACKSPACE, vk::kBackspace},
    {SDL_SCANCODE_TAB, vk::kTab},
    {SDL_SCANCODE_SPACE, vk::kSpace},
    {SDL_SCANCODE_MINUS, vk::kMinus},
    {SDL_SCANCODE_EQUALS, vk::kEquals},
    {SDL_SCANCODE_LEFTBRACKET, vk::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, vk::kRightBracket},
    {SDL_SCANCODE_BACKSLASH, vk::kBackslash},
    {SDL_SCANCODE_SEMICOLON, vk::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, vk::kApostrophe},
    {SDL_SCANCODE_GRAVE, vk::kGrave},
    {SDL_SCANCODE_COMMA, vk::kComma},
    {SDL_SCANCODE_PERIOD, vk::kPeriod},
    {SDL_SCANCODE_SLASH, vk::kSlash},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapsLock},
    {SDL_SCANCODE_PRINTSCREEN, vk::kPrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, vk::kScrollLock},
    {SDL_SCANCODE_PAUSE, vk::kPause},
    {SDL_SCANCODE_INSERT, vk::kInsert},
    {SDL_SCANCODE_HOME, vk::kHome},
    {SDL_SCANCODE_PAGEUP, vk::kPageUp},
    {SDL_SCANCODE_DELETE, vk::kDelete},
    {SDL_SCANCODE_END, vk::kEnd},
    {SDL_SCANCODE_PAGEDOWN, vk::kPageDown},
    {SDL_SCANCODE_RIGHT, vk::kRight},
    {SDL_SCANCODE_LEFT, vk::kLeft},
    {SDL_SCANCODE_DOWN, vk::kDown},
    {SDL_SCANCODE_UP, vk::kUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::kNumLock},
    {SDL_SCANCODE_KP_DIVIDE, vk::kDivide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply},
    {SDL_SCANCODE_KP_MINUS, vk::kSubtract},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal},
    {SDL_SCANCODE_KP_0, vk::kNumpad0},
    {SDL_SCANCODE_APPLICATION, vk::kApplication},
    {SDL_SCANCODE_LCTRL, vk::kLeftControl},
    {SDL_SCANCODE_LSHIFT, vk::kLeftShift},
    {SDL_SCANCODE_LALT, vk::kLeftAlt},
    {SDL_SCANCODE_LGUI, vk::kLeftWindows},
    {SDL_SCANCODE_RCTRL, vk::kRightControl},
    {SDL_SCANCODE_RSHIFT, vk::kRightShift},
    {SDL_SCANCODE_RALT, vk::kRightAlt},
    {SDL_SCANCODE_RGUI, vk::kRightWindows},
};

// Evaluated at compile time, so a scancode outside the array stops the build instead of writing
// past its end. Entries nobody fills keep the 0 they start with, which callers read as a key
// without a code.
constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> MakeTable() {
    std::array<std::uint8_t, SDL_NUM_SCANCODES> table{};
    // a run of `count` scancodes in a row, named by a run of codes in a row
    const auto run = [&table](int firstScancode, int firstCode, int count) {
        for (int i = 0; i < count; ++i)
            table[static_cast<std::size_t>(firstScancode + i)] = static_cast<std::uint8_t>(firstCode + i);
    };
    // Both sides count upward together: SDL's P lies 15 after its A, and 'A' + 15 is 'P'.
    run(SDL_SCANCODE_A, 'A', 26);
    // SDL places 0 after 9 while the character codes place it before 1, so the run covers 1 to 9
    // and 0 is set by itself. The keypad has the same order; its 0 comes from kNamedKeys.
    run(SDL_SCANCODE_1, '1', 9);
    table[SDL_SCANCODE_0] = '0';
    run(SDL_SCANCODE_F1, vk::kF1, 12);
    run(SDL_SCANCODE_F13, vk::kF13, 12);
    run(SDL_SCANCODE_KP_1, vk::kNumpad0 + 1, 9);
    for (const auto& [scancode, code] : kNamedKeys) table[static_cast<std::size_t>(scancode)] = code;
    return table;
}

constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> kTable = MakeTable();

}  // namespace

std::uint8_t VirtualKeyOfScancode(int scancode) {
    // Callers may pass any int; one outside the table counts as a key without a code.
    if (scancode < 0 || scancode >= static_cast<int>(kTable.size())) return 0;
    return kTable[static_cast<std::size_t>(scancode)];
}

std::uint8_t VirtualKeyOfKey(int scancode, std::int32_t keycode) {
    // What the key types wins over its place. On AZERTY the key at the US Q place types 'a', so it
    // gives 'a' - 'a' + 'A', which is 'A'.
    if (keycode >= 'a' && keycode <= 'z') return static_cast<std::uint8_t>(keycode - 'a' + 'A');
    // Only the letter places are checked for punctuation. AZERTY's 6 key types '-' but sits in the
    // digit row, so it stays '6'.
    const bool letterKey = scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
    if (letterKey) {
        // AZERTY's M place types ',': Windows names it by what it types, as it does the letters
        constexpr std::pair<char, int> kPunctuation[] = {
            {',', SDL_SCANCODE_COMMA},
            {'.', SDL_SCANCODE_PERIOD},
            {';', SDL_SCANCODE_SEMICOLON},
            {'/', SDL_SCANCODE_SLASH},
            {'\'', SDL_SCANCODE_APOSTROPHE},
            {'[', SDL_SCANCODE_LEFTBRACKET},
            {']', SDL_SCANCODE_RIGHTBRACKET},
            {'-', SDL_SCANCODE_MINUS},
            {'=', SDL_SCANCODE_EQUALS},
        };
        // The typed sign is turned into its US place and looked up there, so punctuation codes are
        // kept in kNamedKeys alone.
        for (const auto& [typed, place] : kPunctuation)
            if (keycode == typed) return VirtualKeyOfScancode(place);
    }
    // A Cyrillic letter's keycode matches neither test above, so its key still gives the Latin
    // letter of its US place.
    return VirtualKeyOfScancode(scancode);
}

}  // namespace platform
