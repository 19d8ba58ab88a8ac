// The image catalogue: pictures are decoded and checked when the display is restored, converted
// once to RGB565 and cut into patterns, so drawing a pattern is a plain (keyed) copy.
#include "media/image_list.hpp"

#include "platform/list_error.hpp"

namespace {

constexpr int kPaletteEntries = 256;

// Counts the patterns along one axis. With a picture of 100, a pattern of 30 and a gap of 5, the
// step is 35. 100 / 35 gives 2, and the remainder of 30 is exactly one pattern that lacks its
// trailing gap, so the result is 3.
std::int32_t StepCount(std::int32_t pictureSize, std::int32_t patternSize, std::int32_t skip) {
    const std::int32_t step = patternSize + skip;
    if (step <= 0) return pictureSize > 0 ? 1 : 0;  // whole-picture patterns: no grid to divide by
    std::int32_t count = pictureSize / step;
    if (pictureSize % step == patternSize) ++count;
    return count;
}

}  // namespace

// The casts keep one byte each, so 0x000000FF yields red 255, green 0, blue 0.
std::uint16_t KeyValue(std::uint32_t transparentColor) {
    // 0x00BBGGRR, red in the low byte; the top byte (system colours) plays no part here
    return ToRgb565(static_cast<std::uint8_t>(transparentColor),
                    static_cast<std::uint8_t>(transparentColor >> 8),
                    static_cast<std::uint8_t>(transparentColor >> 16));
}

// Checks run before any surface is built, so a picture that disagrees with its row throws here and
// Restore never converts it.
platform::DecodedPicture DecodeCataloguePicture(const PictureEntry& entry, const std::string& label) {
    platform::DecodedPicture picture = entry.Format == PictureFormat::Jpeg ? platform::DecodeJpeg(entry.Data, label)
                                                                           : platform::DecodeBmp(entry.Data, label);
    if (picture.Width != entry.PictureWidth || picture.Height != entry.PictureHeight)
        throw EPictureCollectionError(label + ": picture is " + std::to_string(picture.Width) + " x " +
                                      std::to_string(picture.Height) + ", the catalogue says " +
                                      std::to_string(entry.PictureWidth) + " x " + std::to_string(entry.PictureHeight));
    if (picture.BitCount != entry.BitCount)
        throw EPictureCollectionError(label + ": picture has " + std::to_string(picture.BitCount) +
                                      " bits per pixel, the catalogue says " + std::to_string(entry.BitCount));
    // Restore looks palette entries up without a bounds test and relies on the full table demanded
    // here.
    if (picture.BitCount == 8 && picture.Palette.size() != kPaletteEntries)
        throw EPictureCollectionError(label + ": 8-bit picture has a colour table of " +
                                      std::to_string(picture.Palette.size()) + " entries, not " +
                                      std::to_string(kPaletteEntries));
    // Restore reads everything that is not 8-bit as three bytes per pixel, so another depth must
    // be stopped here even when the catalogue row agrees with it.
    if (picture.BitCount != 8 && picture.BitCount != 24)
        throw EPictureCollectionError(label + ": " + std::to_string(picture.BitCount) +
                                      " bits per pixel is neither 8 nor 24");
    return picture;
}

// The row is copied, so changing the transparency settings affects this item alone. Its Data is
// only a view: the stored bytes must outlive the item, because each Restore decodes them again.
TPictureCollectionItem::TPictureCollectionItem(const PictureEntry& entry, std::int32_t index)
    : m_entry(entry), m_index(index) {}

TPictureCollectionItem::~TPictureCollectionItem() = default;

std::string TPictureCollectionItem::Label() const {
    // A std::string must not be built from a null pointer, so a missing name becomes empty text.
    const std::string name = m_entry.Name != nullptr ? m_entry.Name : "";
    return m_index >= 0 ? "image " + std::to_string(m_index) + " (" + name + ")" : "image \"" + name + "\"";
}

std::int32_t TPictureCollectionItem::Width() const {
    return m_entry.PatternWidth > 0 ? m_entry.PatternWidth : m_entry.PictureWidth;
}

std::int32_t TPictureCollectionItem::Height() const {
    return m_entry.PatternHeight > 0 ? m_entry.PatternHeight : m_entry.PictureHeight;
}

