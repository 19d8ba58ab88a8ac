// Writes a long, random but seeded input script for the simulator: fire held throughout, the ship
// moved in random stretches, and now and then the hidden keys (the invulnerability sequence and
// the own-damage key), so a long run keeps a live ship in a busy fight.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::uint64_t ParseCount(std::string_view what, std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(what) + " must be an unsigned number, got '" + std::string(text) + "'");
    return value;
}

// mt19937 is specified to the bit, and the draws below avoid the library's distributions (whose
// algorithms are not), so a seed gives the same script with every standard library.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : m_engine(seed) {}
    std::uint64_t Below(std::uint64_t bound) { return m_engine() % bound; }
    bool Chance(std::uint64_t percent) { return Below(100) < percent; }

private:
    std::mt19937 m_engine;
};

constexpr std::uint64_t kTouchableUntil = 50000;  // ticks

void WriteScript(std::FILE* out, std::uint32_t seed, std::uint64_t ticks) {
    Draws draws(seed);
    std::fprintf(out, "# soak input: seed %u, %llu ticks\n", seed, static_cast<unsigned long long>(ticks));
    std::fprintf(out, "1 %llu InputButton5\n", static_cast<unsigned long long>(ticks));  // fire held

    // Movement: stretches of 4..63 ticks, each with a random mix of climb, sink, left and right.
    static constexpr const char* kMoves[] = {"InputButton1", "InputButton2", "InputButton3", "InputButton4"};
    for (std::uint64_t from = 1; from <= ticks;) {
        const std::uint64_t to = std::min(ticks, from + 3 + draws.Below(60));
        std::string names;
        for (const char* move : kMoves)
            if (draws.Chance(35)) names += std::string(" ") + move;
        if (!names.empty())
            std::fprintf(out,
                         "%llu %llu%s\n",
                         static_cast<unsigned long long>(from),
                         static_cast<unsigned long long>(to),
                         names.c_str());
        from = to + 1;
    }

    // The hidden sequence held as one chord (up, down and left together) keeps the ship untouchable
    // (it goes through the whole sequence in every step), so a long run keeps a live ship firing.
    // Until kTouchableUntil, short gaps between the chords and taps of right leave it touchable now
    // and then, so it is hit, dies and arrives again; after that the chord holds to the end, as a
    // ship out of arrivals would stay gone and leave the rest of the run without shots.
    for (std::uint64_t from = 1 + draws.Below(80); from <= ticks;) {
        std::uint64_t to = std::min(ticks, from + 400 + draws.Below(3600));
        if (to >= kTouchableUntil) to = ticks;
        std::fprintf(out,
                     "%llu %llu InputUp InputDown InputLeft\n",
                     static_cast<unsigned long long>(from),
                     static_cast<unsigned long long>(to));
        from = to + 10 + draws.Below(70);
    }

    // Taps of the hidden keys, about once in 300 ticks: the sequence spelled out over six ticks
    // (sometimes followed by right, which makes the ship touchable again, until kTouchableUntil),
    // a lone hidden key, or the own-damage key.
    static constexpr const char* kHidden[] = {"InputUp", "InputDown", "InputLeft", "InputRight"};
    for (std::uint64_t at = 1 + draws.Below(300); at + 8 <= ticks; at += 1 + draws.Below(600)) {
        const auto tick = [&](std::uint64_t offset) { return static_cast<unsigned long long>(at + offset); };
        switch (draws.Below(3)) {
            case 0:
                std::fprintf(out,
                             "%llu %llu InputUp\n%llu %llu InputDown\n%llu %llu InputLeft\n",
                             tick(0),
                             tick(1),
                             tick(2),
                             tick(3),
                             tick(4),
                             tick(5));
                if (draws.Chance(30) && at < kTouchableUntil)
                    std::fprintf(out, "%llu %llu InputRight\n", tick(6), tick(7));
                break;
            case 1:
                std::fprintf(out,
                             "%llu %llu %s\n",
                             tick(0),
                             tick(draws.Below(8)),
                             kHidden[draws.Below(at < kTouchableUntil ? 4 : 3)]);
                break;
            default: std::fprintf(out, "%llu %llu InputButton6\n", tick(0), tick(draws.Below(8))); break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 4) throw UsageError("expected three arguments");
        const std::uint64_t seed = ParseCount("SEED", argv[1]);
        if (seed > UINT32_MAX) throw UsageError("SEED must fit in 32 bits, got '" + std::string(argv[1]) + "'");
        const std::uint64_t ticks = ParseCount("TICKS", argv[2]);
        std::FILE* out = std::string_view(argv[3]) == "-" ? stdout : std::fopen(argv[3], "w");
        if (!out) throw std::runtime_error(std::string("cannot write '") + argv[3] + "'");
        WriteScript(out, static_cast<std::uint32_t>(seed), ticks);
        if (std::fflush(out) != 0 || (out != stdout && std::fclose(out) != 0))
            throw std::runtime_error(std::string("cannot write '") + argv[3] + "'");
    } catch (const UsageError& error) {
        std::fprintf(stderr, "soak_input: %s\nusage: soak_input SEED TICKS FILE|-\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak_input: %s\n", error.what());
        return 1;
    }
    return 0;
}
