// Prints, per picture, the figures that say whether the embedded art reads as it should in play,
// and exits 1 when one of them does not hold:
//   - every hull in play (the three enemies and the player's ship) stands out from the sky: the mean
//     relative luminance of its opaque pixels against the sky's mean, as WCAG computes contrast, is
//     at least 4 : 1;
//   - the hit spark flashes early, then shrinks and fades: its last three frames hold at most a
//     fifth, its last frame (which stays up until the effect ends) at most a tenth, of the opaque
//     pixels of its largest frame; from its third frame on it is light and dark, no brown: at most
//     2 % of its pixels a dimmed orange (which stacked sparks pile into dull columns);
//   - the explosion opens with its brightest frame, dies from fire into smoke without a jump (from
//     its widest frame on, the mean colour's saturation moves by at most 0.3, and the share of
//     its pixels still glowing falls by at most 0.3, from frame to frame), its smoke in frames 6
//     to 8 is ragged and toned, not a flat cut-out (an outline at least 1.8 times as long as a
//     disc's of the same area; no one of soot, grey and pale on more than 55 % of the smoke, two
//     of them on a sixth of it or more), and it ends as smoke covering at most 1 % of the picture;
//   - the engine flame ages: pixels fall frame by frame, the last frame at most 15 % of the first's
//     pixels and 40 % of its luminance; and it tapers (each jet narrows away from the nozzle);
//   - the plasma power-up wears its weapon's blue and stands out from the sky;
//   - every hull (both of the player's bank strips, the three enemies, the second fighter) is lit,
//     not filled: at least 200 RGB565 colours over its opaque pixels, a shadow side (a tenth of its
//     pixels at 60 % of the median luminance or less) and a highlight (a fiftieth at twice the
//     median or more). A flat fill with a rim fails all three.
//   - the hit masks stay as they were: the opaque pixels of every picture the game's pixel-exact
//     hits compare (all but the sky and the explosion, whose hits no rule acts on) hash to the
//     values recorded here, so a repaint cannot move a hit (nor the golden trace).
// Opacity is decided as the game decides it: a pixel is a hole when its RGB565 value is the key's.
//   talverines-check-art
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "media/image_list.hpp"
#include "platform/surface.hpp"

namespace {

struct Rgb {
    double R = 0, G = 0, B = 0;
};

double Linear(double channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Rgb& c) { return 0.2126 * Linear(c.R) + 0.7152 * Linear(c.G) + 0.0722 * Linear(c.B); }

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// One picture as the game sees it: its colours and which pixels are opaque.
struct Picture {
    int Width = 0, Height = 0, PatternWidth = 0;
    std::vector<Rgb> Colours;
    std::vector<bool> Opaque;

    int Patterns() const { return Width / PatternWidth; }
    bool OpaqueAt(int pattern, int x, int y) const {
        return Opaque[static_cast<std::size_t>(y * Width + pattern * PatternWidth + x)];
    }
    const Rgb& At(int pattern, int x, int y) const {
        return Colours[static_cast<std::size_t>(y * Width + pattern * PatternWidth + x)];
    }

    int OpaqueCount(int pattern) const {
        int n = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < PatternWidth; ++x) n += OpaqueAt(pattern, x, y);
        return n;
    }
    double MeanLuminance(int pattern, bool opaqueOnly = true) const {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < PatternWidth; ++x)
                if (!opaqueOnly || OpaqueAt(pattern, x, y)) sum += Luminance(At(pattern, x, y)), ++n;
        return n ? sum / n : 0;
    }
    Rgb MeanColour(int pattern) const {
        Rgb sum;
        int n = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < PatternWidth; ++x)
                if (OpaqueAt(pattern, x, y)) {
                    const Rgb& c = At(pattern, x, y);
                    sum.R += c.R, sum.G += c.G, sum.B += c.B, ++n;
                }
        return n ? Rgb{sum.R / n, sum.G / n, sum.B / n} : Rgb{};
    }
};

Picture Load(GameImage index) {
    const PictureEntry& entry = GameCatalogue()[static_cast<std::size_t>(index)];
    const platform::DecodedPicture decoded = DecodeCataloguePicture(entry, "image " + std::to_string(index));
    Picture p;
    p.Width = decoded.Width;
    p.Height = decoded.Height;
    p.PatternWidth = entry.PatternWidth > 0 ? entry.PatternWidth : decoded.Width;
    const std::uint16_t key = KeyValue(entry.TransparentColor);
    for (int i = 0; i < p.Width * p.Height; ++i) {
        std::uint8_t r, g, b;
        if (decoded.BitCount == 8) {
            const auto& c = decoded.Palette[decoded.Pixels[static_cast<std::size_t>(i)]];
            r = c[0], g = c[1], b = c[2];
        } else {
            r = decoded.Pixels[static_cast<std::size_t>(i) * 3];
            g = decoded.Pixels[static_cast<std::size_t>(i) * 3 + 1];
            b = decoded.Pixels[static_cast<std::size_t>(i) * 3 + 2];
        }
        p.Colours.push_back(Rgb{static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)});
        p.Opaque.push_back(!entry.Transparent || ToRgb565(r, g, b) != key);
    }
    return p;
}

