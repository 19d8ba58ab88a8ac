// Draws the game's 21 pictures from code, the same bytes on every run, and writes them as the
// stored files (00.jpg, 01.bmp ... 20.bmp) plus a contact sheet (PPM) for looking at them, and
// the desktop icons (talverines-64/128/256.pam) from the player's fighter.
//   talverines-art <images dir> [contact sheet .ppm [icons dir]] [--rendered DIR]
// With --rendered, the ships and enemies are made from tools/render's frames in DIR; without it
// (or when DIR lacks them), their stored pictures are kept.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "media/image_list.hpp"
#include "tools/art/canvas.hpp"

namespace {

using art::Canvas;
using art::Rgb;
using art::Shade;

// ---- output files -------------------------------------------------------------------------

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An uncompressed bottom-up bitmap with a 40-byte information header, 24 or 8 bits per pixel.
std::vector<std::uint8_t> EncodeBmp(int width, int height, int bitCount, const std::vector<std::uint8_t>& pixels,
                                    const std::vector<Rgb>& palette) {
    const int rowBytes = (width * bitCount / 8 + 3) & ~3;
    const std::uint32_t paletteBytes = bitCount == 8 ? 1024u : 0u;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLe(out, offset + imageBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, offset, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(bitCount), 2);
    PutLe(out, 0, 4);  // BI_RGB
    PutLe(out, imageBytes, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, bitCount == 8 ? 256u : 0u, 4);
    PutLe(out, 0, 4);
    if (bitCount == 8) {
        for (int i = 0; i < 256; ++i) {
            const Rgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : Rgb{};
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
            out.push_back(0);
        }
    }
    const int bpp = bitCount / 8;
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>((y * width + x) * bpp);
            if (bpp == 3) {  // stored as B, G, R
                out.push_back(pixels[at + 2]);
                out.push_back(pixels[at + 1]);
                out.push_back(pixels[at]);
            } else {
                out.push_back(pixels[at]);
            }
        }
        while (out.size() - start < static_cast<std::size_t>(rowBytes)) out.push_back(0);
    }
    return out;
}

// fullChroma: no chroma subsampling, so a fine pattern in colour (the sky's dither) survives.
std::vector<std::uint8_t> EncodeJpeg(const Canvas& canvas, int quality, bool fullChroma = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(canvas.Width());
    info.image_height = static_cast<JDIMENSION>(canvas.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (fullChroma) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(canvas.Width()) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgb c = canvas.At(x, y);
            row[static_cast<std::size_t>(x) * 3] = c.r;
            row[static_cast<std::size_t>(x) * 3 + 1] = c.g;
            row[static_cast<std::size_t>(x) * 3 + 2] = c.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

Canvas DecodeJpeg(const std::vector<std::uint8_t>& data) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    Canvas canvas(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < canvas.Width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(x) * 3;
            canvas.Set(x, y, Rgb{row[i], row[i + 1], row[i + 2]});
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return canvas;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// ---- the pictures ---------------------------------------------------------------------------

constexpr Rgb kWhite{255, 255, 255};

// A drawn picture with what the game's catalogue says of it: the pattern width, the key colour and
// the stored size and bit count come from the catalogue's row, so they are written down once.
struct Picture {
    int Index;
    Canvas Pixels;  // 24-bit pictures; 8-bit ones keep indices and palette below
    std::vector<std::uint8_t> Indices;
    std::vector<Rgb> Palette;
    int PatternWidth;
    Rgb Key;
};

const PictureEntry& RowOf(GameImage image) { return GameCatalogue()[static_cast<std::size_t>(image)]; }

Rgb KeyOf(const PictureEntry& row) {  // TColor is 0x00BBGGRR
    const std::uint32_t c = row.TransparentColor;
    return Rgb{static_cast<std::uint8_t>(c & 0xFF),
               static_cast<std::uint8_t>((c >> 8) & 0xFF),
               static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

// A drawing that does not fit its catalogue row would be refused by the game at start-up: say so here.
void RequireRow(GameImage image, int width, int height, int bits) {
    const PictureEntry& row = RowOf(image);
    if (row.PictureWidth != width || row.PictureHeight != height || row.BitCount != bits)
        throw std::runtime_error("picture " + std::to_string(image) + " (" + row.Name + ") is drawn " +
                                 std::to_string(width) + " x " + std::to_string(height) + " at " +
                                 std::to_string(bits) + " bits; the catalogue has " + std::to_string(row.PictureWidth) +
                                 " x " + std::to_string(row.PictureHeight) + " at " + std::to_string(row.BitCount));
}

int PatternWidthOf(const PictureEntry& row) { return row.PatternWidth > 0 ? row.PatternWidth : row.PictureWidth; }

Picture Bitmap24(GameImage image, Canvas pixels) {
    RequireRow(image, pixels.Width(), pixels.Height(), 24);
    const PictureEntry& row = RowOf(image);
    pixels.Finish(KeyOf(row));
    return Picture{image, std::move(pixels), {}, {}, PatternWidthOf(row), KeyOf(row)};
}

Picture Bitmap8(GameImage image, std::vector<std::uint8_t> indices, std::vector<Rgb> palette) {
    const PictureEntry& row = RowOf(image);
    if (row.BitCount != 8 ||
        indices.size() != static_cast<std::size_t>(row.PictureWidth) * static_cast<std::size_t>(row.PictureHeight))
        throw std::runtime_error("picture " + std::to_string(image) + " (" + row.Name + ") is drawn as " +
                                 std::to_string(indices.size()) + " palette indices; the catalogue has " +
                                 std::to_string(row.PictureWidth) + " x " + std::to_string(row.PictureHeight) + " at " +
                                 std::to_string(row.BitCount) + " bits");
    return Picture{image,
                   Canvas(row.PictureWidth, row.PictureHeight),
                   std::move(indices),
                   std::move(palette),
                   PatternWidthOf(row),
                   KeyOf(row)};
}

// The display has 5 bits of red and blue and 6 of green: a smooth gradient of the sky's dark
// clouds shows there as bands 8 levels apart. An ordered (4 x 4 Bayer) dither spreads each step
// over a pattern, and each value sits in the middle of its 16-bit level, so the small errors of
// the JPEG coding do not move it to the next.
Rgb Dither565(int x, int y, double r, double g, double b) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
    auto level = [threshold](double v, double step) {
        const double q = std::floor(v / step + threshold - 0.5);
        return std::clamp(q * step + step / 2, 0.0, 255.0);
    };
    return Rgb::From(level(r, 8), level(g, 4), level(b, 8));
}

constexpr Rgb kSkyDark{6, 8, 22};  // the sky's darkest tone, under the renders' soft edges
// The hit spark's faint light: a dim warm tone of its own for the unlit pixels of its dither. The
// effects add their light to what lies under them, so this only warms it a little.
constexpr Rgb kEmber{52, 24, 8};

// Glow in a colour-keyed picture: a pixel is either lit or shows a dim tone, and how
// many of them are lit falls with the glow's strength through the same 4 x 4 pattern as the
// dither, which reads as light fading into the sky. True when the pixel at (x, y) is lit at `strength`.
bool GlowLit(int x, int y, double strength) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return strength > (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

// Hot light from white through yellow to a full orange: never the dark browns of a dimmed fire,
// which read as soot or rock; a glow fades by the dither, not by darkening.
Rgb HotColour(double heat) {
    heat = std::clamp(heat, 0.0, 1.0);
    if (heat < 0.5) return art::Mix(Rgb{255, 104, 28}, Rgb{255, 196, 70}, heat / 0.5);
    return art::Mix(Rgb{255, 196, 70}, Rgb{255, 252, 232}, (heat - 0.5) / 0.5);
}

// The sky: deep blue night with soft violet clouds and stars. Everything repeats with a period of
// the picture's height, so two stacked copies meet without a seam.
Canvas Sky() {
    constexpr int kW = 800, kH = 600;
    Canvas sky(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double cloud = art::PeriodicNoise(x, y, kW, kH, 5, 11);
            const double wisp = art::PeriodicNoise(x, y, kW, kH, 4, 23);
            const double c = std::clamp((cloud - 0.45) * 2.2, 0.0, 1.0);
            const double w = std::clamp((wisp - 0.55) * 2.5, 0.0, 1.0);
            // red rises faster than blue, so the clouds never pass through the key's dark violet
            const double r = 4 + 70 * c + 45 * w;
            const double g = 6 + 14 * c + 36 * w;
            const double b = 18 + 50 * c + 40 * w;
            sky.Set(x, y, Dither565(x, y, r, g, b));
        }
    }
    for (int i = 0; i < 520; ++i) {
        const int x = static_cast<int>(art::Hash(static_cast<std::uint32_t>(i), 1) % kW);
        const int y = static_cast<int>(art::Hash(static_cast<std::uint32_t>(i), 2) % kH);
        const std::uint32_t kind = art::Hash(static_cast<std::uint32_t>(i), 3) % 100;
        const double bright =
            0.45 + 0.55 * static_cast<double>(art::Hash(static_cast<std::uint32_t>(i), 4) % 100) / 100.0;
        const Rgb tint = kind < 15 ? Rgb{255, 210, 170} : kind < 30 ? Rgb{170, 200, 255} : Rgb{255, 255, 255};
        const int radius = kind < 4 ? 2 : kind < 20 ? 1 : 0;
        for (int dy = -radius - 1; dy <= radius + 1; ++dy) {
            for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
                const double d = std::sqrt(dx * dx + dy * dy);
                const double a = bright * std::clamp(1.0 - d / (radius + 1.2), 0.0, 1.0);
                if (a <= 0) continue;
                const int px = ((x + dx) % kW + kW) % kW;
                const int py = ((y + dy) % kH + kH) % kH;
                sky.Set(px, py, art::Mix(sky.At(px, py), tint, a));
            }
        }
    }
    return sky;
}

// ---- rendered pictures ----------------------------------------------------------------------

// The ships and enemies are rendered by POV-Ray (tools/render) at kRenderScale times their size, one
// RGBA file per frame. Here a render becomes the game's picture: averaged down in linear light,
// laid over the sky's darkest tone where it is thin, cut to the picture's outline (which is what
// the game's pixel-exact hits compare, and so must not move) and dithered to the display's levels.
constexpr int kRenderScale = 4;

struct RgbaImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;  // R, G, B, A
};

// A PAM file as ImageMagick writes it: P7, its header lines, ENDHDR, then RGBA bytes.
RgbaImage ReadPam(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::string word;
    in >> word;
    if (word != "P7") throw std::runtime_error(path.string() + ": not a PAM file");
    RgbaImage image;
    int depth = 0, maxval = 0;
    while (in >> word && word != "ENDHDR") {
        if (word[0] == '#') std::getline(in, word);  // a comment, to the end of its line
        else if (word == "WIDTH") in >> image.Width;
        else if (word == "HEIGHT") in >> image.Height;
        else if (word == "DEPTH") in >> depth;
        else if (word == "MAXVAL") in >> maxval;
        else if (word == "TUPLTYPE") in >> word;
        else throw std::runtime_error(path.string() + ": unknown header word " + word);
    }
    in.get();  // the newline after ENDHDR
    if (depth != 4 || maxval != 255 || image.Width <= 0 || image.Height <= 0 || image.Width > 8192 ||
        image.Height > 8192)
        throw std::runtime_error(path.string() + ": wants an 8-bit RGBA PAM");
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 4);
    in.read(reinterpret_cast<char*>(image.Pixels.data()), static_cast<std::streamsize>(image.Pixels.size()));
    if (!in) throw std::runtime_error(path.string() + ": shorter than its header says");
    return image;
}

double ToLinear(double v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double ToSrgb(double l) {
    l = std::clamp(l, 0.0, 1.0);
    return 255.0 * (l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055);
}

// Paints frame `frame` of `outline` (pattern `patternWidth` wide) from a render, inside the outline only.
void PaintFromRender(Canvas& outline, int patternWidth, int frame, const RgbaImage& render, const std::string& what) {
    const int h = outline.Height();
    if (render.Width != patternWidth * kRenderScale || render.Height != h * kRenderScale)
        throw std::runtime_error(what + " is " + std::to_string(render.Width) + " x " + std::to_string(render.Height) +
                                 "; wants " + std::to_string(patternWidth * kRenderScale) + " x " + std::to_string(h * kRenderScale));
    struct Sample {
        double R, G, B;
        bool Covered;
    };
    std::vector<Sample> got(static_cast<std::size_t>(patternWidth * h));
    const double sky[3] = {ToLinear(kSkyDark.r), ToLinear(kSkyDark.g), ToLinear(kSkyDark.b)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < patternWidth; ++x) {
            double sum[3] = {0, 0, 0}, alpha = 0;
            for (int sy = 0; sy < kRenderScale; ++sy)
                for (int sx = 0; sx < kRenderScale; ++sx) {
                    const std::uint8_t* p =
                        &render.Pixels[(static_cast<std::size_t>(y * kRenderScale + sy) * static_cast<std::size_t>(render.Width) +
                                        static_cast<std::size_t>(x * kRenderScale + sx)) * 4];
                    const double a = p[3] / 255.0;
                    for (int k = 0; k < 3; ++k) sum[k] += ToLinear(p[k]) * a;
                    alpha += a;
                }
            alpha /= kRenderScale * kRenderScale;
            Sample& s = got[static_cast<std::size_t>(y * patternWidth + x)];
            s.Covered = alpha >= 0.25;
            const double n = kRenderScale * kRenderScale;
            s.R = sum[0] / n + (1 - alpha) * sky[0];
            s.G = sum[1] / n + (1 - alpha) * sky[1];
            s.B = sum[2] / n + (1 - alpha) * sky[2];
        }
    // outline pixels the render leaves bare take their nearest covered neighbour's colour
    const int ox = frame * patternWidth;
    auto inside = [&](int x, int y) { return outline.Opaque(ox + x, y); };
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<Sample> next = got;
        bool bare = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < patternWidth; ++x) {
                Sample& s = next[static_cast<std::size_t>(y * patternWidth + x)];
                if (s.Covered || !inside(x, y)) continue;
                double sum[3] = {0, 0, 0};
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= patternWidth || ny >= h) continue;
                        const Sample& t = got[static_cast<std::size_t>(ny * patternWidth + nx)];
                        if (!t.Covered) continue;
                        sum[0] += t.R, sum[1] += t.G, sum[2] += t.B, ++n;
                    }
                if (n == 0) {
                    bare = true;
                    continue;
                }
                s = Sample{sum[0] / n, sum[1] / n, sum[2] / n, true};
            }
        got = std::move(next);
        if (!bare) break;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < patternWidth; ++x) {
            if (!inside(x, y)) continue;
            const Sample& s = got[static_cast<std::size_t>(y * patternWidth + x)];
            if (!s.Covered) throw std::runtime_error(what + " leaves the outline bare at " + std::to_string(x) + ", " + std::to_string(y));
            outline.Set(ox + x, y, Dither565(ox + x, y, ToSrgb(s.R), ToSrgb(s.G), ToSrgb(s.B)));
        }
}

