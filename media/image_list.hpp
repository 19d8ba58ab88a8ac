// DXImageList1: the game's 21 pictures, cut into patterns and prepared into RGB565 surfaces with
// their colour keys whenever the display is set up or restored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codec_picture.hpp"
#include "platform/display.hpp"
#include "sprites/sprite_image.hpp"

class EPictureCollectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PictureFormat { Jpeg, Dib };

// One catalogue row: how a stored picture is to be cut and keyed.
struct PictureEntry {
    const char* Name;  // UTF-8; the game never looks an image up by name
    PictureFormat Format;
    std::span<const std::uint8_t> Data;                  // the stored picture
    std::int32_t PictureWidth, PictureHeight, BitCount;  // what the stored picture must be
    std::int32_t PatternWidth, PatternHeight;            // 0: the picture's size
    bool Transparent;
    std::uint32_t TransparentColor;              // 0x00BBGGRR
    std::int32_t SkipWidth = 0, SkipHeight = 0;  // gap after each pattern and each pattern row
    // Drawn by adding its light to what lies under it (key pixels still show nothing): the effects,
    // so a spark, a flame or a cloud over a fireball or a hull never darkens it. Hits read the
    // pattern's own pixels, not the screen, so this changes no hit.
    bool AddsLight = false;
};

// The key value of a TColor (0x00BBGGRR) on a 16-bit surface: the same conversion as the pixels.
std::uint16_t KeyValue(std::uint32_t transparentColor);

// Decodes a row's picture and checks it is what the row says (size; 24 bits, or 8 bits with a
// 256-colour table). Throws PictureError / EPictureCollectionError naming `label` and the fault.
platform::DecodedPicture DecodeCataloguePicture(const PictureEntry& entry, const std::string& label);

class TPictureCollectionItem final : public SpriteImage {
public:
    // index only labels error messages ("image 8 (Взрыв1)")
    explicit TPictureCollectionItem(const PictureEntry& entry, std::int32_t index = -1);
    ~TPictureCollectionItem() override;

    std::int32_t Width() const override;
    std::int32_t Height() const override;
    std::int32_t Patterns() const override;
    TRect PatternRect(std::int32_t index) const override;
    const TDirectDrawSurface* PatternSurface(std::int32_t index) const override;
    void DrawPattern(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y, std::int32_t index) const override;

    const PictureEntry& Entry() const { return m_entry; }
    bool Initialized() const { return m_initialized; }
    void Initialize() { m_initialized = true; }
    void Restore();   // (re)prepare: decode, convert to RGB565, cut into patterns, set the key
    void Finalize();  // release patterns and surfaces; no longer initialised

    bool Transparent() const { return m_entry.Transparent; }
    void SetTransparent(bool value) { m_entry.Transparent = value; }
    std::uint32_t TransparentColor() const { return m_entry.TransparentColor; }
    void SetTransparentColor(std::uint32_t color);  // re-keys the surfaces of a prepared item
    std::string Label() const;

private:
    bool HasPicture() const { return !m_entry.Data.empty(); }
    PictureEntry m_entry;
    std::int32_t m_index;
    bool m_initialized = false;
    struct Pattern {
        TRect Rect;
        const TDirectDrawSurface* Surface;
    };
    std::vector<std::unique_ptr<TDirectDrawSurface>> m_surfaces;
    std::vector<Pattern> m_patterns;
};

class TPictureCollection {
public:
    explicit TPictureCollection(std::span<const PictureEntry> entries);
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    TPictureCollectionItem& operator[](std::int32_t index);  // EListError out of range
    const TPictureCollectionItem& operator[](std::int32_t index) const;

    // Binds to a display that is set up and marks every item initialised (nothing is decoded);
    // EPictureCollectionError "TPictureCollection cannot be initialized" otherwise.
    void Initialize(TDXDraw& display);
    void Restore();   // prepares every item
    void Finalize();  // releases every item and unbinds
    TDXDraw* DXDraw() const { return m_dxDraw; }

private:
    std::vector<std::unique_ptr<TPictureCollectionItem>> m_items;
    TDXDraw* m_dxDraw = nullptr;  // not owned
};

class TDXImageList {
public:
    explicit TDXImageList(std::span<const PictureEntry> entries);
    ~TDXImageList();
    TDXImageList(const TDXImageList&) = delete;
    TDXImageList& operator=(const TDXImageList&) = delete;

    TDXDraw* DXDraw() const { return m_dxDraw; }
    void SetDXDraw(TDXDraw* display);
    TPictureCollection Items;

private:
    void DXDrawNotifyEvent(TDXDraw& sender, TDXDrawNotifyType type);
    TDXDraw* m_dxDraw = nullptr;  // not owned
};

// The game's own catalogue, one row per image, in this order.
std::span<const PictureEntry> GameCatalogue();
enum GameImage : int {
    kImageSky,             // NEBO
    kImageShipBankLeft,    // PLAYER1LEFT
    kImagePlasmaShot,      // PULI PLAYER1
    kImageShip,            // Игрок1RIght: also the ship banking right
    kImageFlame,           // Огонь1
    kImageEnemyCommon,     // Враг1
    kImageEnemyHeavy,      // Враг2
    kImageEnemyFast,       // Враг3
    kImageExplosion,       // Взрыв1
    kImagePlayer2,         // Player2: stored, never shown
    kImagePowerUpDamage,   // PowerUp1:URON+10
    kImageEnemyShot,       // Огонь врагов1
    kImagePowerUpRocket,   // POWER2 ROKET1
    kImagePowerUpPlasma,   // POWER3 PLAZMA1
    kImageRocketShot,      // Оружие1 Рокет1
    kImageBeamShot,        // Оружие2 Лучемет1
    kImagePowerUpBeam,     // POWER4 LUCH1
    kImagePowerUpHeal,     // POWER5 LIVE1
    kImageSpark,           // Попадание2
    kImagePowerUpElectro,  // POWER6 скорострельность1
    kImageElectroShot,     // Оружие3 электро1
    kImageCount
};