int g_failures = 0;

void Verdict(bool ok, const std::string& what) {
    std::printf("  %-4s %s\n", ok ? "ok" : "FAIL", what.c_str());
    if (!ok) ++g_failures;
}

std::string Fmt(const char* format, double a, double b = 0, double c = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

void PrintCounts(const Picture& p, int largest) {
    std::printf("  opaque pixels per frame:");
    for (int f = 0; f < p.Patterns(); ++f) std::printf(" %d", p.OpaqueCount(f));
    std::printf("  (largest %d)\n", largest);
}

int Largest(const Picture& p) {
    int most = 0;
    for (int f = 0; f < p.Patterns(); ++f) most = std::max(most, p.OpaqueCount(f));
    return most;
}

void CheckContrast(double skyLuminance) {
    const struct {
        GameImage Index;
        const char* Name;
    } kActors[] = {{kImageEnemyCommon, "red raider"},
                   {kImageEnemyHeavy, "gunship"},
                   {kImageEnemyFast, "dart"},
                   {kImageShip, "player's ship"}};
    for (const auto& a : kActors) {
        const Picture p = Load(a.Index);
        const double lum = p.MeanLuminance(0);
        const double ratio = Contrast(lum, skyLuminance);
        std::printf(
            "image %d, %s: mean luminance %.4f, contrast against the sky %.2f : 1\n", a.Index, a.Name, lum, ratio);
        Verdict(ratio >= 4.0, "at least 4 : 1");
    }
}

// Orange dimmed until it reads as brown: red leading, saturated, and nowhere near full brightness.
bool Brown(const Rgb& c) {
    const double top = std::max({c.R, c.G, c.B}), bottom = std::min({c.R, c.G, c.B});
    return c.R >= c.G && c.G >= c.B && top >= 60 && top < 200 && (top - bottom) / top >= 0.45;
}

void CheckSpark() {
    const Picture p = Load(kImageSpark);
    const int largest = Largest(p), n = p.Patterns();
    std::printf("image 18, hit spark:\n");
    PrintCounts(p, largest);
    int peak = 0;
    for (int f = 0; f < n; ++f)
        if (p.OpaqueCount(f) == largest) peak = f;
    int lastThree = 0;
    for (int f = n - 3; f < n; ++f) lastThree = std::max(lastThree, p.OpaqueCount(f));
    Verdict(peak < n / 3, Fmt("largest frame %.0f lies in the first third (the flash)", peak));
    Verdict(lastThree * 5 <= largest, Fmt("last three frames at most %.0f of %.0f (a fifth)", lastThree, largest));
    Verdict(p.OpaqueCount(n - 1) * 10 <= largest,
            Fmt("last frame %.0f of %.0f (at most a tenth)", p.OpaqueCount(n - 1), largest));
    Verdict(p.MeanLuminance(n - 1) < p.MeanLuminance(0),
            Fmt("last frame dimmer than the first (luminance %.3f against %.3f)",
                p.MeanLuminance(n - 1),
                p.MeanLuminance(0)));
    int brown = 0, shown = 0;
    for (int f = 2; f < n; ++f)
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.PatternWidth; ++x)
                if (p.OpaqueAt(f, x, y)) ++shown, brown += Brown(p.At(f, x, y));
    Verdict(brown * 50 <= shown,
            Fmt("frames 3 on: %.0f of %.0f pixels brown (at most 2 %%: a bright core and rays, not a dull blot)",
                brown,
                shown));
}

double Saturation(const Rgb& c) {
    return (std::max({c.R, c.G, c.B}) - std::min({c.R, c.G, c.B})) / std::max(1.0, std::max({c.R, c.G, c.B}));
}

// Fire, as the explosion's palette has it after its flash: red to orange, far from the smoke's greys.
bool Glowing(const Rgb& c) { return c.R >= 80 && Saturation(c) >= 0.4; }