// A stored 24-bit bitmap as EncodeBmp writes it (bottom-up, rows padded to four bytes).
Canvas ReadBmp24(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes.at(at + static_cast<std::size_t>(i));
        return v;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || le(28, 2) != 24)
        throw std::runtime_error(path.string() + ": not a 24-bit bitmap");
    const int w = static_cast<int>(le(18, 4)), h = static_cast<int>(le(22, 4));
    const std::size_t offset = le(10, 4), rowBytes = static_cast<std::size_t>((w * 3 + 3) & ~3);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || offset + rowBytes * static_cast<std::size_t>(h) > bytes.size())
        throw std::runtime_error(path.string() + ": bitmap shorter than its header says");
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = offset + rowBytes * static_cast<std::size_t>(h - 1 - y) + static_cast<std::size_t>(x) * 3;
            c.Set(x, y, Rgb{bytes[at + 2], bytes[at + 1], bytes[at]});
        }
    return c;
}

// Where the rendered pictures come from: the render folder when it holds a picture's frames, else
// the picture as stored (so drawing the rest anew without POV-Ray leaves the rendered ones be).
struct Renders {
    std::filesystem::path Folder;  // empty: none
    std::filesystem::path Images;

    Canvas Paint(Canvas outline, int patternWidth, const std::string& name, GameImage image) const {
        const int frames = outline.Width() / patternWidth;
        if (!Folder.empty() && std::filesystem::exists(Folder / (name + "-0.pam"))) {
            for (int f = 0; f < frames; ++f) {
                const std::filesystem::path file = Folder / (name + "-" + std::to_string(f) + ".pam");
                PaintFromRender(outline, patternWidth, f, ReadPam(file), file.string());
            }
            return outline;
        }
        char stored[16];
        std::snprintf(stored, sizeof stored, "%02d.bmp", image);
        const Canvas kept = ReadBmp24(Images / stored);
        const Rgb key = KeyOf(RowOf(image));
        if (kept.Width() != outline.Width() || kept.Height() != outline.Height())
            throw std::runtime_error(std::string(stored) + " does not fit its outline: render it again (tools/render)");
        for (int y = 0; y < kept.Height(); ++y)
            for (int x = 0; x < kept.Width(); ++x) {
                const bool shown = art::To565(kept.At(x, y)) != art::To565(key);
                if (shown != outline.Opaque(x, y))
                    throw std::runtime_error(std::string(stored) + " does not fit its outline: render it again (tools/render)");
                if (shown) outline.Set(x, y, kept.At(x, y));
            }
        return outline;
    }
};

