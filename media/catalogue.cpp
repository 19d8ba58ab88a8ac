// The game's 21 images as the form stores them: name, picture, pattern size and key colour.
#include <array>

#include "media/image_list.hpp"

// The embedded files, referenced by name: assets::Image() reaches them only through weak
// references, which do not pull them out of a static library on their own.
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

namespace {

// TColor values, 0x00BBGGRR
constexpr std::uint32_t clBlack = 0x000000;
constexpr std::uint32_t clWhite = 0xFFFFFF;
constexpr std::uint32_t clRed = 0x0000FF;
constexpr std::uint32_t clBlue = 0xFF0000;

constexpr PictureFormat kJpeg = PictureFormat::Jpeg;
constexpr PictureFormat kDib = PictureFormat::Dib;

std::array<PictureEntry, 21> MakeCatalogue() {
    //        name                          format picture size, bits  pattern  transparent key
    std::array<PictureEntry, 21> rows{{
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
    const std::array<std::span<const std::uint8_t> (*)(), 21> files = {
        EmbeddedImage0,  EmbeddedImage1,  EmbeddedImage2,  EmbeddedImage3,  EmbeddedImage4,  EmbeddedImage5,
        EmbeddedImage6,  EmbeddedImage7,  EmbeddedImage8,  EmbeddedImage9,  EmbeddedImage10, EmbeddedImage11,
        EmbeddedImage12, EmbeddedImage13, EmbeddedImage14, EmbeddedImage15, EmbeddedImage16, EmbeddedImage17,
        EmbeddedImage18, EmbeddedImage19, EmbeddedImage20};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Data = files[i]();
    return rows;
}

}  // namespace

std::span<const PictureEntry> GameCatalogue() {
    static const std::array<PictureEntry, 21> rows = MakeCatalogue();
    return rows;
}