// Grey smoke's three tones by brightness: soot, grey, pale.
int Tone(const Rgb& c) {
    const double grey = (c.R + c.G + c.B) / 3;
    return grey < 75 ? 0 : grey < 120 ? 1 : 2;
}

void CheckExplosion() {
    const Picture p = Load(kImageExplosion);
    const int largest = Largest(p), n = p.Patterns();
    std::printf("image 8, explosion:\n");
    PrintCounts(p, largest);
    std::printf("  mean luminance per frame:");
    int brightest = 0;
    for (int f = 0; f < n; ++f) {
        std::printf(" %.3f", p.MeanLuminance(f));
        if (p.MeanLuminance(f) > p.MeanLuminance(brightest)) brightest = f;
    }
    std::printf("\n  saturation of the mean colour per frame:");
    int widest = 0;
    for (int f = 0; f < n; ++f)
        if (p.OpaqueCount(f) == largest) widest = f;
    double jump = 0;  // from the fireball at its widest on, as it dies into smoke
    for (int f = 0; f < n; ++f) {
        std::printf(" %.2f", Saturation(p.MeanColour(f)));
        if (f > widest) jump = std::max(jump, std::abs(Saturation(p.MeanColour(f)) - Saturation(p.MeanColour(f - 1))));
    }
    std::printf("\n  share of the pixels glowing per frame:");
    std::vector<double> glow(static_cast<std::size_t>(n), 0.0);
    double glowDrop = 0;
    for (int f = 0; f < n; ++f) {
        int lit = 0;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.PatternWidth; ++x) lit += p.OpaqueAt(f, x, y) && Glowing(p.At(f, x, y));
        glow[static_cast<std::size_t>(f)] = p.OpaqueCount(f) ? static_cast<double>(lit) / p.OpaqueCount(f) : 0.0;
        std::printf(" %.2f", glow[static_cast<std::size_t>(f)]);
        if (f > widest)
            glowDrop = std::max(glowDrop, glow[static_cast<std::size_t>(f - 1)] - glow[static_cast<std::size_t>(f)]);
    }
    std::printf("\n");
    // frames 6 to 8, the thick smoke: its outline against a disc's, and its tones
    double leastRagged = 1e9, flattest = 0;
    int leastToned = 3;
    for (int f = 6; f <= 8 && f < n; ++f) {
        int area = 0, edge = 0, tones[3] = {0, 0, 0};
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.PatternWidth; ++x) {
                if (!p.OpaqueAt(f, x, y)) continue;
                ++area;
                if (!Glowing(p.At(f, x, y))) ++tones[Tone(p.At(f, x, y))];
                const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k)
                    edge += nx[k] < 0 || ny[k] < 0 || nx[k] >= p.PatternWidth || ny[k] >= p.Height ||
                            !p.OpaqueAt(f, nx[k], ny[k]);
            }
        const double ragged = area ? edge / (2 * std::sqrt(M_PI * area)) : 0;  // a disc's outline is 2 sqrt(pi A)
        const int smoke = tones[0] + tones[1] + tones[2];
        int toned = 0, commonest = 0;
        for (int t : tones) {
            toned += smoke > 0 && t * 6 >= smoke;
            commonest = std::max(commonest, t);
        }
        std::printf("  frame %d: outline %.2f times a disc's; soot %d, grey %d, pale %d of %d smoke pixels\n",
                    f,
                    ragged,
                    tones[0],
                    tones[1],
                    tones[2],
                    smoke);
        leastRagged = std::min(leastRagged, ragged);
        leastToned = std::min(leastToned, toned);
        flattest = std::max(flattest, smoke ? static_cast<double>(commonest) / smoke : 1.0);
    }
    const Rgb smoke = p.MeanColour(n - 1);
    std::printf("  last frame's mean colour %.0f, %.0f, %.0f", smoke.R, smoke.G, smoke.B);
    std::printf(" (saturation %.2f)\n", Saturation(smoke));
    const int picture = p.PatternWidth * p.Height;
    Verdict(brightest == 0, Fmt("opens with its brightest frame (brightest is frame %.0f)", brightest));
    Verdict(jump <= 0.3,
            Fmt("largest change of saturation between frames from the widest on %.2f (at most 0.3: no jump)", jump));
    Verdict(glowDrop <= 0.3,
            Fmt("largest fall of the glowing share between frames from the widest on %.2f (at most 0.3: the fire "
                "dies inside the smoke, not at once)",
                glowDrop));
    Verdict(leastRagged >= 1.8,
            Fmt("frames 6 to 8: outline at least %.2f times a disc's (at least 1.8: ragged)", leastRagged));
    Verdict(flattest <= 0.55 && leastToned >= 2,
            Fmt("frames 6 to 8: the commonest tone on at most %.0f %% of the smoke (55 %%), %.0f tones on a sixth "
                "or more (at least 2)",
                100 * flattest,
                leastToned));
    Verdict(p.OpaqueCount(n - 1) * 100 <= picture,
            Fmt("last frame %.0f pixels of %.0f (at most 1 %%)", p.OpaqueCount(n - 1), picture));
    Verdict(Saturation(smoke) < 0.5, "ends grey like smoke, not as glowing chunks (saturation below 0.5)");
}