// The player's fighter, nose up, rolled by `bank` radians (positive: right wing down).
void DrawFighter(Canvas& c, double cx, double cy, double bank, const art::Palette3& colours, double scale = 1.0) {
    art::Model m;
    const Rgb hull = colours.Hull, wing = colours.Wing, trim = colours.Trim;
    // fuselage: two sloping halves meeting along a raised spine
    m.Add({{0, -21, 1}, {0, -15, 5}, {0, 15, 5}, {-5, 18, 1}, {-5, -7, 1}}, hull);
    m.Add({{0, -21, 1}, {0, -15, 5}, {0, 15, 5}, {5, 18, 1}, {5, -7, 1}}, hull);
    // swept wings with coloured tips
    m.Add({{-4, -3, 1.5}, {-22, 10, 0}, {-22, 15, 0}, {-4, 13, 1.5}}, wing);
    m.Add({{4, -3, 1.5}, {22, 10, 0}, {22, 15, 0}, {4, 13, 1.5}}, wing);
    m.Add({{-22, 9, 0}, {-27, 13, 0}, {-27, 17, 0}, {-22, 15, 0}}, trim);
    m.Add({{22, 9, 0}, {27, 13, 0}, {27, 17, 0}, {22, 15, 0}}, trim);
    // canards
    m.Add({{-4, -13, 1.5}, {-10, -6, 1}, {-4, -7, 1.5}}, wing);
    m.Add({{4, -13, 1.5}, {10, -6, 1}, {4, -7, 1.5}}, wing);
    // engines and glowing nozzles
    m.Add({{-7, 11, 2.5}, {-2, 11, 2.5}, {-2, 19, 2.5}, {-7, 19, 2.5}}, Rgb{80, 84, 96});
    m.Add({{7, 11, 2.5}, {2, 11, 2.5}, {2, 19, 2.5}, {7, 19, 2.5}}, Rgb{80, 84, 96});
    m.Add({{-6.5, 18, 2.6}, {-2.5, 18, 2.6}, {-2.5, 20.5, 2.6}, {-6.5, 20.5, 2.6}}, Rgb{255, 150, 50}, true);
    m.Add({{6.5, 18, 2.6}, {2.5, 18, 2.6}, {2.5, 20.5, 2.6}, {6.5, 20.5, 2.6}}, Rgb{255, 150, 50}, true);
    // twin fins stand up from the rear: seen edge-on when level, they show as the ship banks
    m.Add({{-3.5, 8, 4}, {-3.5, 17, 4}, {-3.5, 19, 10}, {-3.5, 14, 10}}, Shade(hull, 0.8));
    m.Add({{3.5, 8, 4}, {3.5, 17, 4}, {3.5, 19, 10}, {3.5, 14, 10}}, Shade(hull, 0.8));
    // canopy
    m.Add({{0, -16, 5.5}, {-2.6, -10, 6.5}, {0, -3, 6}, {2.6, -10, 6.5}}, Rgb{60, 150, 230});
    m.Add({{0, -15, 5.8}, {-1.2, -11, 6.8}, {0, -9, 6.8}}, Rgb{200, 235, 255}, true);
    m.Render(c, cx, cy, bank, 0, scale);
}

constexpr art::Palette3 kFighterColours{Rgb{178, 186, 204}, Rgb{120, 134, 168}, Rgb{200, 50, 40}};

Canvas Fighter(double sign) {
    Canvas c(448, 42);
    for (int frame = 0; frame < 8; ++frame) {
        Canvas f(56, 42);
        DrawFighter(f, 28, 21, sign * frame * 0.14, kFighterColours);
        c.Blit(f, frame * 56, 0);
    }
    return c;
}

// Keeps `base`'s silhouette: `detail` is painted only where `base` is already opaque. The enemies'
// opaque pixels are what the pixel-exact hit tests compare, so new shading must stay inside them.
void PaintInside(Canvas& base, const Canvas& detail) {
    for (int y = 0; y < base.Height(); ++y)
        for (int x = 0; x < base.Width(); ++x)
            if (base.Opaque(x, y) && detail.Opaque(x, y)) base.Set(x, y, detail.At(x, y));
}

// A rim light on the silhouette's own edge pixels: lifts the craft off the dark sky without
// moving its outline.
void RimLight(Canvas& c, Rgb light, double amount) {
    Canvas lit = c;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            if (!c.Opaque(x, y)) continue;
            const bool edge = x == 0 || y == 0 || x == c.Width() - 1 || y == c.Height() - 1 || !c.Opaque(x - 1, y) ||
                              !c.Opaque(x + 1, y) || !c.Opaque(x, y - 1) || !c.Opaque(x, y + 1);
            if (edge) lit.Set(x, y, art::Mix(c.At(x, y), light, amount));
        }
    c = lit;
}

// Enemies fly nose down: the models are drawn turned half round, so the model's front (negative y)
// ends at the bottom of the picture. Guns and dark noses point down the screen; engines glow at the
// top, where the craft comes from.
//
// The red raider's outline is its hit mask, which the game's pixel-exact hits compare and which
// must not move; its wings, set high and reaching down to their tips, are forward-swept. Inside
// that outline it is painted by hand so that it reads as diving: twin engines burning at the top,
// a canopy just behind a pointed nose at the bottom, guns and wingtip missiles pointing down, the
// wings' lit leading edges facing down and their flaps at the top.
Canvas Enemy150() {
    Canvas c(80, 60);
    art::Model m;
    const Rgb hull{236, 96, 78}, wing{196, 70, 62}, dark{132, 56, 56};
    m.Add({{0, -26, 1}, {0, -20, 6}, {0, 18, 6}, {-6, 20, 1}, {-7, -12, 1}}, hull);
    m.Add({{0, -26, 1}, {0, -20, 6}, {0, 18, 6}, {6, 20, 1}, {7, -12, 1}}, hull);
    m.Add({{-6, 8, 2}, {-36, -4, 0}, {-38, 2, 0}, {-6, 16, 2}}, wing);
    m.Add({{6, 8, 2}, {36, -4, 0}, {38, 2, 0}, {6, 16, 2}}, wing);
    m.Add({{-36, -6, 0}, {-39, -6, 0}, {-39, 6, 0}, {-36, 4, 0}}, dark);
    m.Add({{36, -6, 0}, {39, -6, 0}, {39, 6, 0}, {36, 4, 0}}, dark);
    m.Add({{-6, -16, 2}, {-16, -22, 1}, {-16, -18, 1}, {-6, -9, 2}}, wing);
    m.Add({{6, -16, 2}, {16, -22, 1}, {16, -18, 1}, {6, -9, 2}}, wing);
    m.Add({{0, 2, 6.5}, {-3, 8, 7}, {0, 14, 6.5}, {3, 8, 7}}, Rgb{250, 220, 110});
    m.Add({{-4, -27, 2}, {4, -27, 2}, {4, -22, 2}, {-4, -22, 2}}, Rgb{92, 96, 110});
    m.Render(c, 40, 30, 0, M_PI);

    const Canvas outline = c;
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < c.Width() && y < c.Height() && outline.Opaque(x, y); };
    // opaque pixels straight below (leading edge) or above (trailing edge) before the outline ends
    auto below = [&](int x, int y) {
        int n = 0;
        while (in(x, y + n + 1)) ++n;
        return n;
    };
    auto above = [&](int x, int y) {
        int n = 0;
        while (in(x, y - n - 1)) ++n;
        return n;
    };
    constexpr double kMiddle = 39.5;
    const Rgb red{214, 78, 62}, shadow{96, 32, 36}, edgeLight{255, 176, 146}, flap{128, 40, 42};
    const Rgb metal{92, 96, 112}, glint{255, 236, 170};
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            if (!in(x, y)) continue;
            const double across = std::abs(x - kMiddle);
            const double lit = 1.08 - 0.012 * (x - kMiddle);  // the light comes from the upper left
            Rgb colour;
            if (x <= 3 || x >= 76) {  // wingtip missiles, warheads down
                const double side = x <= 3 ? std::abs(x - 2.0) : std::abs(x - 77.0);
                if (y <= 25)
                    colour = Rgb{70, 72, 86};  // fins
                else if (y >= 34)
                    colour = side < 0.5 ? Rgb{255, 120, 70} : Rgb{170, 50, 40};  // the seeker's point
                else
                    colour = Shade(Rgb{206, 210, 222}, side < 0.5 ? 1.1 : 0.8);
            } else if (y <= 13 && across <= 6.5) {  // twin engines, burning
                const double nozzle = std::min(std::abs(x - 35.5), std::abs(x - 43.5));
                colour = art::Mix(Rgb{255, 250, 215}, Rgb{245, 120, 40}, nozzle / 2.5 + (y - 10) * 0.22);
            } else if (y <= 15 && across <= 6.5) {  // the nozzles' rims
                colour = Shade(metal, lit);
            } else if (y <= 39 && across <= 6.5) {  // the fuselage: darker by the engines, lighter to the nose
                const double along = (y - 16) / 23.0;
                colour = Shade(art::Mix(Rgb{168, 54, 46}, red, along),
                               lit + (across < 1.5 ? 0.14 : 0.0) - (across > 5.5 ? 0.2 : 0.0));
                // two chevrons pointing the way it flies
                for (const double vertex : {26.0, 33.0})
                    if (across <= 5.5 && y <= vertex - across + 0.5 && y >= vertex - across - 1.5)
                        colour = Rgb{250, 222, 120};
            } else if (y >= 40 && across <= 4.5) {  // canopy and nose
                const double gx = (x - kMiddle) / 2.3, gy = (y - 43.5) / 3.9;
                const double halfNose = 4.6 * (57.0 - y) / 9.0;  // the lit cone narrows to a point
                if (gx * gx + gy * gy <= 1.0)
                    colour = gx < -0.1 && gy < -0.2 ? Rgb{205, 240, 255}
                                                    : art::Mix(Rgb{70, 170, 235}, Rgb{24, 70, 140}, gy * 0.5 + 0.5);
                else if (y >= 48 && across > halfNose)
                    colour = shadow;
                else
                    colour = Shade(art::Mix(red, Rgb{255, 214, 196}, (y - 46) / 10.0), lit);
            } else if (y >= 40) {  // canards, in the hull's shadow, a gun under each tip
                const bool gun = x <= 27 || x >= 52;
                if (gun && below(x, y) == 0)
                    colour = glint;
                else if (gun && (x <= 25 || x >= 54))
                    colour = Shade(metal, lit);
                else
                    colour = Shade(Rgb{150, 48, 46}, lit);
            } else {  // the wings: bright at the root, darker out to the tips; flaps along the top
                const int toLeading = below(x, y), toTrailing = above(x, y);
                const double out = std::clamp((across - 7.0) / 29.0, 0.0, 1.0);
                const Rgb body = Shade(art::Mix(wing, Rgb{232, 104, 84}, toLeading <= 2 ? 0.6 : 0.0), lit);
                if (toLeading == 0)
                    colour = art::Mix(edgeLight, body, out);
                else if (toTrailing <= 1)
                    colour = Shade(flap, lit);
                else
                    colour = body;
                colour = art::Mix(colour, Rgb{74, 26, 34}, 0.7 * out);
            }
            c.Set(x, y, colour);
        }
    return c;
}