std::int32_t TPictureCollectionItem::Patterns() const {
    // Once a surface exists the list that was really cut is the answer, even if it is empty.
    // Before that, the count is worked out from the catalogue row without decoding anything.
    if (!m_surfaces.empty()) return static_cast<std::int32_t>(m_patterns.size());
    if (!HasPicture()) return 0;
    return StepCount(m_entry.PictureWidth, m_entry.PatternWidth, m_entry.SkipWidth) *
           StepCount(m_entry.PictureHeight, m_entry.PatternHeight, m_entry.SkipHeight);
}

// The pattern list stays empty until Restore has run, so until then every index gives the empty
// rectangle, even if Patterns already reports a count.
TRect TPictureCollectionItem::PatternRect(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(m_patterns.size())) return TRect{};
    return m_patterns[static_cast<std::size_t>(index)].Rect;
}

// The pointer is borrowed from the item. Finalize, and the next Restore through it, destroys the
// surface behind it.
const TDirectDrawSurface* TPictureCollectionItem::PatternSurface(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(m_patterns.size())) return nullptr;
    return m_patterns[static_cast<std::size_t>(index)].Surface;
}

void TPictureCollectionItem::DrawPattern(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y,
                                         std::int32_t index) const {
    if (!m_initialized || index < 0 || index >= static_cast<std::int32_t>(m_patterns.size())) return;
    const Pattern& pattern = m_patterns[static_cast<std::size_t>(index)];
    // Adding light needs the row to be transparent as well; an opaque row with AddsLight set is
    // copied plainly.
    if (m_entry.AddsLight && m_entry.Transparent)
        dest.DrawAdding(x, y, *pattern.Surface, pattern.Rect);
    else
        dest.Draw(x, y, *pattern.Surface, pattern.Rect, m_entry.Transparent);
}

// Does nothing for an item that was not initialised first. The old surfaces are released before
// decoding, so if the decoder or a check throws, the item stays initialised but has no patterns,
// and DrawPattern draws nothing.
void TPictureCollectionItem::Restore() {
    if (!HasPicture() || !m_initialized) return;
    Finalize();
    m_initialized = true;  // Finalize forgets it; a restore keeps the item bound

    const platform::DecodedPicture picture = DecodeCataloguePicture(m_entry, Label());
    // One surface holds the whole picture: each pattern then lies wholly on it.
    auto surface = std::make_unique<TDirectDrawSurface>(picture.Width, picture.Height, 16);
    {
        std::uint8_t* bits = surface->Bits();
        const int pitch = surface->Pitch();
        for (int y = 0; y < picture.Height; ++y) {
            // Rows are located by the surface's pitch, which may be larger than two bytes times
            // the width, while the decoded pixels are indexed as if packed without padding.
            std::uint8_t* out = bits + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = 0; x < picture.Width; ++x) {
                const std::size_t at =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width) + static_cast<std::size_t>(x);
                std::uint16_t value;
                if (picture.BitCount == 8) {
                    const auto& c = picture.Palette[picture.Pixels[at]];  // 256 entries: any index is inside
                    value = ToRgb565(c[0], c[1], c[2]);
                } else {
                    value = ToRgb565(picture.Pixels[at * 3], picture.Pixels[at * 3 + 1], picture.Pixels[at * 3 + 2]);
                }
                // Each 16-bit value is stored low byte first.
                out[x * 2] = static_cast<std::uint8_t>(value);
                out[x * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
            }
        }
    }
    // The key goes through the same conversion as the pixels. Comparing an unconverted 24-bit
    // colour with 16-bit pixels would not match.
    surface->SetColorKey(KeyValue(m_entry.TransparentColor));
    surface->PrepareOpacityMask();

    const std::int32_t w = Width(), h = Height();
    if (w == picture.Width && h == picture.Height) {
        m_patterns.push_back({TRect{0, 0, w, h}, surface.get()});
    } else {
        const std::int32_t stepX = w + m_entry.SkipWidth, stepY = h + m_entry.SkipHeight;
        // Keeps a zero or negative step, which a negative gap could cause, away from the divisions
        // below.
        if (w > 0 && h > 0 && stepX > 0 && stepY > 0) {
            // whole steps only: the last pattern needs no gap after it
            const std::int32_t cols = (picture.Width + m_entry.SkipWidth) / stepX;
            // Adding one gap to the picture's size makes up for the one missing after the last
            // pattern: 100 wide with patterns of 30 and gaps of 5 gives 105 / 35 = 3 columns,
            // starting at 0, 35 and 70.
            const std::int32_t rows = (picture.Height + m_entry.SkipHeight) / stepY;
            // Patterns are numbered along each row, then downwards: with 3 columns, index 4 is row
            // 1, column 1.
            for (std::int32_t row = 0; row < rows; ++row)
                for (std::int32_t col = 0; col < cols; ++col)
                    m_patterns.push_back(
                        {TRect{col * stepX, row * stepY, col * stepX + w, row * stepY + h}, surface.get()});
        }
    }
    // Moving the unique_ptr leaves the surface at the same address, so the pointers already held
    // by the patterns stay valid.
    m_surfaces.push_back(std::move(surface));
}