// Light on a hull shows as a spread of tones: the median lit plate, a shadow side well under it and
// speculars well over it; and as many colours as the light's gradients and the dither lay down.
void CheckHulls() {
    const struct {
        GameImage Index;
        const char* Name;
    } kHulls[] = {{kImageShipBankLeft, "player's ship, banking left"},
                  {kImageShip, "player's ship, banking right"},
                  {kImageEnemyCommon, "red raider"},
                  {kImageEnemyHeavy, "gunship"},
                  {kImageEnemyFast, "dart"},
                  {kImagePlayer2, "second fighter"}};
    for (const auto& h : kHulls) {
        const Picture p = Load(h.Index);
        std::set<std::uint16_t> colours;
        int fewest = 1 << 30;
        double leastShadow = 1e9, leastHighlight = 1e9;
        for (int f = 0; f < p.Patterns(); ++f) {
            std::set<std::uint16_t> own;
            std::vector<double> lum;
            for (int y = 0; y < p.Height; ++y)
                for (int x = 0; x < p.PatternWidth; ++x) {
                    if (!p.OpaqueAt(f, x, y)) continue;
                    const Rgb& c = p.At(f, x, y);
                    const auto v = ToRgb565(static_cast<std::uint8_t>(c.R), static_cast<std::uint8_t>(c.G),
                                            static_cast<std::uint8_t>(c.B));
                    colours.insert(v);
                    own.insert(v);
                    lum.push_back(Luminance(c));
                }
            std::sort(lum.begin(), lum.end());
            auto at = [&lum](double q) { return lum[static_cast<std::size_t>(q * static_cast<double>(lum.size() - 1))]; };
            fewest = std::min(fewest, static_cast<int>(own.size()));
            leastShadow = std::min(leastShadow, at(0.5) / std::max(at(0.1), 1e-6));
            leastHighlight = std::min(leastHighlight, at(0.98) / std::max(at(0.5), 1e-6));
        }
        std::printf("image %d, %s: %zu RGB565 colours (fewest in a frame %d); median luminance over the shadow "
                    "tenth's %.2f times, the highlight fiftieth's over the median %.2f times\n",
                    h.Index, h.Name, colours.size(), fewest, leastShadow, leastHighlight);
        Verdict(colours.size() >= 200, Fmt("%.0f colours (at least 200)", static_cast<double>(colours.size())));
        Verdict(leastShadow >= 1.0 / 0.6 && leastHighlight >= 2.0,
                "a shadow side (median at least 1.67 times the darkest tenth) and a highlight (the brightest fiftieth "
                "at least twice the median) in every frame");
    }
}

// FNV-1a over a picture's size and which of its pixels are opaque.
std::uint64_t MaskHash(const Picture& p) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(p.Width));
    mix(static_cast<std::uint64_t>(p.Height));
    for (bool o : p.Opaque) mix(o ? 1 : 0);
    return h;
}

// The masks the game's pixel-exact hits compare. Change one only with the rules' figures in mind:
// a moved mask moves hits, the golden trace and the recorded games.
void CheckMasks() {
    const struct {
        GameImage Index;
        std::uint64_t Hash;
    } kMasks[] = {
        {kImageShipBankLeft, 0x77adf0229d263ac7ull},  {kImagePlasmaShot, 0xd05521697efe4f89ull},
        {kImageShip, 0xc54f847f5e11809full},          {kImageFlame, 0xc09399e88c025900ull},
        {kImageEnemyCommon, 0x1f52c64e5997a2b5ull},   {kImageEnemyHeavy, 0xb3fd616e8f510edcull},
        {kImageEnemyFast, 0xb6cb383d1b712a87ull},     {kImagePlayer2, 0x557292464ad80686ull},
        {kImagePowerUpDamage, 0x1f01360050b2225aull}, {kImageEnemyShot, 0xd05521697efe4f89ull},
        {kImagePowerUpRocket, 0x50bca1782490329aull}, {kImagePowerUpPlasma, 0x50bca1782490329aull},
        {kImageRocketShot, 0xcf2fd2890e13520eull},    {kImageBeamShot, 0x9403c3ccf17e94baull},
        {kImagePowerUpBeam, 0xc5d33ef068d1ea22ull},   {kImagePowerUpHeal, 0x50bca1782490329aull},
        {kImageSpark, 0xc2f33b8c3d626d15ull},         {kImagePowerUpElectro, 0x1941a2f7e0736772ull},
        {kImageElectroShot, 0xf34a6f7afa4c326dull},
    };
    std::printf("hit masks:\n");
    int moved = 0;
    for (const auto& m : kMasks) {
        const std::uint64_t h = MaskHash(Load(m.Index));
        if (h != m.Hash) {
            std::printf("  image %d: mask hash %016llx, recorded %016llx\n",
                        m.Index,
                        static_cast<unsigned long long>(h),
                        static_cast<unsigned long long>(m.Hash));
            ++moved;
        }
    }
    Verdict(moved == 0, Fmt("masks moved: %.0f of %.0f", moved, static_cast<double>(std::size(kMasks))));
}