Canvas Enemy300() {  // a heavy gunship: broad armoured hull, four engines, twin turrets
    Canvas c(87, 60);
    art::Model m;
    const Rgb armour{150, 170, 136}, plate{122, 140, 112}, metal{176, 180, 190}, turret{150, 160, 150};
    m.Add({{-14, -27, 2},
           {14, -27, 2},
           {18, -14, 8},
           {18, 20, 8},
           {12, 28, 2},
           {-12, 28, 2},
           {-18, 20, 8},
           {-18, -14, 8}},
          armour);
    m.Add({{-11, -20, 9}, {11, -20, 9}, {11, 16, 9}, {-11, 16, 9}}, plate);
    m.Add({{-18, -8, 4}, {-43, -2, 1}, {-43, 14, 1}, {-18, 18, 4}}, armour);
    m.Add({{18, -8, 4}, {43, -2, 1}, {43, 14, 1}, {18, 18, 4}}, armour);
    for (const double x : {-34.0, -24.0, 24.0, 34.0}) {
        m.Add({{x - 4, -12, 5}, {x + 4, -12, 5}, {x + 4, 14, 5}, {x - 4, 14, 5}}, metal);
        m.Add({{x - 3, 11, 5.5}, {x + 3, 11, 5.5}, {x + 3, 15, 5.5}, {x - 3, 15, 5.5}},
              Rgb{150, 225, 255},
              true);  // exhausts at the rear
    }
    for (const double x : {-7.0, 7.0}) {
        m.Add({{x - 4, 2, 10}, {x + 4, 2, 10}, {x + 4, 10, 10}, {x - 4, 10, 10}}, turret);
        m.Add({{x - 1, 3, 10.5}, {x + 1, 3, 10.5}, {x + 1, -8, 10.5}, {x - 1, -8, 10.5}},
              Rgb{60, 62, 70});  // barrels point forward
    }
    // long cannon barrels run from the turrets to the bow, so the guns read as guns, not as eyes
    for (const double x : {-7.0, 7.0})
        m.Add({{x - 1, -8, 10.5}, {x + 1, -8, 10.5}, {x + 1, -24, 10.5}, {x - 1, -24, 10.5}}, Rgb{60, 62, 70});
    m.Add({{-6, -18, 9.5}, {6, -18, 9.5}, {4, -10, 9.5}, {-4, -10, 9.5}}, plate);
    m.Render(c, 43, 30, 0, M_PI);
    Canvas detail(87, 60);
    art::Model d;
    // armour seams across the hull and a row of plates, so it reads as a heavy hull, not a face
    for (const double y : {-14.0, -4.0, 12.0})
        d.Add({{-17, y, 9.6}, {17, y, 9.6}, {17, y + 1, 9.6}, {-17, y + 1, 9.6}}, Rgb{96, 112, 88}, true);
    // hot engine bells at the top of the picture
    for (const double x : {-34.0, -24.0, 24.0, 34.0})
        d.Add({{x - 2, 12, 6}, {x + 2, 12, 6}, {x + 2, 14.5, 6}, {x - 2, 14.5, 6}}, Rgb{240, 252, 255}, true);
    d.Render(detail, 43, 30, 0, M_PI);
    PaintInside(c, detail);
    RimLight(c, Rgb{230, 255, 220}, 0.5);
    return c;
}

Canvas Enemy80() {  // a small, light dart: narrow body, thin delta wings
    Canvas c(80, 60);
    art::Model m;
    const Rgb hull{176, 116, 226}, wing{140, 96, 196};
    m.Add({{0, -24, 1}, {0, -16, 4}, {0, 12, 4}, {-4, 14, 1}, {-4, -8, 1}}, hull);
    m.Add({{0, -24, 1}, {0, -16, 4}, {0, 12, 4}, {4, 14, 1}, {4, -8, 1}}, hull);
    m.Add({{-3, -6, 1.5}, {-24, 12, 0}, {-20, 14, 0}, {-3, 10, 1.5}}, wing);
    m.Add({{3, -6, 1.5}, {24, 12, 0}, {20, 14, 0}, {3, 10, 1.5}}, wing);
    m.Add({{-24, 10, 0}, {-26, 10, 0}, {-26, 16, 0}, {-22, 16, 0}}, Rgb{240, 220, 80});
    m.Add({{24, 10, 0}, {26, 10, 0}, {26, 16, 0}, {22, 16, 0}}, Rgb{240, 220, 80});
    m.Add({{0, -10, 4.5}, {-2, -5, 5}, {0, 2, 4.5}, {2, -5, 5}}, Rgb{240, 220, 80});
    m.Add({{-2, -25, 1.5}, {2, -25, 1.5}, {2, -22, 1.5}, {-2, -22, 1.5}}, Rgb{84, 80, 100}, true);  // dark needle nose
    m.Render(c, 40, 30, 0, M_PI);
    Canvas detail(80, 60);
    art::Model d;
    d.Add({{-3, 10, 5}, {3, 10, 5}, {3, 14, 5}, {-3, 14, 5}}, Rgb{150, 255, 230}, true);  // engine at the tail
    d.Add({{-1.5, 11.5, 5.5}, {1.5, 11.5, 5.5}, {1.5, 14, 5.5}, {-1.5, 14, 5.5}}, Rgb{240, 255, 250}, true);
    d.Render(detail, 40, 30, 0, M_PI);
    PaintInside(c, detail);
    RimLight(c, Rgb{240, 220, 255}, 0.5);
    return c;
}

Canvas Player2() {  // an unused second fighter, green
    Canvas c(54, 53);
    DrawFighter(c, 27, 26, 0, art::Palette3{Rgb{120, 190, 120}, Rgb{70, 140, 80}, Rgb{230, 200, 60}});
    return c;
}

// A badge pressed out of metal: its height rises over the first three pixels in from its edge
// (and the symbol on it stands a little proud where its colour changes), lit from the upper left
// with a highlight, then dithered to the display's levels. The outline stays as drawn.
Canvas Embossed(const Canvas& flat) {
    const int w = flat.Width(), h = flat.Height();
    std::vector<double> height(static_cast<std::size_t>(w * h), 0.0);
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && flat.Opaque(x, y); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!opaque(x, y)) continue;
            double nearest = 4.0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx)
                    if (!opaque(x + dx, y + dy)) nearest = std::min(nearest, std::hypot(dx, dy));
            const Rgb c = flat.At(x, y);
            const double ink = (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0;
            height[static_cast<std::size_t>(y * w + x)] = std::min(nearest, 3.0) / 3.0 * 2.2 + 0.6 * ink;
        }
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
        return height[static_cast<std::size_t>(y * w + x)];
    };
    Canvas out(w, h);
    const double lx = -0.5, ly = -0.5, lz = 0.71;  // toward the light, upper left and above
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!opaque(x, y)) continue;
            const double nx = (at(x - 1, y) - at(x + 1, y)) / 2, ny = (at(x, y - 1) - at(x, y + 1)) / 2;
            const double len = std::sqrt(nx * nx + ny * ny + 1);
            const double diffuse = std::max(0.0, (nx * lx + ny * ly + lz) / len);
            const double spec = std::pow(std::max(0.0, (nx * lx + ny * ly + lz) / len * 1.0), 24.0);
            const Rgb c = flat.At(x, y);
            const double k = 0.45 + 0.75 * diffuse;
            // a soft fall of light across the whole badge from its lit corner
            const double across = 1.08 - 0.16 * (x + y) / static_cast<double>(w + h);
            auto ch = [&](double v) { return v * k * across + 150.0 * spec; };
            out.Set(x, y, Dither565(x, y, ch(c.r), ch(c.g), ch(c.b)));
        }
    return out;
}

// A shot's light fading out inside its own outline: pixels further out than `solid` of the way
// from the middle to the edge glow through the dither, the rest take `rim`, a dim tone of the
// shot's own colour that is still brighter than the sky's brightest cloud, so the rim never
// prints darker than what the shot flies over.
Canvas GlowingEdge(const Canvas& shot, double solid, Rgb rim) {
    Canvas out = shot;
    const double cx = (shot.Width() - 1) / 2.0, cy = (shot.Height() - 1) / 2.0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            if (!shot.Opaque(x, y)) continue;
            const double d = std::max(std::abs(x - cx) / (cx + 0.5), std::abs(y - cy) / (cy + 0.5));
            const double r = std::hypot((x - cx) / (cx + 0.5), (y - cy) / (cy + 0.5));
            const double out1 = std::min(1.0, std::max(d, r * 0.85));
            if (out1 > solid && !GlowLit(x, y, (1.0 - out1) / (1.0 - solid) * 1.2)) out.Set(x, y, rim);
        }
    return out;
}