void TPictureCollectionItem::Finalize() {
    // Patterns go first because they point into the surfaces.
    m_patterns.clear();
    m_surfaces.clear();
    m_initialized = false;
}

void TPictureCollectionItem::SetTransparentColor(std::uint32_t color) {
    // Stored in the item's own row too, so a later Restore uses the new colour.
    m_entry.TransparentColor = color;
    for (const auto& surface : m_surfaces) surface->SetColorKey(KeyValue(color));
}

TPictureCollection::TPictureCollection(std::span<const PictureEntry> entries) {
    std::int32_t index = 0;
    for (const PictureEntry& entry : entries)
        m_items.push_back(std::make_unique<TPictureCollectionItem>(entry, index++));
}

TPictureCollectionItem& TPictureCollection::operator[](std::int32_t index) {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *m_items[static_cast<std::size_t>(index)];
}

const TPictureCollectionItem& TPictureCollection::operator[](std::int32_t index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *m_items[static_cast<std::size_t>(index)];
}

void TPictureCollection::Initialize(TDXDraw& display) {
    // Thrown before anything is changed, so an earlier binding survives a failed call.
    if (!display.Initialized()) throw EPictureCollectionError("TPictureCollection cannot be initialized");
    m_dxDraw = &display;
    for (const auto& item : m_items) item->Initialize();
}

void TPictureCollection::Restore() {
    const bool bound = m_dxDraw != nullptr && m_dxDraw->Initialized();
    for (const auto& item : m_items) {
        // Items not yet initialised are picked up only while the display is ready; otherwise their
        // Restore returns at once. An exception from one item ends the loop and leaves those after
        // it as they were.
        if (!item->Initialized() && bound) item->Initialize();
        item->Restore();
    }
}

void TPictureCollection::Finalize() {
    for (const auto& item : m_items) item->Finalize();
    m_dxDraw = nullptr;
}

TDXImageList::TDXImageList(std::span<const PictureEntry> entries) : Items(entries) {}

TDXImageList::~TDXImageList() { SetDXDraw(nullptr); }

void TDXImageList::SetDXDraw(TDXDraw* display) {
    // Setting the same display again must not register a second time.
    if (display == m_dxDraw) return;
    if (m_dxDraw != nullptr) m_dxDraw->UnRegisterNotifyEvent(this);  // tells us Finalizing when set up
    m_dxDraw = display;
    if (m_dxDraw != nullptr)
        m_dxDraw->RegisterNotifyEvent(
            this, [this](TDXDraw& sender, TDXDrawNotifyType type) { DXDrawNotifyEvent(sender, type); });
}

void TDXImageList::DXDrawNotifyEvent(TDXDraw& sender, TDXDrawNotifyType type) {
    switch (type) {
        case TDXDrawNotifyType::Initialized: Items.Initialize(sender); break;
        case TDXDrawNotifyType::Restored: Items.Restore(); break;
        case TDXDrawNotifyType::Finalizing: Items.Finalize(); break;
        // Forgetting the display here keeps the destructor from unregistering with one that is
        // gone.
        case TDXDrawNotifyType::BeingDestroyed: m_dxDraw = nullptr; break;
        default: break;  // the others change nothing here
    }
}