// The flame's frames are its age: each has fewer pixels than the one before, the last a small,
// dim ember; and each jet narrows away from the nozzle (the left and right jet split at the
// pattern's middle column).
void CheckFlame() {
    const Picture p = Load(kImageFlame);
    const int n = p.Patterns();
    std::printf("image 4, engine flame:\n");
    PrintCounts(p, Largest(p));
    std::printf("  mean luminance per frame:");
    for (int f = 0; f < n; ++f) std::printf(" %.3f", p.MeanLuminance(f));
    std::printf("\n");
    int growing = 0, widening = 0;
    for (int f = 0; f < n; ++f) {
        if (f > 0 && p.OpaqueCount(f) >= p.OpaqueCount(f - 1)) ++growing;
        for (int half = 0; half < 2; ++half) {
            int previous = p.PatternWidth;
            for (int y = 0; y < p.Height; ++y) {
                int w = 0;
                for (int x = half * p.PatternWidth / 2; x < (half + 1) * p.PatternWidth / 2; ++x)
                    w += p.OpaqueAt(f, x, y);
                if (w > previous) ++widening;
                previous = w;
            }
        }
    }
    Verdict(growing == 0, Fmt("frames not smaller than the one before: %.0f (pixels fall frame by frame)", growing));
    Verdict(p.OpaqueCount(n - 1) * 100 <= p.OpaqueCount(0) * 15,
            Fmt("last frame %.0f of the first's %.0f pixels (at most 15 %%)", p.OpaqueCount(n - 1), p.OpaqueCount(0)));
    Verdict(p.MeanLuminance(n - 1) <= 0.4 * p.MeanLuminance(0),
            Fmt("last frame's luminance %.3f against the first's %.3f (at most 40 %%)",
                p.MeanLuminance(n - 1),
                p.MeanLuminance(0)));
    Verdict(widening == 0, Fmt("rows wider than the row nearer the nozzle: %.0f (a taper wants 0)", widening));
}

// The plasma power-up wears its weapon's blue, and like every power-up stands out from the sky.
void CheckPlasma(double skyLuminance) {
    const Picture plasma = Load(kImagePowerUpPlasma);
    const Rgb c = plasma.MeanColour(0);
    const Rgb shot = Load(kImagePlasmaShot).MeanColour(0);
    const double ratio = Contrast(plasma.MeanLuminance(0), skyLuminance);
    std::printf(
        "image 13, plasma power-up: mean colour %.0f, %.0f, %.0f (the plasma shot's %.0f, %.0f, %.0f), "
        "contrast against the sky %.2f : 1\n",
        c.R,
        c.G,
        c.B,
        shot.R,
        shot.G,
        shot.B,
        ratio);
    Verdict(c.B > 1.5 * c.R && c.B > 1.2 * c.G, "blue, as its weapon's shots are");
    Verdict(ratio >= 3.0, "at least 3 : 1 against the sky");
}

}  // namespace

int main() {
    try {
        const Picture sky = Load(kImageSky);
        const double skyLuminance = sky.MeanLuminance(0, false);
        std::printf("image 0, sky: mean luminance %.4f\n", skyLuminance);
        CheckContrast(skyLuminance);
        CheckHulls();
        CheckSpark();
        CheckExplosion();
        CheckFlame();
        CheckPlasma(skyLuminance);
        CheckMasks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talverines-check-art: %s\n", e.what());
        return 2;
    }
    std::printf("%s\n", g_failures ? "SOME FIGURES DO NOT HOLD" : "ALL FIGURES HOLD");
    return g_failures ? 1 : 0;
}