// Shots -------------------------------------------------------------------------------------

Canvas Glow(int w, int h, double rx, double ry, Rgb core, Rgb edge) {
    Canvas c(w, h);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot((x - cx) / rx, (y - cy) / ry);
            if (d > 1.0) continue;
            c.Paint(x, y, art::Mix(core, edge, std::pow(d, 1.4)));
        }
    }
    return c;
}

Canvas Rocket() {  // 11 x 39, nose up, exhaust below
    Canvas c(11, 39);
    for (int y = 0; y < 39; ++y) {
        for (int x = 0; x < 11; ++x) {
            const double dx = std::abs(x - 5.0);
            if (y < 7) {  // red warhead
                if (dx <= y * 0.45 + 0.3) c.Paint(x, y, art::Shade(Rgb{220, 40, 40}, 1.0 - dx * 0.12));
            } else if (y < 29) {  // body
                if (dx <= 2.6) c.Paint(x, y, art::Shade(Rgb{200, 204, 214}, 1.05 - dx * 0.12));
                if (y > 21 && dx <= 5.0 && dx > 2.6 && dx <= (y - 21) * 0.8) c.Paint(x, y, Rgb{90, 100, 120});
            } else {  // flame
                const double t = (y - 29) / 10.0;
                if (dx <= 2.6 * (1.0 - t) + 0.5)
                    c.Paint(x, y, art::Mix(Rgb{255, 250, 180}, Rgb{255, 110, 20}, t + dx * 0.15));
            }
        }
    }
    return c;
}

Canvas BeamBolt() {  // 11 x 10, a bright green lens
    return Glow(11, 10, 5.4, 4.9, Rgb{230, 255, 200}, Rgb{40, 220, 60});
}

Canvas ElectricBolt() {  // 12 x 52, a jagged blue-white lightning stroke
    Canvas c(12, 52);
    double x = 6.0;
    std::vector<double> path(52);
    for (int y = 0; y < 52; ++y) {
        if (y % 5 == 0) x = 3.0 + static_cast<double>(art::Hash(static_cast<std::uint32_t>(y), 77) % 60) / 10.0;
        path[static_cast<std::size_t>(y)] = x;
    }
    for (int y = 0; y < 52; ++y) {
        const double px =
            y == 0 ? path[0] : (path[static_cast<std::size_t>(y)] + path[static_cast<std::size_t>(y - 1)]) / 2;
        for (int xi = 0; xi < 12; ++xi) {
            const double d = std::abs(xi - px);
            if (d <= 0.7)
                c.Paint(xi, y, Rgb{240, 248, 255});
            else if (d <= 1.8)
                c.Paint(xi, y, Rgb{120, 180, 255});
            else if (d <= 2.8 && (y + xi) % 2 == 0)
                c.Paint(xi, y, Rgb{60, 90, 230});
        }
    }
    return c;
}

constexpr Rgb kEnemyShotRing{170, 34, 40};

Canvas EnemyShot() {  // 16 x 16, an angry red orb with a deep red ring
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x - 7.5, y - 7.5);
            if (d > 7.2) continue;
            if (d > 5.8)
                c.Paint(x, y, kEnemyShotRing);
            else
                c.Paint(x, y, art::Mix(Rgb{255, 240, 200}, Rgb{240, 40, 30}, d / 5.8));
        }
    }
    return c;
}

// 11 frames of 33 x 12: twin jets, hot at the nozzles and tapering (the jets' outline is a hit mask
// and stays). The frames are the flame's age: a trail puff starts as the full white-hot jet and each
// frame is shorter, narrower, cooler and fainter, down to a small dim-red ember. The effects add
// their light to what lies under them, so the gas fades by growing darker, smoothly, not through a
// dither of lit and unlit pixels: on a climb the puffs, one a tick, overlap and add up into one
// plume, brightest at the nozzles and tapering and cooling behind the ship.
Canvas EngineFlame() {
    Canvas c(363, 12);
    for (int frame = 0; frame < 11; ++frame) {
        const double age = frame / 10.0;
        for (int jet = 0; jet < 2; ++jet) {
            const double cx = jet == 0 ? 11.5 : 20.5;
            // a little unrest between the jets, far less than a frame's shrinking
            const auto h = art::Hash(static_cast<std::uint32_t>(frame * 2 + jet), 313);
            const double jitter = (static_cast<double>((h >> 10) % 100) / 100.0 - 0.5) * 0.3;
            const double len = 11.5 * (1.0 - 0.74 * age) + jitter;
            const double width = 3.0 * (1.0 - 0.6 * age);
            for (int y = 0; y < 12; ++y) {
                const double t = (y + 0.5) / len;
                if (t > 1.0) continue;
                const double half = width * (1.0 - t) + 0.35;
                for (int x = 0; x < 33; ++x) {
                    const double d = std::abs(x - cx);
                    if (d > half) continue;
                    // heat falls along the jet, across it and with age; the cooler the gas, the
                    // redder and fainter its light (in linear light, dithered to the display's levels)
                    const double k = std::clamp(t * 0.9 + d / half * 0.45 + age * 0.75, 0.0, 1.0);
                    const int px = frame * 33 + x;
                    const Rgb hot = k < 0.25 ? art::Mix(Rgb{225, 240, 255}, Rgb{255, 250, 225}, k / 0.25)
                                             : HotColour(1.0 - (k - 0.25) / 0.75 * 0.9);
                    const Rgb aged = art::Mix(hot, Rgb{200, 40, 20}, age * age * 0.6);
                    const double light = 0.03 + 0.72 * std::pow(1.0 - k, 1.6) * (1.0 - 0.5 * age);
                    auto faint = [light](std::uint8_t v) { return std::max(ToSrgb(ToLinear(v) * light), 10.0); };
                    c.Paint(px, y, Dither565(px, y, faint(aged.r), faint(aged.g), faint(aged.b)));
                }
            }
        }
    }
    return c;
}

// Power-ups: 25 x 25, each a different shape and colour so a player tells them apart at a glance.
Canvas PowerDamage() {  // orange square badge with a white plus
    Canvas c(25, 25);
    for (int y = 2; y < 23; ++y)
        for (int x = 2; x < 23; ++x) {
            const bool edge = x < 4 || y < 4 || x > 20 || y > 20;
            c.Paint(x, y, edge ? Rgb{180, 90, 10} : Rgb{250, 150, 30});
        }
    for (int y = 6; y < 19; ++y)
        for (int x = 10; x < 15; ++x) c.Paint(x, y, kWhite), c.Paint(y, x, kWhite);
    return c;
}

Canvas PowerRocket() {  // grey disc holding a small red-nosed rocket
    Canvas c(25, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            const double d = std::hypot(x - 12, y - 12);
            if (d <= 11.6) c.Paint(x, y, d > 10.5 ? Rgb{200, 200, 210} : Rgb{70, 74, 90});
        }
    const Canvas rocket = Rocket();
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 11; ++x)
            if (rocket.Opaque(x, y * 2)) c.Paint(7 + x, 3 + y, rocket.At(x, y * 2));
    return c;
}

Canvas PowerPlasma() {  // a blue badge with a light rim holding the plasma gun's two shots
    Canvas c(25, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            const double d = std::hypot(x - 12, y - 12);
            if (d <= 11.6)
                c.Paint(x, y, d > 10.3 ? Rgb{225, 238, 255} : art::Mix(Rgb{45, 105, 225}, Rgb{20, 50, 150}, d / 10.3));
        }
    // the volley: two plasma orbs side by side, white-hot in a blue glow, as the shots look
    for (const auto& [ox, oy] : {std::pair{8.0, 12.0}, std::pair{16.0, 12.0}})
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x) {
                const double d = std::hypot(x - ox, y - oy);
                if (d <= 1.6)
                    c.Paint(x, y, Rgb{245, 250, 255});
                else if (d <= 3.6)
                    c.Paint(x, y, art::Mix(Rgb{150, 210, 255}, Rgb{60, 140, 255}, (d - 1.6) / 2.0));
            }
    return c;
}

Canvas PowerBeam() {  // green diamond crossed by bright beam lines
    Canvas c(25, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            const int d = std::abs(x - 12) + std::abs(y - 12);
            if (d <= 11.6) c.Paint(x, y, d > 10 ? Rgb{20, 110, 30} : Rgb{40, 170, 60});
            if (d <= 9 && (y == 9 || y == 12 || y == 15)) c.Paint(x, y, Rgb{220, 255, 150});
        }
    return c;
}

Canvas PowerLife() {  // red cross on a white circle: health
    Canvas c(25, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            const double d = std::hypot(x - 12, y - 12);
            if (d <= 11.6) c.Paint(x, y, d > 10.6 ? Rgb{190, 190, 190} : Rgb{245, 245, 245});
        }
    for (int a = 5; a < 20; ++a)
        for (int b = 9; b < 16; ++b) c.Paint(b, a, Rgb{220, 20, 30}), c.Paint(a, b, Rgb{220, 20, 30});
    return c;
}

