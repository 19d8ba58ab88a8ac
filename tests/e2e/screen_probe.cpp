// Reads a screenshot as binary PPM and checks the HUD's colours where the HUD belongs:
// pure blue text along the top and at the bottom left, the green credit at the bottom right,
// and neither colour anywhere in between. Prints the counts; exit 0 when all hold.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Image {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Rgb;
};

bool ReadPpm(const char* path, Image& img) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> img.Width >> img.Height >> maxValue) || magic != "P6" || maxValue != 255) return false;
    in.get();
    img.Rgb.resize(static_cast<std::size_t>(img.Width) * static_cast<std::size_t>(img.Height) * 3);
    in.read(reinterpret_cast<char*>(img.Rgb.data()), static_cast<std::streamsize>(img.Rgb.size()));
    return static_cast<std::size_t>(in.gcount()) == img.Rgb.size();
}

// RGB565 comes back slightly off after the trip to the screen: compare with a tolerance.
bool IsBlue(int r, int g, int b) { return r <= 8 && g <= 8 && b >= 247; }
bool IsGreen(int r, int g, int b) { return r <= 8 && g >= 122 && g <= 136 && b <= 8; }

struct Region {
    const char* Name;
    int Left, Top, Right, Bottom;  // Right and Bottom exclusive
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: screen_probe SHOT.ppm\n";
        return 2;
    }
    Image img;
    if (!ReadPpm(argv[1], img)) {
        std::cerr << "screen_probe: " << argv[1] << " is not a readable 8-bit binary PPM\n";
        return 2;
    }
    if (img.Width != 800 || img.Height != 600) {
        std::cerr << "screen_probe: screenshot is " << img.Width << "x" << img.Height << ", expected 800x600\n";
        return 2;
    }
    const Region status{"status line", 0, 0, 800, 26};
    const Region weapon{"weapon line", 0, 566, 400, 600};
    const Region credit{"credit", 480, 566, 800, 600};
    const Region middle{"between the lines", 0, 40, 800, 560};
    auto count = [&](const Region& r, bool (*pred)(int, int, int)) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y) {
            for (int x = r.Left; x < r.Right; ++x) {
                const unsigned char* p =
                    &img.Rgb[(static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 3];
                if (pred(p[0], p[1], p[2])) ++n;
            }
        }
        return n;
    };
    const int statusBlue = count(status, IsBlue);
    const int weaponBlue = count(weapon, IsBlue);
    const int creditGreen = count(credit, IsGreen);
    const int middleBlue = count(middle, IsBlue);
    const int middleGreen = count(middle, IsGreen);
    std::printf("blue in %s: %d, blue in %s: %d, green in %s: %d, blue/green %s: %d/%d\n",
                status.Name,
                statusBlue,
                weapon.Name,
                weaponBlue,
                credit.Name,
                creditGreen,
                middle.Name,
                middleBlue,
                middleGreen);
    // thresholds well below the ink of the texts (about 1000, 400 and 500 pixels) and well above noise
    const bool ok = statusBlue > 400 && weaponBlue > 150 && creditGreen > 200 && middleBlue < 20 && middleGreen < 20;
    return ok ? 0 : 1;
}
