// Figures of the game's sound, for tools/measure-mix:
//   talverines-mix-figures cues [--check] <sounds folder>
//                                                 each cue's loudness against the music's; the music's
//                                                 length, loudness, stereo correlation and whether its
//                                                 loop seam clicks; --check fails on a seam click, on
//                                                 music shorter than 45 s or nearly mono (correlation
//                                                 0.7 or more)
//   talverines-mix-figures fight [--check] <raw>  a recorded mix: peak, full scale, clicks, level spread,
//                                                 integrated loudness and loudness range; --check fails
//                                                 on a peak over -1 dBFS, on a click above -30 dBFS, or
//                                                 on clicks more frequent at the mixing buffers' starts
//                                                 than elsewhere (the mixer's cuts); on a fight of 45 s
//                                                 or more (a shorter one hears part of the music only)
//                                                 also on a 0.5-s level spread under 9 dB or a loudness
//                                                 off -18 LUFS by more than 1.5 LU
//   talverines-mix-figures level <raw> <seconds>  a recorded mix's RMS and peak over SECONDS from its
//                                                 first audible sample, and the RMS of the first mixing
//                                                 buffer that sounds: "level RMS PEAK FIRST" in dBFS,
//                                                 or "silent" when every sample is 0
// The raw file is what SDL's disk driver writes: signed 16-bit little-endian stereo at 44.1 kHz,
// in whole mixing buffers of 1024 frames from its first byte.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kFullScale = 32768.0;
constexpr int kRateHz = 44100;
constexpr std::size_t kBufferFrames = 1024;
constexpr std::size_t kBufferStartFrames = 8;  // where a play or halt would land in a buffer
constexpr double kClickFloorDbfs = -40.0;
constexpr double kMusicPeakDbfs = -10.0;   // as tools/synth writes it
constexpr double kPeakCeilingDbfs = -1.0;  // a mix's peak, with room for a converter's overshoot
constexpr double kTargetLufs = -18.0, kLufsTolerance = 1.5;
constexpr double kLeastLevelSpreadDb = 9.0;
constexpr double kJudgedLoudnessS = 45.0;  // a fight this long hears the music's sections
constexpr double kLeastMusicS = 45.0;
constexpr double kMostMusicCorrelation = 0.7;
constexpr double kClickOverUsual = 6.0;  // times the usual prediction error before it
constexpr std::size_t kUsualSpan = 64;     // frames before it: 1.5 ms

double Dbfs(double v) { return v > 0.0 ? 20.0 * std::log10(v / kFullScale) : -200.0; }

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int16_t Sample(const std::vector<char>& bytes, std::size_t at) {
    const auto lo = static_cast<std::uint8_t>(bytes[at]);
    const auto hi = static_cast<std::uint8_t>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

struct Wave {
    int channels = 0, rateHz = 0;
    std::vector<double> samples;  // interleaved
};

// The synthesizer's plain PCM files: a RIFF header, "fmt " then "data".
Wave ReadWave(const std::string& path) {
    const std::vector<char> b = ReadAll(path);
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 8, 4) != "WAVE")
        throw std::runtime_error(path + ": not a RIFF WAVE file");
    Wave w;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id(b.data() + at, 4);
        const std::uint32_t size = static_cast<std::uint16_t>(Sample(b, at + 4)) |
                                   static_cast<std::uint32_t>(static_cast<std::uint16_t>(Sample(b, at + 6))) << 16;
        const std::size_t body = at + 8;
        if (body + size > b.size()) throw std::runtime_error(path + ": chunk '" + id + "' runs past the end");
        if (id == "fmt " && size >= 16) {
            w.channels = Sample(b, body + 2);
            w.rateHz = static_cast<std::uint16_t>(Sample(b, body + 4));
            if (Sample(b, body + 14) != 16) throw std::runtime_error(path + ": not 16-bit");
        } else if (id == "data") {
            for (std::size_t i = body; i + 1 < body + size; i += 2) w.samples.push_back(Sample(b, i));
        }
        at = body + size + (size & 1u);
    }
    if (w.channels <= 0 || w.rateHz <= 0 || w.samples.empty()) throw std::runtime_error(path + ": no sound in it");
    return w;
}

double Rms(const Wave& w) {
    double sum = 0.0;
    for (double v : w.samples) sum += v * v;
    return std::sqrt(sum / static_cast<double>(w.samples.size()));
}

