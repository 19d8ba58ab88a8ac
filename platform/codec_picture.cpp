// Picture decoders from memory. libjpeg reports errors by calling a routine that must not return,
// so ours jumps back out of the decoder; its warnings (a truncated stream is only a warning to
// libjpeg, which then paints the rest grey) count as errors too.
#include "platform/codec_picture.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <SDL.h>
#include <jpeglib.h>

namespace platform {
namespace {

struct JpegErrorManager {
    jpeg_error_mgr Base;  // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    manager->Base.format_message(info, manager->Message);
    std::longjmp(manager->Jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0) JpegErrorExit(info);  // a warning: corrupt or truncated data
}

std::string Bytes(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

void CheckSize(std::int64_t width, std::int64_t height, const std::string& name) {
    if (width <= 0 || height <= 0)
        throw PictureError(name + ": picture size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is empty");
    if (width > kMaxPictureSideInPixels || height > kMaxPictureSideInPixels || width * height > kMaxPictureAreaInPixels)
        throw PictureError(name + ": picture size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is too large (at most " + std::to_string(kMaxPictureSideInPixels) + " on a side and " +
                           std::to_string(kMaxPictureAreaInPixels) + " pixels)");
}

// The decompressor lives here, away from any C++ object with a destructor, because an error
// leaves it by longjmp.
enum class JpegOutcome { Decoded, Failed, TooLarge };

JpegOutcome RunJpeg(std::span<const std::uint8_t> data, DecodedPicture& out, char (&message)[JMSG_LENGTH_MAX]) {
    jpeg_decompress_struct info{};
    JpegErrorManager manager{};
    info.err = jpeg_std_error(&manager.Base);
    manager.Base.error_exit = JpegErrorExit;
    manager.Base.emit_message = JpegEmitMessage;
    if (setjmp(manager.Jump) != 0) {
        std::snprintf(message, sizeof message, "%s", manager.Message);
        jpeg_destroy_decompress(&info);
        return JpegOutcome::Failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // refuse before libjpeg allocates anything the size of the picture
    const std::int64_t width = info.image_width, height = info.image_height;
    if (width <= 0 || height <= 0 || width > kMaxPictureSideInPixels || height > kMaxPictureSideInPixels ||
        width * height > kMaxPictureAreaInPixels) {
        out.Width = static_cast<int>(std::min<std::int64_t>(width, 1 << 30));
        out.Height = static_cast<int>(std::min<std::int64_t>(height, 1 << 30));
        jpeg_destroy_decompress(&info);
        return JpegOutcome::TooLarge;
    }
    jpeg_start_decompress(&info);
    out.Width = static_cast<int>(info.output_width);
    out.Height = static_cast<int>(info.output_height);
    out.BitCount = 8 * info.output_components;
    const std::size_t rowBytes =
        static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
    out.Pixels.resize(rowBytes *
                      info.output_height);  // allocation failure here would be bad_alloc: size is capped above
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.Pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JpegOutcome::Decoded;
}

std::uint32_t ReadLe(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(data[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

DecodedPicture DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name) {
    if (data.empty()) throw PictureError(name + ": the JPEG stream is empty");
    if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8)
        throw PictureError(name + ": not a JPEG stream (no start-of-image marker)");
    DecodedPicture out;
    char message[JMSG_LENGTH_MAX] = {};
    // vectors inside `out` may hold memory when libjpeg jumps out: they are still destroyed here
    switch (RunJpeg(data, out, message)) {
        case JpegOutcome::Failed: throw PictureError(name + ": JPEG stream is corrupt or truncated (" + message + ")");
        case JpegOutcome::TooLarge:
            CheckSize(out.Width, out.Height, name);
            throw PictureError(name + ": picture size is out of range");  // CheckSize has thrown already
        case JpegOutcome::Decoded: break;
    }
    return out;
}

DecodedPicture DecodeBmp(std::span<const std::uint8_t> data, const std::string& name) {
    // SDL's reader trusts the header's size when it allocates: look at it first.
    if (data.size() < 26) throw PictureError(name + ": " + Bytes(data.size()) + " is too short for a bitmap header");
    if (data[0] != 'B' || data[1] != 'M') throw PictureError(name + ": not a bitmap (no \"BM\" signature)");
    const std::uint32_t headerSize = ReadLe(data, 14, 4);
    std::int64_t width = 0, height = 0;
    int bitCount = 0;
    if (headerSize == 12) {
        width = ReadLe(data, 18, 2);
        height = ReadLe(data, 20, 2);
        bitCount = static_cast<int>(ReadLe(data, 24, 2));
    } else if (headerSize >= 40 && headerSize <= 256) {
        if (data.size() < 54)
            throw PictureError(name + ": " + Bytes(data.size()) + " is too short for a bitmap header");
        width = static_cast<std::int32_t>(ReadLe(data, 18, 4));
        height = static_cast<std::int32_t>(ReadLe(data, 22, 4));
        bitCount = static_cast<int>(ReadLe(data, 28, 2));
    } else {
        throw PictureError(name + ": bitmap information header of " + Bytes(headerSize) + " is not supported");
    }
    CheckSize(width, height < 0 ? -height : height, name);

    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (rw == nullptr) throw PictureError(name + ": cannot read the bitmap from memory: " + SDL_GetError());
    SurfacePtr loaded(SDL_LoadBMP_RW(rw, 1));
    if (!loaded) throw PictureError(name + ": bitmap is malformed or truncated (" + SDL_GetError() + ")");

    DecodedPicture out;
    out.Width = loaded->w;
    out.Height = loaded->h;
    out.BitCount = bitCount;
    const SDL_Palette* palette = loaded->format->palette;
    if (loaded->format->BitsPerPixel == 8 && palette != nullptr) {
        for (int i = 0; i < palette->ncolors; ++i)
            out.Palette.push_back({palette->colors[i].r, palette->colors[i].g, palette->colors[i].b});
        out.Pixels.resize(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height));
        const auto* bits = static_cast<const std::uint8_t*>(loaded->pixels);
        for (int y = 0; y < out.Height; ++y)
            std::copy_n(bits + static_cast<std::ptrdiff_t>(y) * loaded->pitch,
                        out.Width,
                        out.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.Width);
        return out;
    }
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb) throw PictureError(name + ": cannot convert the bitmap's pixels: " + SDL_GetError());
    const std::size_t rowBytes = static_cast<std::size_t>(out.Width) * 3;
    out.Pixels.resize(rowBytes * static_cast<std::size_t>(out.Height));
    const auto* bits = static_cast<const std::uint8_t*>(rgb->pixels);
    for (int y = 0; y < out.Height; ++y)
        std::copy_n(bits + static_cast<std::ptrdiff_t>(y) * rgb->pitch,
                    rowBytes,
                    out.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(rowBytes));
    return out;
}

}  // namespace platform