Canvas PowerRate() {  // yellow double chevron on a purple hexagon: faster fire
    Canvas c(25, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            const double dx = std::abs(x - 12.0), dy = std::abs(y - 12.0);
            if (dy <= 11.5 && dx <= 12 - dy * 0.5 + 0.5 && dx <= 11.5)
                c.Paint(x, y, dx + dy * 0.5 > 10.5 ? Rgb{90, 30, 120} : Rgb{150, 60, 190});
        }
    for (int k = 0; k < 2; ++k)
        for (int x = 5; x < 20; ++x) {
            const int top = 4 + k * 7 + std::abs(x - 12) / 2 * 0 + (12 - std::abs(x - 12)) * 0;
            const int yy = top + std::abs(x - 12) / 2 * 1;
            for (int t = 0; t < 3; ++t) c.Paint(x, yy + t, Rgb{255, 230, 40});
        }
    return c;
}

// 8-bit effects: index 0 is the key (black); every other index is a visible colour.
// Indices 1..159 run from dark red through orange and yellow to white heat; 160..255 are smoke,
// from dark to pale grey with a faint warm cast.
constexpr int kSmokeFirst = 160;

std::vector<Rgb> FirePalette() {
    std::vector<Rgb> p(256);
    for (int i = 1; i < kSmokeFirst; ++i) {
        const double t = (i - 1) / static_cast<double>(kSmokeFirst - 2);
        const double r = 90 + 165 * std::min(1.0, t * 1.8);
        const double g = 20 + 235 * std::clamp((t - 0.2) * 1.5, 0.0, 1.0);
        const double b = 10 + 245 * std::clamp((t - 0.7) * 3.3, 0.0, 1.0);
        p[static_cast<std::size_t>(i)] = Rgb::From(r, g, b);
    }
    for (int i = kSmokeFirst; i < 256; ++i) {
        const double t = (i - kSmokeFirst) / static_cast<double>(255 - kSmokeFirst);
        const double v = 40 + 130 * t;
        p[static_cast<std::size_t>(i)] = Rgb::From(v + 8, v + 3, v);
    }
    return p;
}

// Index 1 is the faint light's dim warm tone, the unlit pixels of the glow's dither; 2 to 255 hot light.
std::vector<Rgb> SparkPalette() {
    std::vector<Rgb> p(256);
    p[1] = kEmber;
    for (int i = 2; i < 256; ++i) p[static_cast<std::size_t>(i)] = HotColour((i - 2) / 253.0);
    return p;
}

// An explosion: a white flash, a fireball that swells and cools, then burns out inside its own
// smoke: the rim goes to billowing soot while the core still glows, the glow sinks to a few embers
// in the thick of the cloud, and the smoke, lit from the upper left in three tones (soot, grey,
// pale tops), breaks into ragged wisps that thin to a few pixels, so enemies behind it show
// through more and more.
std::vector<std::uint8_t> Explosion() {
    constexpr int kS = 128, kFrames = 12, kFirstSmoke = 5;
    // the cloud's share of the picture, frame 5 to 11 (fire and smoke together)
    constexpr double kCover[7] = {0.42, 0.28, 0.16, 0.085, 0.04, 0.018, 0.007};
    // how much of the cloud still glows, frame 5 to 8: the fire dies inside the smoke, not at once
    constexpr double kGlow[4] = {0.74, 0.48, 0.34, 0.15};
    std::vector<std::uint8_t> idx(static_cast<std::size_t>(kS * kFrames * kS));
    auto put = [&](int f, int x, int y, int i) {
        idx[static_cast<std::size_t>(y * kS * kFrames + f * kS + x)] = static_cast<std::uint8_t>(i);
    };
    constexpr int kSoot = kSmokeFirst, kGrey = kSmokeFirst + 40, kPale = kSmokeFirst + 80;
    for (int f = 0; f < kFrames; ++f) {
        if (f >= kFirstSmoke) {
            // Billows drifting outward under a soft fall-off from the middle, with finer ragged
            // noise over them: of all the pixels, the densest are kept, as many as the frame's
            // share, so the cloud's edge is the noise's own ragged outline and the thinning is exact.
            const double t = (f - kFirstSmoke) / 6.0;
            const double cover = kCover[f - kFirstSmoke];
            // the fall-off's reach: a little beyond the cloud's edge while it is thick, wider as it
            // thins, so the last frames are scattered wisps rather than one shrinking blob
            const double radius = std::max(1.15 * std::sqrt(cover * kS * kS / M_PI), 28 + 20 * t);
            const double pull = 1.0 / (1.0 + 0.3 * t);  // the noise is sampled nearer the middle: puffs move out
            std::vector<double> v(static_cast<std::size_t>(kS * kS)), puffs(v.size());
            for (int y = 0; y < kS; ++y)
                for (int x = 0; x < kS; ++x) {
                    const double dx = x - 63.5, dy = y - 63.5;
                    const double fall = 0.55 * (dx * dx + dy * dy) / (radius * radius);
                    const int sx = static_cast<int>(std::lround(63.5 + dx * pull)) & 127;
                    const int sy = static_cast<int>(std::lround(63.5 + dy * pull)) & 127;
                    const double billow = art::PeriodicNoise(sx, sy, 128, 128, 4, 91) - 0.5;
                    const double rag = art::PeriodicNoise(x, y, 128, 128, 4, 203 + static_cast<std::uint32_t>(f)) - 0.5;
                    const auto i = static_cast<std::size_t>(y * kS + x);
                    puffs[i] = 2.2 * billow - fall;  // the big shapes, which the light models
                    v[i] = std::hypot(dx, dy) > 62 ? -9.0 : puffs[i] + 1.2 * rag;
                }
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end(), std::greater<>());
            const auto keep = static_cast<std::size_t>(cover * kS * kS);
            const double cut = sorted[keep];
            // the glowing core: dense pixels near the middle, broken up by noise, as many as the frame's glow
            const int glowAt = f - kFirstSmoke;
            auto glowScore = [&](int x, int y) {
                return v[static_cast<std::size_t>(y * kS + x)] - 0.008 * std::hypot(x - 63.5, y - 63.5) +
                       0.3 * (art::PeriodicNoise(x, y, 128, 128, 3, 811) - 0.5);
            };
            // lit from the upper left: a puff is pale where it rises toward the light's far side
            auto light = [&](int x, int y) {
                const auto i = static_cast<std::size_t>(y * kS + x);
                const double before = x >= 2 && y >= 2 ? puffs[i - 2 * kS - 2] : puffs[i] - 0.2;
                return 3.0 * (puffs[i] - before) + 0.35 * (v[i] - cut);
            };
            std::vector<double> glowRank, lightRank;
            for (int y = 0; y < kS; ++y)
                for (int x = 0; x < kS; ++x) {
                    if (v[static_cast<std::size_t>(y * kS + x)] <= cut) continue;
                    glowRank.push_back(glowScore(x, y));
                    lightRank.push_back(light(x, y));
                }
            std::sort(glowRank.begin(), glowRank.end(), std::greater<>());
            std::sort(lightRank.begin(), lightRank.end());
            const double glowCut =
                glowAt < 4 ? glowRank[static_cast<std::size_t>(kGlow[glowAt] * static_cast<double>(glowRank.size()))]
                           : 1e9;
            // the smoke's three tones by rank of its light: soot in the shade, grey, pale tops
            auto rankOf = [&](double value) {
                return static_cast<double>(std::lower_bound(lightRank.begin(), lightRank.end(), value) -
                                           lightRank.begin()) /
                       static_cast<double>(lightRank.size());
            };
            for (int y = 0; y < kS; ++y)
                for (int x = 0; x < kS; ++x) {
                    const double here = v[static_cast<std::size_t>(y * kS + x)];
                    if (here <= cut) continue;
                    const double score = glowScore(x, y);
                    if (score > glowCut) {
                        // the core cools from orange through red to a dim red that breaks up:
                        // hotter in its thick and where it faces the light, and from frame 7 on
                        // its coolest pixels give way to soot, so the last glow is a few coals
                        const double inner = std::min(1.0, (score - glowCut) / 0.8);
                        const double shade = std::clamp(1.0 + 0.6 * light(x, y), 0.7, 1.35);
                        constexpr double kCoreHeat[4] = {0.5, 0.38, 0.27, 0.17};
                        const double hot = kCoreHeat[glowAt] * (0.6 + 0.7 * inner) * shade;
                        if (glowAt < 2 || GlowLit(f * kS + x, y, 1.25 - 0.25 * glowAt + inner)) {
                            put(f, x, y, 1 + static_cast<int>(std::clamp(hot, 0.02, 1.0) * 157));
                            continue;
                        }
                    }
                    // the smoke thins as it ages: at its edge it is dithered away, and frame by
                    // frame fewer of its pixels are drawn even in its thick, so what is behind it
                    // shows through
                    const double density = 1.0 - 0.55 * t;
                    if (!GlowLit(f * kS + x, y, density * std::min(1.0, (here - cut) / (0.1 + 0.35 * t)))) continue;
                    const double r = rankOf(light(x, y));
                    const double grain = art::PeriodicNoise(x, y, 128, 128, 2, 577) - 0.5;
                    int tone = r < 0.4    ? kSoot + static_cast<int>(r * 40)
                               : r < 0.75 ? kGrey + static_cast<int>((r - 0.4) * 40)
                                          : kPale + static_cast<int>((r - 0.75) * 50);
                    tone += static_cast<int>(grain * 8) - static_cast<int>(20 * t);  // the cloud darkens as it thins
                    put(f, x, y, std::clamp(tone, kSmokeFirst, 255));
                }
            continue;
        }
        // One noise field for every frame, and the smoke's own billows weighing more frame by
        // frame, so the ball grows into the cloud's shape without a jump.
        const double t = f == 0 ? 0.0 : (f - 1) / 4.0;
        for (int y = 0; y < kS; ++y)
            for (int x = 0; x < kS; ++x) {
                const double dx = x - 63.5, dy = y - 63.5;
                const double d = std::hypot(dx, dy);
                const double n = art::PeriodicNoise(x, y, 128, 128, 3, 5);
                const int gx = f * kS + x;
                if (f == 0) {  // the flash: a white-hot core, its light falling off in rays and a dither
                    const double angle = std::atan2(dy, dx);
                    const double ray = std::pow(std::abs(std::cos(angle * 3 + 0.4)), 12.0);
                    const double glow = std::exp(-d * d / 150.0) + 0.7 * ray * std::max(0.0, 1.0 - d / 40.0) +
                                        0.35 * std::max(0.0, 1.0 - d / 30.0) * n;
                    if (d <= 9 * (0.85 + 0.3 * n))
                        put(f, x, y, 159 - static_cast<int>(12 * d / 9));
                    else if (GlowLit(gx, y, glow * 1.4))
                        put(f, x, y, 60 + static_cast<int>(std::clamp(glow, 0.0, 1.0) * 99));
                    continue;
                }
                const double billow = art::PeriodicNoise(x, y, 128, 128, 4, 91) - 0.5;
                const double edge = (30 + 24 * std::sqrt(t)) * (1.0 + (0.5 + 1.1 * t) * billow + 0.25 * (n - 0.5));
                if (d > edge + 5) continue;
                if (d > edge) {  // a fringe of light round the ball, thinning outward
                    if (GlowLit(gx, y, 0.7 * (1.0 - (d - edge) / 5.0)))
                        put(f, x, y, 1 + static_cast<int>((0.55 - 0.25 * t) * 157));
                    continue;
                }
                // shaded: brighter where the fire's billows face the light at the upper left
                const double before = art::PeriodicNoise(x - 3, y - 3, 128, 128, 3, 5);
                const double lit = std::clamp(1.0 + 2.2 * (n - before), 0.7, 1.3);
                const double heat = (0.92 - 0.5 * t) * (1.0 - 0.55 * d / edge) * (0.8 + 0.4 * n) * lit;
                put(f, x, y, 1 + static_cast<int>(std::clamp(heat, 0.02, 1.0) * 157));
            }
    }
    return idx;
}

