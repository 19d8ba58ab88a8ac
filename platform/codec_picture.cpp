// Picture decoders from memory. libjpeg reports errors by calling a routine that must not return,
// so ours jumps back out of the decoder; its warnings (a truncated stream is only a warning to
// libjpeg, which then paints the rest grey) count as errors too.
#include "platform/codec_picture.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace platform {
namespace {

// Carries what the error routine needs to leave libjpeg: the place to jump to and room for the
// text. It must outlive the decompressor, whose err points at Base.
struct JpegErrorManager {
    jpeg_error_mgr Base;  // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    // The text is formatted before the jump, while the decompressor's error state is still there
    // to read.
    manager->Base.format_message(info, manager->Message);
    std::longjmp(manager->Jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level) {
    // Levels of zero and above are trace messages and are dropped, so nothing is printed.
    if (level < 0) JpegErrorExit(info);  // a warning: corrupt or truncated data
}

std::string Bytes(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// Refuses a size before anything is allocated for it. The sides are tested before the area, so the
// product is only formed from sides within the limit, in 64 bits. Callers pass the height already
// made positive.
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

// Runs the whole decompression and reports through its return value, filling `message` on Failed
// and the size in `out` on TooLarge. It throws nothing of its own for a bad stream; DecodeJpeg
// turns the outcome into an exception once libjpeg's state has been released.
JpegOutcome RunJpeg(std::span<const std::uint8_t> data, DecodedPicture& out, char (&message)[JMSG_LENGTH_MAX]) {
    jpeg_decompress_struct info{};
    JpegErrorManager manager{};
    // jpeg_std_error fills Base with the default routines, so our two replacements have to be set
    // after it.
    info.err = jpeg_std_error(&manager.Base);
    manager.Base.error_exit = JpegErrorExit;
    manager.Base.emit_message = JpegEmitMessage;
    // The jump target must be set before the first libjpeg call that can fail, which includes
    // creating the decompressor. Since `info` starts zeroed, destroying it here works even if
    // creation failed early.
    if (setjmp(manager.Jump) != 0) {
        // The manager is local to this function, so its text is copied out to the caller's buffer.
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
        // The size goes back only for the error message; the clamp keeps it within an int.
        out.Width = static_cast<int>(std::min<std::int64_t>(width, 1 << 30));
        out.Height = static_cast<int>(std::min<std::int64_t>(height, 1 << 30));
        jpeg_destroy_decompress(&info);
        return JpegOutcome::TooLarge;
    }
    jpeg_start_decompress(&info);
    out.Width = static_cast<int>(info.output_width);
    out.Height = static_cast<int>(info.output_height);
    // One component (grey) gives 8 and three give 24. Grey pixels are brightness values, and
    // Palette stays empty for them.
    out.BitCount = 8 * info.output_components;
    const std::size_t rowBytes =
        static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
    out.Pixels.resize(rowBytes *
                      info.output_height);  // allocation failure here would be bad_alloc: size is capped above
    // jpeg_read_scanlines advances output_scanline itself, so the row address is worked out afresh
    // on each pass. Rows are packed with no padding between them.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.Pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Finishing reads on to the end of the stream, so a warning raised there still fails the
    // picture although its rows are complete.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JpegOutcome::Decoded;
}

// Reads `bytes` (at most 4) little-endian bytes: 36 04 00 00 gives 0x436, or 1078. It checks no
// bounds, so the caller must have made sure the range lies within the data.
std::uint32_t ReadLe(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(data[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

}  // namespace

DecodedPicture DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name) {
    if (data.empty()) throw PictureError(name + ": the JPEG stream is empty");
    // Data of another format is turned away here with a message of its own, before libjpeg is set
    // up.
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

// Reads the headers, then the colour table, then the pixels, checking each part's extent before
// touching it. The result has its top row first and no row padding: one index byte per pixel up to
// 8 bits, otherwise three bytes in red, green, blue order.
DecodedPicture DecodeBmp(std::span<const std::uint8_t> data, const std::string& name) {
    // 26 bytes are the 14-byte file header plus the smallest information header, 12 bytes, which
    // covers every read up to the header size test and in the old-header branch.
    if (data.size() < 26) throw PictureError(name + ": " + Bytes(data.size()) + " is too short for a bitmap header");
    if (data[0] != 'B' || data[1] != 'M') throw PictureError(name + ": not a bitmap (no \"BM\" signature)");
    const std::uint32_t pixelOffset = ReadLe(data, 10, 4);
    const std::uint32_t headerSize = ReadLe(data, 14, 4);
    std::int64_t width = 0, height = 0;
    int bitCount = 0;
    std::uint32_t compression = 0, coloursUsed = 0;
    std::size_t paletteEntryBytes = 4;
    if (headerSize == 12) {  // the old OS/2 header: 16-bit sizes, three-byte colour table entries
        // These sizes are read as unsigned, so an old-style bitmap is never taken as top-down.
        width = ReadLe(data, 18, 2);
        height = ReadLe(data, 20, 2);
        bitCount = static_cast<int>(ReadLe(data, 24, 2));
        paletteEntryBytes = 3;
    } else if (headerSize >= 40 && headerSize <= 256) {
        // 54 is 14 + 40; the furthest field read below ends at byte 50.
        if (data.size() < 54)
            throw PictureError(name + ": " + Bytes(data.size()) + " is too short for a bitmap header");
        width = static_cast<std::int32_t>(ReadLe(data, 18, 4));
        // The cast to signed keeps a negative height, which marks rows stored top first. Held in
        // 64 bits, even the lowest 32-bit value can be negated below without overflow.
        height = static_cast<std::int32_t>(ReadLe(data, 22, 4));
        bitCount = static_cast<int>(ReadLe(data, 28, 2));
        compression = ReadLe(data, 30, 4);
        coloursUsed = ReadLe(data, 46, 4);
    } else {
        throw PictureError(name + ": bitmap information header of " + Bytes(headerSize) + " is not supported");
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    CheckSize(width, height, name);
    if (compression != 0)
        throw PictureError(name + ": bitmap compression " + std::to_string(compression) +
                           " is not supported (only uncompressed bitmaps are)");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        throw PictureError(name + ": " + std::to_string(bitCount) + " bits per pixel is not supported in a bitmap");

    DecodedPicture out;
    out.Width = static_cast<int>(width);
    out.Height = static_cast<int>(height);
    // This is the stored depth, not the layout of Pixels: a 1-bit bitmap still gets a whole byte
    // per pixel, and a 32-bit one gets three.
    out.BitCount = bitCount;
    if (bitCount <= 8) {
        const std::uint32_t most = 1u << bitCount;
        // Zero stands for a full table: 16 entries at 4 bits.
        if (coloursUsed == 0) coloursUsed = most;
        if (coloursUsed > most)
            throw PictureError(name + ": bitmap colour table of " + std::to_string(coloursUsed) +
                               " entries is more than " + std::to_string(bitCount) + " bits can index");
        // The table follows the information header, whatever its length: byte 54 for a 40-byte
        // header.
        const std::size_t tableAt = 14 + std::size_t{headerSize};
        if (tableAt + coloursUsed * paletteEntryBytes > data.size())
            throw PictureError(name + ": bitmap is truncated inside its colour table");
        for (std::size_t i = 0; i < coloursUsed; ++i) {
            const std::size_t at = tableAt + i * paletteEntryBytes;
            out.Palette.push_back({data[at + 2], data[at + 1], data[at]});  // stored blue, green, red
        }
    }

    // Stored rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 words, so 32 bytes of which 30 hold pixels.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
    const std::size_t needed = rowBytes * static_cast<std::size_t>(height);
    // The offset is compared first so that the subtraction cannot wrap. The last row has to be
    // present with its padding too.
    if (pixelOffset > data.size() || data.size() - pixelOffset < needed)
        throw PictureError(name + ": bitmap is truncated: its pixels need " + Bytes(needed) + " from byte " +
                           std::to_string(pixelOffset) + ", the bitmap has " + Bytes(data.size()));

    const std::size_t columns = static_cast<std::size_t>(width);
    const std::size_t channels = bitCount <= 8 ? 1 : 3;
    out.Pixels.resize(columns * channels * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        // Bottom-up is the usual order: with 3 rows, output row 0 comes from stored row 2.
        const std::size_t storedRow = topDown ? y : static_cast<std::size_t>(height) - 1 - y;
        const std::uint8_t* row = data.data() + pixelOffset + storedRow * rowBytes;
        std::uint8_t* to = out.Pixels.data() + y * columns * channels;
        for (std::size_t x = 0; x < columns; ++x) {
            if (bitCount <= 8) {
                const std::size_t bit = x * static_cast<std::size_t>(bitCount);
                // At 4 bits, x = 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. At
                // 1 bit, x = 10 is in byte 1 with shift 8 - 1 - 2 = 5.
                const int shift = 8 - bitCount - static_cast<int>(bit % 8);  // leftmost pixel in the high bits
                const std::uint8_t index = static_cast<std::uint8_t>((row[bit / 8] >> shift) & ((1u << bitCount) - 1));
                // A table may be shorter than the depth allows, so each index is checked; users of
                // the picture can then look up the palette without testing again.
                if (index >= out.Palette.size())
                    throw PictureError(name + ": bitmap pixel at " + std::to_string(x) + ", " + std::to_string(y) +
                                       " uses colour " + std::to_string(index) + " of a table of " +
                                       std::to_string(out.Palette.size()));
                to[x] = index;
            } else {
                // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is skipped, so no
                // transparency is carried over.
                const std::uint8_t* p = row + x * static_cast<std::size_t>(bitCount / 8);
                to[3 * x] = p[2], to[3 * x + 1] = p[1], to[3 * x + 2] = p[0];  // stored blue, green, red
            }
        }
    }
    return out;
}

}  // namespace platform