// The RMS of the loudest window of the given length (over all channels).
double LoudestRms(const Wave& w, double seconds) {
    const auto channels = static_cast<std::size_t>(w.channels);
    const std::size_t frames = w.samples.size() / channels;
    const auto span = std::min(frames, static_cast<std::size_t>(seconds * w.rateHz));
    std::vector<double> energy(frames + 1, 0.0);
    for (std::size_t f = 0; f < frames; ++f) {
        double e = 0.0;
        for (std::size_t c = 0; c < channels; ++c) e += w.samples[f * channels + c] * w.samples[f * channels + c];
        energy[f + 1] = energy[f] + e;
    }
    double best = 0.0;
    for (std::size_t f = 0; f + span <= frames; ++f) best = std::max(best, energy[f + span] - energy[f]);
    return std::sqrt(best / static_cast<double>(span * channels));
}

// Integrated loudness (ITU-R BS.1770: K-weighted, gated at -70 LUFS and 10 LU under the ungated
// level) and loudness range (EBU Tech 3342: 3-s windows, 10th to 95th percentile), by libebur128.
struct Loudness {
    double integratedLufs, rangeLu;
};
Loudness LoudnessOf(const std::vector<double>& interleaved, int channels, int rateHz) {
    ebur128_state* state = ebur128_init(
        static_cast<unsigned>(channels), static_cast<unsigned long>(rateHz), EBUR128_MODE_I | EBUR128_MODE_LRA);
    if (!state) throw std::runtime_error("libebur128 cannot be set up");
    std::vector<double> scaled(interleaved.size());
    for (std::size_t i = 0; i < scaled.size(); ++i) scaled[i] = interleaved[i] / kFullScale;
    Loudness l{-200.0, 0.0};
    if (ebur128_add_frames_double(state, scaled.data(), scaled.size() / static_cast<std::size_t>(channels)) !=
            EBUR128_SUCCESS ||
        ebur128_loudness_global(state, &l.integratedLufs) != EBUR128_SUCCESS ||
        ebur128_loudness_range(state, &l.rangeLu) != EBUR128_SUCCESS) {
        ebur128_destroy(&state);
        throw std::runtime_error("libebur128 could not measure the loudness");
    }
    ebur128_destroy(&state);
    if (!std::isfinite(l.integratedLufs)) l.integratedLufs = -200.0;  // silence
    return l;
}

struct Click {
    std::size_t frame;
    double dbfs;
};

// Clicks in one channel: a sample that departs from the straight line through the two before it
// by far more than the usual departure over the 1.5 ms before it (a cut leaves one such sample, or
// two; a sound that fades in over a few milliseconds rises no faster than its own departures).
std::vector<Click> Clicks(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<double> sq(n + 1, 0.0);
    std::vector<double> err(n, 0.0);
    for (std::size_t i = 2; i < n; ++i) err[i] = x[i] - (2.0 * x[i - 1] - x[i - 2]);
    for (std::size_t i = 0; i < n; ++i) sq[i + 1] = sq[i] + err[i] * err[i];
    const double floor = kFullScale * std::pow(10.0, kClickFloorDbfs / 20.0);
    std::vector<Click> clicks;
    for (std::size_t i = kUsualSpan + 4; i < n; ++i) {
        const double e = std::abs(err[i]);
        if (e < floor) continue;
        const double usual = std::sqrt((sq[i] - sq[i - kUsualSpan]) / static_cast<double>(kUsualSpan));
        if (e <= kClickOverUsual * usual) continue;
        if (!clicks.empty() && i - clicks.back().frame < 32) {  // one cut, not several clicks
            clicks.back().dbfs = std::max(clicks.back().dbfs, Dbfs(e));
            continue;
        }
        clicks.push_back({i, Dbfs(e)});
    }
    return clicks;
}