// A hit spark: a hot flash that bursts into a four-ray star, then shrinks and dims to a last ember,
// which stays up until the effect ends, so it must be small. Its outline is a hit mask and stays;
// inside it the light is a white core and thin rays, and what is faint is dithered into the sky's
// tone, so sparks stacked on a target read as a spray, not as a brown column.
std::vector<std::uint8_t> Spark() {
    constexpr int kS = 64, kFrames = 12;
    constexpr double kSize[kFrames] = {0.8, 1.0, 0.9, 0.75, 0.6, 0.48, 0.38, 0.3, 0.23, 0.17, 0.12, 0.08};
    std::vector<std::uint8_t> idx(static_cast<std::size_t>(kS * kFrames * kS));
    for (int f = 0; f < kFrames; ++f) {
        const double k = kSize[f];
        const double bright = f < 2 ? 1.0 : 1.0 - 0.6 * (f - 1) / (kFrames - 2.0);
        const double turn = f * 0.06;
        for (int y = 0; y < kS; ++y)
            for (int x = 0; x < kS; ++x) {
                const double dx = x - 31.5, dy = y - 31.5;
                const double d = std::hypot(dx, dy);
                const double angle = std::atan2(dy, dx) + turn;
                const double ray = std::pow(std::abs(std::cos(angle * 2)), 14.0) +
                                   0.55 * std::pow(std::abs(std::sin(angle * 2)), 20.0);
                const double core = std::max(0.0, 1.25 - d / (10.0 * k));
                double v = std::max(core, std::min(1.0, ray) * std::max(0.0, 1.0 - d / (30.0 * k)));
                if (v < 0.12) continue;
                v *= bright;
                const int gx = f * kS + x;
                const bool lit = GlowLit(gx, y, std::pow(std::min(1.0, v / 0.55), 1.6));
                idx[static_cast<std::size_t>(y * kS * kFrames + gx)] =
                    lit ? static_cast<std::uint8_t>(2 + std::min(253.0, std::pow(v, 0.7) * 253)) : std::uint8_t{1};
            }
    }
    return idx;
}

// ---- contact sheet --------------------------------------------------------------------------

struct SheetEntry {
    Canvas Pixels;
    std::vector<bool> Opaque;
    int PatternWidth;
    int Scale;
};

void WriteContactSheet(const std::filesystem::path& path, const std::vector<SheetEntry>& entries) {
    constexpr int kWidth = 1640, kGap = 6;
    // lay entries out left to right, wrapping rows
    struct Placed {
        int x, y;
    };
    std::vector<Placed> at;
    int x = kGap, y = kGap, rowHeight = 0;
    for (const SheetEntry& e : entries) {
        const int patterns = e.Pixels.Width() / e.PatternWidth;
        const int w = patterns * (e.PatternWidth * e.Scale + 2);
        const int h = e.Pixels.Height() * e.Scale;
        if (x + w > kWidth) {
            x = kGap;
            y += rowHeight + kGap * 3;
            rowHeight = 0;
        }
        at.push_back({x, y});
        x += w + kGap * 4;
        rowHeight = std::max(rowHeight, h);
    }
    const int height = y + rowHeight + kGap;
    Canvas sheet(kWidth, height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < kWidth; ++px) sheet.Set(px, py, Rgb{40, 40, 48});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SheetEntry& e = entries[i];
        const int patterns = e.Pixels.Width() / e.PatternWidth;
        for (int p = 0; p < patterns; ++p) {
            const int ox = at[i].x + p * (e.PatternWidth * e.Scale + 2);
            for (int sy = 0; sy < e.Pixels.Height() * e.Scale; ++sy)
                for (int sx = 0; sx < e.PatternWidth * e.Scale; ++sx) {
                    const int srcX = p * e.PatternWidth + sx / e.Scale, srcY = sy / e.Scale;
                    const bool checker = ((sx / 4) + (sy / 4)) % 2 == 0;
                    const bool opaque = e.Opaque[static_cast<std::size_t>(srcY * e.Pixels.Width() + srcX)];
                    sheet.Set(ox + sx,
                              at[i].y + sy,
                              opaque    ? e.Pixels.At(srcX, srcY)
                              : checker ? Rgb{200, 200, 200}
                                        : Rgb{150, 150, 150});
                }
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << height << "\n255\n";
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const Rgb c = sheet.At(px, py);
            out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
        }
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::uint16_t Rgb565(Rgb c) { return static_cast<std::uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); }

// The sky is shown without a key, but the pixel test still treats key-coloured pixels as holes:
// keep every decoded pixel off the key's RGB565 value by lifting the few that land on it.
std::vector<std::uint8_t> SkyJpeg(Canvas& sky, Rgb key) {
    for (int round = 0; round < 20; ++round) {
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(sky, 92, true);
        const Canvas decoded = DecodeJpeg(jpeg);
        int hits = 0;
        for (int y = 0; y < sky.Height(); ++y)
            for (int x = 0; x < sky.Width(); ++x)
                if (Rgb565(decoded.At(x, y)) == Rgb565(key)) {
                    ++hits;
                    Rgb c = sky.At(x, y);
                    c.r = static_cast<std::uint8_t>(std::min(255, c.r + 8));
                    sky.Set(x, y, c);
                }
        if (hits == 0) return jpeg;
    }
    throw std::runtime_error("sky: decoded pixels keep landing on the key colour");
}

// ---- desktop icons --------------------------------------------------------------------------

