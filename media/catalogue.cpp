// The game's 21 images as the form stores them: name, picture, pattern size and key colour.
#include <array>

#include "assets/pictures.hpp"
#include "media/image_list.hpp"

namespace {

// TColor values, 0x00BBGGRR
constexpr std::uint32_t clBlack = 0x000000;
constexpr std::uint32_t clWhite = 0xFFFFFF;
// Red sits in the low byte, so this is red and 0xFF0000 is blue, the reverse of the usual RGB
// notation.
constexpr std::uint32_t clRed = 0x0000FF;
constexpr std::uint32_t clBlue = 0xFF0000;

constexpr PictureFormat kJpeg = PictureFormat::Jpeg;
constexpr PictureFormat kDib = PictureFormat::Dib;

// Builds the table in image number order: a row's position selects its picture data and is what
// the GameImage values index, so a row inserted or moved shifts the others against both. Where a
// pattern size is given, the picture divides evenly by it: 448 wide at 56 makes 8 patterns, 1536
// at 128 makes 12.
std::array<PictureEntry, kImageCount> MakeCatalogue() {
    //        name                          format picture size, bits  pattern  transparent key
    std::array<PictureEntry, kImageCount> rows{{
        {"NEBO", kJpeg, {}, 800, 600, 24, 0, 0, false, 3676444},
        {"PLAYER1LEFT", kDib, {}, 448, 42, 24, 56, 42, true, clWhite},
        {"PULI PLAYER1", kDib, {}, 16, 16, 24, 0, 0, true, clBlack},
        {"Игрок1RIght", kDib, {}, 448, 42, 24, 56, 42, true, clWhite},
        {"Огонь1", kDib, {}, 363, 12, 24, 33, 12, true, clBlack},
        {"Враг1", kDib, {}, 80, 60, 24, 0, 0, true, clWhite},
        {"Враг2", kDib, {}, 87, 60, 24, 0, 0, true, clWhite},
        {"Враг3", kDib, {}, 80, 60, 24, 0, 0, true, clWhite},
        {"Взрыв1", kDib, {}, 1536, 128, 8, 128, 128, true, clBlack},
        {"Player2", kDib, {}, 54, 53, 24, 0, 0, true, clWhite},
        {"PowerUp1:URON+10", kDib, {}, 25, 25, 24, 0, 0, true, clRed},
        {"Огонь врагов1", kDib, {}, 16, 16, 24, 0, 0, true, clBlack},
        {"POWER2 ROKET1", kDib, {}, 25, 25, 24, 0, 0, true, clBlack},
        {"POWER3 PLAZMA1", kDib, {}, 25, 25, 24, 0, 0, true, clWhite},
        {"Оружие1 Рокет1", kDib, {}, 11, 39, 24, 0, 0, true, clWhite},
        {"Оружие2 Лучемет1", kDib, {}, 11, 10, 24, 0, 0, true, clWhite},
        {"POWER4 LUCH1", kDib, {}, 25, 25, 24, 0, 0, true, clWhite},
        {"POWER5 LIVE1", kDib, {}, 25, 25, 24, 0, 0, true, clBlue},
        {"Попадание2", kDib, {}, 768, 64, 8, 64, 64, true, clBlack},
        {"POWER6 скорострельность1", kDib, {}, 25, 25, 24, 0, 0, true, clBlack},
        {"Оружие3 электро1", kDib, {}, 12, 52, 24, 0, 0, true, 8960},
    }};
    // Fills the data left empty in the rows above, asset i going to row i.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Data = assets::Image(static_cast<int>(i));
    // Set by image number, since these three are the exceptions; the other rows keep the entry's
    // default.
    for (const GameImage light : {kImageFlame, kImageExplosion, kImageSpark})
        rows[static_cast<std::size_t>(light)].AddsLight = true;
    return rows;
}

}  // namespace

// The table is built once, on the first call, and lives until the program exits, so the returned
// span stays valid for callers that keep it.
std::span<const PictureEntry> GameCatalogue() {
    static const std::array<PictureEntry, kImageCount> rows = MakeCatalogue();
    return rows;
}
