// Runs bytes through decoding, the catalogue check, conversion to RGB565, cutting into patterns
// and keyed drawing, exactly as the image list prepares a stored picture.
#include "tests/fuzz_pictures/picture_input.hpp"

#include <algorithm>
#include <stdexcept>

#include "media/image_list.hpp"

namespace fuzzing {
namespace {

bool Prepare(std::span<const std::uint8_t> data, PictureFormat format) {
    platform::DecodedPicture picture;
    try {
        picture =
            format == PictureFormat::Jpeg ? platform::DecodeJpeg(data, "fuzz") : platform::DecodeBmp(data, "fuzz");
    } catch (const platform::PictureError&) {
        return false;
    }
    // A row that matches what was decoded, cut into three columns, so the whole preparation runs.
    const std::uint32_t key = data.empty() ? 0u : data[data.size() / 2] * 0x010101u;
    const PictureEntry entry{"fuzz",
                             format,
                             data,
                             picture.Width,
                             picture.Height,
                             picture.BitCount,
                             std::max(1, picture.Width / 3),
                             picture.Height,
                             true,
                             key};
    TPictureCollectionItem item(entry, 0);
    item.Initialize();
    try {
        item.Restore();
    } catch (const EPictureCollectionError&) {
        return true;  // decoded, but not what a catalogue row may hold (e.g. 16 bits)
    }
    TDirectDrawSurface dest(64, 48);
    for (std::int32_t i = -1; i <= item.Patterns(); ++i) item.DrawPattern(dest, -5 * i, 3 * i - 8, i);
    return true;
}

}  // namespace

int LoadPictureBytes(std::span<const std::uint8_t> data) {
    return static_cast<int>(Prepare(data, PictureFormat::Dib)) + static_cast<int>(Prepare(data, PictureFormat::Jpeg));
}

}  // namespace fuzzing