// The player's fighter, level, on a dark rounded tile with a few stars; the corners stay clear.
// Drawn at four times the size and averaged down, so edges are smooth at every size. The ship is
// tools/render's render of its scene (1024 pixels square, the tile's supersampled size at 256),
// laid over the tile by its coverage. The result is RGBA written as PAM (ImageMagick turns it into PNG).
void WriteIcon(const std::filesystem::path& path, int size, const RgbaImage& ship) {
    constexpr int kIconSuper = 4;
    const int big = size * kIconSuper;
    Canvas c(big, big);
    const double margin = big / 32.0, radius = big / 5.0;
    auto insideTile = [&](double x, double y) {
        const double cx = std::clamp(x, margin + radius, big - margin - radius);
        const double cy = std::clamp(y, margin + radius, big - margin - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
    for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x) {
            if (!insideTile(x + 0.5, y + 0.5)) continue;
            const double t = static_cast<double>(y) / big;
            c.Set(x, y, art::Mix(Rgb{8, 10, 30}, Rgb{34, 26, 70}, t));
        }
    for (std::uint32_t i = 0; i < 14; ++i) {
        const double sx =
            margin + radius / 2 + static_cast<double>(art::Hash(i, 41) % 1000) / 1000.0 * (big - 2 * margin - radius);
        const double sy =
            margin + radius / 2 + static_cast<double>(art::Hash(i, 42) % 1000) / 1000.0 * (big - 2 * margin - radius);
        const double r = big / 256.0 * (1.5 + static_cast<double>(art::Hash(i, 43) % 3));
        for (int y = static_cast<int>(sy - r); y <= static_cast<int>(sy + r); ++y)
            for (int x = static_cast<int>(sx - r); x <= static_cast<int>(sx + r); ++x) {
                const double d = std::hypot(x + 0.5 - sx, y + 0.5 - sy);
                if (d <= r && insideTile(x + 0.5, y + 0.5))
                    c.Set(x, y, art::Mix(c.At(x, y), Rgb{235, 240, 255}, 1.0 - d / r * 0.8));
            }
    }
    // the model spans 54 units across the wing tips; it fills most of the tile
    const double scale = big * 0.74 / 54.0;
    const double cx = big / 2.0, cy = big / 2.0 - 1.5 * scale;
    // engine glow trailing below the nozzles
    for (const double side : {-4.5, 4.5})
        for (int y = 0; y < big; ++y)
            for (int x = 0; x < big; ++x) {
                const double dx = (x + 0.5 - (cx + side * scale)) / (2.6 * scale);
                const double dy = (y + 0.5 - (cy + 21 * scale)) / (6.0 * scale);
                const double d = dx * dx + dy * dy;
                if (d >= 1 || y + 0.5 < cy + 19 * scale || !insideTile(x + 0.5, y + 0.5)) continue;
                c.Set(x, y, art::Mix(c.At(x, y), Rgb{255, 170, 60}, (1 - d) * 0.9));
            }
    if (ship.Width != 1024 || ship.Height != 1024)
        throw std::runtime_error("the icon's render is " + std::to_string(ship.Width) + " x " +
                                 std::to_string(ship.Height) + "; wants 1024 x 1024");
    const int step = 1024 / big;
    for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x) {
            double sum[3] = {0, 0, 0}, alpha = 0;
            for (int sy = 0; sy < step; ++sy)
                for (int sx = 0; sx < step; ++sx) {
                    const std::uint8_t* p =
                        &ship.Pixels[(static_cast<std::size_t>(y * step + sy) * 1024 + static_cast<std::size_t>(x * step + sx)) * 4];
                    const double a = p[3] / 255.0;
                    for (int k = 0; k < 3; ++k) sum[k] += ToLinear(p[k]) * a;
                    alpha += a;
                }
            if (alpha <= 0) continue;
            const double n = step * step;
            alpha /= n;
            const Rgb under = c.Opaque(x, y) ? c.At(x, y) : Rgb{};
            auto over = [&](int k, double u) { return ToSrgb(sum[k] / n + (1 - alpha) * ToLinear(u)); };
            c.Set(x, y, Rgb::From(over(0, under.r), over(1, under.g), over(2, under.b)));
        }

    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << size << "\nHEIGHT " << size << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int sy = 0; sy < kIconSuper; ++sy)
                for (int sx = 0; sx < kIconSuper; ++sx) {
                    const int px = x * kIconSuper + sx, py = y * kIconSuper + sy;
                    if (!c.Opaque(px, py)) continue;
                    const Rgb p = c.At(px, py);
                    r += p.r, g += p.g, b += p.b, ++n;
                }
            const int half = n / 2;
            out.put(static_cast<char>(n ? (r + half) / n : 0)).put(static_cast<char>(n ? (g + half) / n : 0));
            out.put(static_cast<char>(n ? (b + half) / n : 0))
                .put(static_cast<char>((n * 255 + kIconSuper * kIconSuper / 2) / (kIconSuper * kIconSuper)));
        }
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    Renders renders;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rendered" && i + 1 < argc)
            renders.Folder = argv[++i];
        else
            args.emplace_back(argv[i]);
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: talverines-art <images dir> [contact-sheet.ppm [icons dir]] [--rendered DIR]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = args[0];
        renders.Images = dir;
        std::filesystem::create_directories(dir);
        std::vector<SheetEntry> sheet;

        Canvas sky = Sky();
        RequireRow(kImageSky, sky.Width(), sky.Height(), 24);
        const std::vector<std::uint8_t> jpeg = SkyJpeg(sky, KeyOf(RowOf(kImageSky)));
        WriteFile(dir / "00.jpg", jpeg);
        {
            Canvas decoded = DecodeJpeg(jpeg);
            sheet.push_back({std::move(decoded),
                             std::vector<bool>(static_cast<std::size_t>(sky.Width() * sky.Height()), true),
                             sky.Width(),
                             1});
        }

        std::vector<Picture> pictures;
        pictures.push_back(Bitmap24(kImageShipBankLeft, renders.Paint(Fighter(-1), 56, "ship-left", kImageShipBankLeft)));
        pictures.push_back(Bitmap24(kImagePlasmaShot, GlowingEdge(Glow(16, 16, 7.3, 7.3, Rgb{240, 250, 255}, Rgb{40, 120, 255}), 0.6, Rgb{40, 90, 200})));
        pictures.push_back(Bitmap24(kImageShip, renders.Paint(Fighter(1), 56, "ship", kImageShip)));
        pictures.push_back(Bitmap24(kImageFlame, EngineFlame()));
        pictures.push_back(Bitmap24(kImageEnemyCommon, renders.Paint(Enemy150(), 80, "raider", kImageEnemyCommon)));
        pictures.push_back(Bitmap24(kImageEnemyHeavy, renders.Paint(Enemy300(), 87, "gunship", kImageEnemyHeavy)));
        pictures.push_back(Bitmap24(kImageEnemyFast, renders.Paint(Enemy80(), 80, "dart", kImageEnemyFast)));
        pictures.push_back(Bitmap8(kImageExplosion, Explosion(), FirePalette()));
        pictures.push_back(Bitmap24(kImagePlayer2, renders.Paint(Player2(), 54, "fighter2", kImagePlayer2)));
        pictures.push_back(Bitmap24(kImagePowerUpDamage, Embossed(PowerDamage())));
        pictures.push_back(Bitmap24(kImageEnemyShot, GlowingEdge(EnemyShot(), 0.75, kEnemyShotRing)));
        pictures.push_back(Bitmap24(kImagePowerUpRocket, Embossed(PowerRocket())));
        pictures.push_back(Bitmap24(kImagePowerUpPlasma, Embossed(PowerPlasma())));
        pictures.push_back(Bitmap24(kImageRocketShot, Rocket()));
        pictures.push_back(Bitmap24(kImageBeamShot, GlowingEdge(BeamBolt(), 0.6, Rgb{30, 130, 50})));
        pictures.push_back(Bitmap24(kImagePowerUpBeam, Embossed(PowerBeam())));
        pictures.push_back(Bitmap24(kImagePowerUpHeal, Embossed(PowerLife())));
        pictures.push_back(Bitmap8(kImageSpark, Spark(), SparkPalette()));
        pictures.push_back(Bitmap24(kImagePowerUpElectro, Embossed(PowerRate())));
        pictures.push_back(Bitmap24(kImageElectroShot, ElectricBolt()));

        for (Picture& p : pictures) {
            const int w = p.Pixels.Width(), h = p.Pixels.Height();
            std::vector<bool> opaque(static_cast<std::size_t>(w * h));
            char name[16];
            std::snprintf(name, sizeof name, "%02d.bmp", p.Index);
            if (p.Indices.empty()) {
                std::vector<std::uint8_t> rgb;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const Rgb c = p.Pixels.At(x, y);
                        rgb.insert(rgb.end(), {c.r, c.g, c.b});
                        opaque[static_cast<std::size_t>(y * w + x)] = p.Pixels.Opaque(x, y);
                    }
                WriteFile(dir / name, EncodeBmp(w, h, 24, rgb, {}));
            } else {
                for (std::size_t i = 1; i < p.Palette.size(); ++i) p.Palette[i] = art::AwayFromKey(p.Palette[i], p.Key);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const std::uint8_t i = p.Indices[static_cast<std::size_t>(y * w + x)];
                        p.Pixels.Set(x, y, p.Palette[i]);
                        opaque[static_cast<std::size_t>(y * w + x)] = i != 0;
                    }
                WriteFile(dir / name, EncodeBmp(w, h, 8, p.Indices, p.Palette));
            }
            const int scale = w * 2 <= 800 && h <= 64 ? 2 : 1;
            sheet.push_back({p.Pixels, std::move(opaque), p.PatternWidth, scale});
        }
        if (args.size() > 1) WriteContactSheet(args[1], sheet);
        if (args.size() > 2) {
            const std::filesystem::path icons = args[2];
            std::filesystem::create_directories(icons);
            const std::filesystem::path render = renders.Folder / "icon-0.pam";
            for (const int size : {64, 128, 256}) {
                const std::filesystem::path icon = icons / ("talverines-" + std::to_string(size) + ".pam");
                std::filesystem::remove(icon);  // no render: none written, and the stored icons stay
                if (!renders.Folder.empty() && std::filesystem::exists(render)) WriteIcon(icon, size, ReadPam(render));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talverines-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