int Cues(const std::string& folder, bool check) {
    const char* names[] = {"shot", "music", "explosion", "hit", "power-up", "rocket"};
    const Wave music = ReadWave(folder + "/1.wav");
    const double musicRms = Rms(music);
    double musicPeak = 0.0;
    for (double v : music.samples) musicPeak = std::max(musicPeak, std::abs(v));
    const auto channels = static_cast<std::size_t>(music.channels);
    const std::size_t frames = music.samples.size() / channels;
    const double musicS = static_cast<double>(frames) / music.rateHz;
    std::printf("music:      %.2f s, RMS %.1f dBFS, peak %.1f dBFS, loudest 0.4 s %.1f dBFS\n",
                musicS,
                Dbfs(musicRms),
                Dbfs(musicPeak),
                Dbfs(LoudestRms(music, 0.4)));
    int failed = 0;
    auto fail = [&](const char* why) {
        std::printf("FAIL: %s\n", why);
        failed = 1;
    };
    if (check && musicS < kLeastMusicS) fail("the music is shorter than 45 s: heard over and over in a minute");
    // left against right over the whole piece: 1 is mono, 0 two unrelated sides
    if (channels == 2) {
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (std::size_t f = 0; f < frames; ++f) {
            const double l = music.samples[2 * f], r = music.samples[2 * f + 1];
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        const double correlation = ll > 0.0 && rr > 0.0 ? lr / std::sqrt(ll * rr) : 1.0;
        std::printf("            left/right correlation %.2f\n", correlation);
        if (check && correlation >= kMostMusicCorrelation) fail("the music is nearly mono");
    }
    const Loudness loudness = LoudnessOf(music.samples, music.channels, music.rateHz);
    std::printf(
        "            %.1f LUFS integrated, loudness range %.1f LU\n", loudness.integratedLufs, loudness.rangeLu);
    // The music loops: its end runs on into its start, where a step would click once a loop.
    // The seam is judged as a fight's clicks are, over the last 64 frames and the first few.
    if (frames > 2 * kUsualSpan) {
        for (std::size_t c = 0; c < channels; ++c) {
            std::vector<double> seam;
            for (std::size_t f = frames - kUsualSpan - 4; f < frames; ++f) seam.push_back(music.samples[f * channels + c]);
            for (std::size_t f = 0; f < 8; ++f) seam.push_back(music.samples[f * channels + c]);
            const std::size_t first = kUsualSpan + 4;  // the loop's first frame in seam
            const double step = std::abs(seam[first] - (2.0 * seam[first - 1] - seam[first - 2]));
            const std::vector<Click> clicks = Clicks(seam);
            const std::string off = step == 0.0 ? "on" : std::to_string(Dbfs(step)).substr(0, 6) + " dBFS off";
            std::printf("loop seam:  channel %zu: the first frame %s the line through the last two, %s\n", c,
                        off.c_str(), clicks.empty() ? "no click" : "a click");
            if (check && !clicks.empty()) fail("the music's loop seam clicks");
        }
    }
    std::printf("cue         length   peak dBFS   over the music's RMS: loudest 0.4 s   loudest 50 ms\n");
    for (int i : {0, 2, 3, 4, 5}) {
        const Wave w = ReadWave(folder + "/" + std::to_string(i) + ".wav");
        double peak = 0.0;
        for (double v : w.samples) peak = std::max(peak, std::abs(v));
        const double seconds = static_cast<double>(w.samples.size()) / w.channels / w.rateHz;
        std::printf("%-10s %6.2f s   %7.1f   %+27.1f dB   %+11.1f dB\n", names[i], seconds, Dbfs(peak),
                    Dbfs(LoudestRms(w, 0.4)) - Dbfs(musicRms), Dbfs(LoudestRms(w, 0.05)) - Dbfs(musicRms));
    }
    return failed;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

int Fight(const std::string& path, bool check) {
    const std::vector<char> bytes = ReadAll(path);
    const std::size_t frames = bytes.size() / 4;
    if (frames < kRateHz) throw std::runtime_error(path + ": less than a second recorded");
    std::vector<double> left(frames), right(frames);
    double peak = 0.0, sum = 0.0;
    std::size_t full = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        left[f] = Sample(bytes, 4 * f);
        right[f] = Sample(bytes, 4 * f + 2);
        for (double v : {left[f], right[f]}) {
            peak = std::max(peak, std::abs(v));
            sum += v * v;
            full += v >= 32767.0 || v <= -32768.0;
        }
    }
    const double seconds = static_cast<double>(frames) / kRateHz;
    std::printf("recorded:   %zu frames (%.1f s of stereo at 44.1 kHz)\n", frames, seconds);
    std::printf("peak:       %.0f (%.2f dBFS)\n", peak, Dbfs(peak));
    std::printf("RMS:        %.2f dBFS\n", Dbfs(std::sqrt(sum / (2.0 * static_cast<double>(frames)))));
    std::printf("full scale: %zu samples\n", full);

    // clicks in either channel, counted once per frame
    std::vector<Click> clicks = Clicks(left);
    const std::vector<Click> rightClicks = Clicks(right);
    clicks.insert(clicks.end(), rightClicks.begin(), rightClicks.end());
    std::sort(clicks.begin(), clicks.end(), [](const Click& a, const Click& b) { return a.frame < b.frame; });
    std::vector<Click> merged;
    for (const Click& c : clicks) {
        if (!merged.empty() && c.frame - merged.back().frame < 32) {
            merged.back().dbfs = std::max(merged.back().dbfs, c.dbfs);
        } else {
            merged.push_back(c);
        }
    }
    std::size_t over30 = 0, atStart = 0;
    double loudest = -200.0;
    for (const Click& c : merged) {
        over30 += c.dbfs > -30.0;
        atStart += c.frame % kBufferFrames < kBufferStartFrames;
        loudest = std::max(loudest, c.dbfs);
    }
    const double startPositions = static_cast<double>(frames / kBufferFrames * kBufferStartFrames);
    const double otherPositions = static_cast<double>(frames) - startPositions;
    std::printf("clicks:     %zu (%.2f a second), %zu above -30 dBFS, the loudest %.1f dBFS\n", merged.size(),
                static_cast<double>(merged.size()) / seconds, over30, merged.empty() ? -200.0 : loudest);
    std::printf("            per million positions: %.1f at a mixing buffer's first %zu frames, %.1f elsewhere\n",
                1e6 * static_cast<double>(atStart) / startPositions, kBufferStartFrames,
                1e6 * static_cast<double>(merged.size() - atStart) / otherPositions);

    // the 0.5-s level, silent stretches (the pause, the start) left out
    std::vector<double> levels;
    const std::size_t window = kRateHz / 2;
    for (std::size_t f = 0; f + window <= frames; f += window) {
        double e = 0.0;
        for (std::size_t k = f; k < f + window; ++k) e += left[k] * left[k] + right[k] * right[k];
        const double db = Dbfs(std::sqrt(e / (2.0 * static_cast<double>(window))));
        if (db > -60.0) levels.push_back(db);
    }
    const double p5 = Percentile(levels, 0.05), p50 = Percentile(levels, 0.5), p95 = Percentile(levels, 0.95);
    int failed = 0;
    auto fail = [&](const char* why) {
        std::printf("FAIL: %s\n", why);
        failed = 1;
    };
    if (check && full > 0) fail("samples at full scale");
    if (check && Dbfs(peak) > kPeakCeilingDbfs) fail("the peak is over -1 dBFS");
    // every sound opens, stops and pauses over a ramp, the explosion's crack too: a click above
    // -30 dBFS is a cut somewhere
    if (check && over30 > 0) fail("clicks above -30 dBFS");
    // a play or a halt lands at a buffer's start: clicks there more often than elsewhere are the mixer's
    if (check && atStart > 0 && static_cast<double>(atStart) / startPositions >
                                    static_cast<double>(merged.size() - atStart) / otherPositions)
        fail("clicks gather at the mixing buffers' starts");
    // the music alone peaks at its own level: a mix no louder had no cue in it
    if (check && Dbfs(peak) <= kMusicPeakDbfs + 1.0) fail("no cue sounded over the music: not a fight");

    std::printf("0.5-s level: %.1f / %.1f / %.1f dBFS (5th / 50th / 95th percentile), spread %.1f dB\n", p5, p50,
                p95, p95 - p5);
    std::vector<double> interleaved(2 * frames);
    for (std::size_t f = 0; f < frames; ++f) {
        interleaved[2 * f] = left[f];
        interleaved[2 * f + 1] = right[f];
    }
    const Loudness loudness = LoudnessOf(interleaved, 2, kRateHz);
    std::printf("loudness:   %.1f LUFS integrated (ITU-R BS.1770, gated), loudness range %.1f LU\n",
                loudness.integratedLufs,
                loudness.rangeLu);
    if (check && seconds >= kJudgedLoudnessS) {
        // a fight rises and falls with what happens in it and with the music's sections
        if (p95 - p5 < kLeastLevelSpreadDb) fail("the 0.5-s level spreads less than 9 dB");
        if (std::abs(loudness.integratedLufs - kTargetLufs) > kLufsTolerance)
            fail("the loudness is off -18 LUFS by more than 1.5 LU");
    } else if (check) {
        std::printf("            (a fight under 45 s: its spread and loudness are not judged)\n");
    }

    // the pause: the longest silent stretch; the steps into it and out of it
    std::size_t bestFrom = 0, bestLength = 0;
    for (std::size_t f = 0; f < frames;) {
        if (left[f] != 0.0 || right[f] != 0.0) {
            ++f;
            continue;
        }
        std::size_t g = f;
        while (g < frames && left[g] == 0.0 && right[g] == 0.0) ++g;
        if (g - f > bestLength && f > 0 && g < frames) {
            bestFrom = f;
            bestLength = g - f;
        }
        f = g;
    }
    if (bestLength >= kRateHz / 4) {
        auto largestStep = [&](std::size_t from, std::size_t to) {
            double step = 0.0;
            for (std::size_t k = std::max<std::size_t>(from, 2); k < to && k < frames; ++k)
                for (const std::vector<double>* ch : {&left, &right}) {
                    const std::vector<double>& x = *ch;
                    step = std::max(step, std::abs(x[k] - (2.0 * x[k - 1] - x[k - 2])));
                }
            return step;
        };
        // the departures at the silence's first two frames and at the sound's first two after it
        const std::size_t back = bestFrom + bestLength;
        std::printf("pause:      %.2f s silent; the step into it %.1f dBFS, out of it %.1f dBFS\n",
                    static_cast<double>(bestLength) / kRateHz, Dbfs(largestStep(bestFrom, bestFrom + 2)),
                    Dbfs(largestStep(back, back + 2)));
    } else {
        std::printf("pause:      none recorded\n");
    }
    return failed;
}

// The level of a recording from where it is first heard: runs that start at different moments
// (a window that takes longer to appear) are compared over the same stretch of their sound. What
// the seconds hold depends on how many ticks the machine ran in them (a busy one runs fewer, and
// sounds fewer cues); the first buffer that sounds does not: the mixer starts a sound only at a
// buffer's start, so that buffer holds just what the first sounding tick started, from its start.
int Level(const std::string& path, double seconds) {
    const std::vector<char> bytes = ReadAll(path);
    const std::size_t frames = bytes.size() / 4;
    std::size_t first = 0;
    while (first < frames && Sample(bytes, 4 * first) == 0 && Sample(bytes, 4 * first + 2) == 0) ++first;
    if (first == frames) {
        std::printf("silent (%zu frames, every sample 0)\n", frames);
        return 0;
    }
    const auto span = static_cast<std::size_t>(seconds * kRateHz);
    if (first + span > frames)
        throw std::runtime_error(path + ": heard for " + std::to_string((frames - first) / kRateHz) + " s only, not " +
                                 std::to_string(seconds) + " s");
    double sum = 0.0, peak = 0.0;
    for (std::size_t k = 4 * first; k < 4 * (first + span); k += 2) {
        const double v = Sample(bytes, k);
        sum += v * v;
        peak = std::max(peak, std::abs(v));
    }
    double firstSum = 0.0;
    const std::size_t buffer = first / kBufferFrames * kBufferFrames;
    const std::size_t bufferEnd = std::min(buffer + kBufferFrames, frames);
    for (std::size_t k = 4 * buffer; k < 4 * bufferEnd; k += 2) {
        const double v = Sample(bytes, k);
        firstSum += v * v;
    }
    std::printf("level %.2f %.2f %.2f\n",
                Dbfs(std::sqrt(sum / (2.0 * static_cast<double>(span)))),
                Dbfs(peak),
                Dbfs(std::sqrt(firstSum / (2.0 * static_cast<double>(bufferEnd - buffer)))));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "cues") return Cues(argv[2], false);
        if (argc == 4 && std::string(argv[1]) == "cues" && std::string(argv[2]) == "--check")
            return Cues(argv[3], true);
        if (argc == 3 && std::string(argv[1]) == "fight") return Fight(argv[2], false);
        if (argc == 4 && std::string(argv[1]) == "fight" && std::string(argv[2]) == "--check")
            return Fight(argv[3], true);
        if (argc == 4 && std::string(argv[1]) == "level") return Level(argv[2], std::stod(argv[3]));
        std::fprintf(
            stderr,
            "usage: %s cues [--check] <sounds folder> | fight [--check] <raw file> | level <raw file> <seconds>\n",
            argv[0]);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talverines-mix-figures: %s\n", e.what());
        return 1;
    }
}
