// Prints, per picture, the figures that say whether the embedded art reads as it should in play,
// and exits 1 when one of them does not hold:
//   - every enemy stands out from the sky: the mean relative luminance of its opaque pixels against
//     the sky's mean, as WCAG computes contrast, is at least 3 : 1;
//   - the hit spark flashes early, then shrinks and fades: its last three frames hold at most a
//     fifth, its last frame (which stays up until the effect ends) at most a tenth, of the opaque
//     pixels of its largest frame;
//   - the explosion opens with its brightest frame, dies from fire into smoke without a jump (from
//     its widest frame on, the mean colour's saturation moves by at most 0.4 from frame to frame)
//     and ends as smoke covering at most 1 % of the picture;
//   - the engine flame ages: pixels fall frame by frame, the last frame at most 15 % of the first's
//     pixels and 40 % of its luminance; and it tapers (each jet narrows away from the nozzle);
//   - the plasma power-up wears its weapon's blue and stands out from the sky.
// Opacity is decided as the game decides it: a pixel is a hole when its RGB565 value is the key's.
//   talverines-check-art
#include <algorithm>
#include <cmath>
#include <cstdio>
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

void CheckEnemies(double skyLuminance) {
    const struct {
        GameImage Index;
        const char* Name;
        bool Required;
    } kActors[] = {{kImageEnemyCommon, "red raider", true},
                   {kImageEnemyHeavy, "gunship", true},
                   {kImageEnemyFast, "dart", true},
                   {kImageShip, "player's ship (for comparison)", false}};
    for (const auto& a : kActors) {
        const Picture p = Load(a.Index);
        const double lum = p.MeanLuminance(0);
        const double ratio = Contrast(lum, skyLuminance);
        std::printf(
            "image %d, %s: mean luminance %.4f, contrast against the sky %.2f : 1\n", a.Index, a.Name, lum, ratio);
        if (a.Required) Verdict(ratio >= 3.0, "at least 3 : 1");
    }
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
}

double Saturation(const Rgb& c) {
    return (std::max({c.R, c.G, c.B}) - std::min({c.R, c.G, c.B})) / std::max(1.0, std::max({c.R, c.G, c.B}));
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
    const Rgb smoke = p.MeanColour(n - 1);
    std::printf("\n  last frame's mean colour %.0f, %.0f, %.0f", smoke.R, smoke.G, smoke.B);
    std::printf(" (saturation %.2f)\n", Saturation(smoke));
    const int picture = p.PatternWidth * p.Height;
    Verdict(brightest == 0, Fmt("opens with its brightest frame (brightest is frame %.0f)", brightest));
    Verdict(jump <= 0.4,
            Fmt("largest change of saturation between frames from the widest on %.2f (at most 0.4: no jump)", jump));
    Verdict(p.OpaqueCount(n - 1) * 100 <= picture,
            Fmt("last frame %.0f pixels of %.0f (at most 1 %%)", p.OpaqueCount(n - 1), picture));
    Verdict(Saturation(smoke) < 0.5, "ends grey like smoke, not as glowing chunks (saturation below 0.5)");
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
                p.MeanLuminance(n - 1), p.MeanLuminance(0)));
    Verdict(widening == 0, Fmt("rows wider than the row nearer the nozzle: %.0f (a taper wants 0)", widening));
}

// The plasma power-up wears its weapon's blue, and like every power-up stands out from the sky.
void CheckPlasma(double skyLuminance) {
    const Picture plasma = Load(kImagePowerUpPlasma);
    const Rgb c = plasma.MeanColour(0);
    const Rgb shot = Load(kImagePlasmaShot).MeanColour(0);
    const double ratio = Contrast(plasma.MeanLuminance(0), skyLuminance);
    std::printf("image 13, plasma power-up: mean colour %.0f, %.0f, %.0f (the plasma shot's %.0f, %.0f, %.0f), "
                "contrast against the sky %.2f : 1\n",
                c.R, c.G, c.B, shot.R, shot.G, shot.B, ratio);
    Verdict(c.B > 1.5 * c.R && c.B > 1.2 * c.G, "blue, as its weapon's shots are");
    Verdict(ratio >= 3.0, "at least 3 : 1 against the sky");
}

}  // namespace

int main() {
    try {
        const Picture sky = Load(kImageSky);
        const double skyLuminance = sky.MeanLuminance(0, false);
        std::printf("image 0, sky: mean luminance %.4f\n", skyLuminance);
        CheckEnemies(skyLuminance);
        CheckSpark();
        CheckExplosion();
        CheckFlame();
        CheckPlasma(skyLuminance);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talverines-check-art: %s\n", e.what());
        return 2;
    }
    std::printf("%s\n", g_failures ? "SOME FIGURES DO NOT HOLD" : "ALL FIGURES HOLD");
    return g_failures ? 1 : 0;
}
