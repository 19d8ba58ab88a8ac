// Makes the game's six sounds (assets/sounds/0.wav ... 5.wav) from nothing but arithmetic, so the same
// program always writes the same bytes. Usage: talverines-synth <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Levels. The music is set by its peak; each cue by its loudness over the music's RMS, measured
// over the window a listener judges it by: the explosion and the rocket over their loudest 0.4 s,
// clearly over the music; the power-up likewise; the shot and the hit, the most frequent cues,
// over their loudest 50 ms and only a little over it. So a fight's level rises and falls with
// what happens in it instead of sitting on the shot. Every cue's peak must stay at or below
// kCuePeakCeilingDb, which leaves the mix of cues that can meet room below full scale.
constexpr double kMusicPeakDb = -16.0;
struct CueLevel {
    double overMusicDb;
    double windowS;
};
constexpr CueLevel kShotLevel{1.0, 0.05};
constexpr CueLevel kExplosionLevel{8.0, 0.4};
constexpr CueLevel kHitLevel{2.5, 0.05};
constexpr CueLevel kPowerUpLevel{6.0, 0.4};
constexpr CueLevel kRocketLevel{6.0, 0.4};
constexpr double kCuePeakCeilingDb = -4.0;

// The catalogue's formats: each sound's sample data size is fixed to the byte.
struct WaveFormat {
    int channels;
    int rateHz;
    std::uint32_t dataBytes;
    std::size_t Frames() const { return dataBytes / (2u * static_cast<unsigned>(channels)); }
};
constexpr WaveFormat kLaser{1, 22050, 33186};
constexpr WaveFormat kMusic{2, 44100, 1214436};
constexpr WaveFormat kExplosion{1, 22050, 88200};  // 2 s: silent from 1.35 s, so a late stop finds no second crack
constexpr WaveFormat kRicochet{1, 22050, 79380};   // 1.8 s: one ping, then silence until the tick's stop
constexpr WaveFormat kPowerUp{1, 22050, 22350};
constexpr WaveFormat kRocket{1, 22050, 83832};

// Noise from a fixed xorshift sequence: the tool must write identical files on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 1u) {}
    double Next() {  // uniform in [-1, 1)
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t m_state;
};

// Trapezoidal state-variable filter: stays stable while its cut-off sweeps, which the effects do.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out Step(double x, double cutoffHz, double q, double rateHz) {
        const double g = std::tan(kPi * std::min(cutoffHz, rateHz * 0.45) / rateHz);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - m_ic2;
        const double v1 = a1 * m_ic1 + a2 * v3;
        const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return {v2, v1, x - k * v1 - v2};
    }

private:
    double m_ic1 = 0.0, m_ic2 = 0.0;
};

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Band-limited square-ish tone: odd harmonics below a ceiling, so high notes don't alias.
double SoftSquare(double phase, double freqHz, double rateHz, double brightness) {
    double sum = 0.0;
    for (int k = 1; k < 16; k += 2) {
        if (freqHz * k > rateHz * 0.4) break;
        sum += std::sin(2.0 * kPi * phase * k) / std::pow(k, brightness);
    }
    return sum;
}

// Raised-cosine fades at both ends: a looped cue starts and ends on silence, so no click.
void FadeEnds(std::vector<double>& s, int rateHz, double inMs, double outMs) {
    const auto fadeIn = static_cast<std::size_t>(inMs * 1e-3 * rateHz);
    const auto fadeOut = static_cast<std::size_t>(outMs * 1e-3 * rateHz);
    for (std::size_t i = 0; i < fadeIn && i < s.size(); ++i)
        s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fadeIn));
    for (std::size_t i = 0; i < fadeOut && i < s.size(); ++i)
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fadeOut));
}

// A noisy attack's rise, evenly in decibels from -40 dB to full level over `seconds`. Noise that
// leaps to its level within a millisecond or two departs from its own course as a cut does and is
// heard as a click; rising by a fixed fraction of itself from sample to sample, it never outruns
// its own recent level, and over a few milliseconds it is still a sharp attack.
double Onset(double t, double seconds) {
    constexpr double kFromDb = -40.0;
    return t >= seconds ? 1.0 : std::pow(10.0, kFromDb * (1.0 - t / seconds) / 20.0);
}

// Removes any DC offset per channel, then scales the sound to its peak level. The offset is taken
// out in the shape of a periodic Hann window, which is 0 at both ends: a cue still starts and ends on
// silence, and the music's loop seam stays smooth.
// The RMS of the loudest window of the given length, over all channels.
double LoudestRms(const std::vector<double>& interleaved, int channels, int rateHz, double windowS) {
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t frames = interleaved.size() / c;
    const std::size_t span = std::min(frames, static_cast<std::size_t>(windowS * rateHz));
    std::vector<double> energy(frames + 1, 0.0);
    for (std::size_t f = 0; f < frames; ++f) {
        double e = 0.0;
        for (std::size_t k = 0; k < c; ++k) e += interleaved[f * c + k] * interleaved[f * c + k];
        energy[f + 1] = energy[f] + e;
    }
    double best = 0.0;
    for (std::size_t f = 0; f + span <= frames; ++f) best = std::max(best, energy[f + span] - energy[f]);
    return std::sqrt(best / static_cast<double>(span * c));
}

double Rms(const std::vector<double>& s) {
    double sum = 0.0;
    for (double v : s) sum += v * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

// A level for WriteWave: the music's by its peak in dBFS; a cue's by its loudness over the music's
// RMS (a fraction of full scale, as written).
struct Level {
    double peakDb = 0.0;
    const CueLevel* cue = nullptr;
    double musicRms = 0.0;
};

// Writes the sound scaled to its level; returns its RMS as a fraction of full scale.
double WriteWave(const std::string& path, const WaveFormat& format, std::vector<double> interleaved, Level level) {
    const auto channels = static_cast<std::size_t>(format.channels);
    const std::size_t frames = interleaved.size() / channels;
    for (std::size_t ch = 0; ch < channels; ++ch) {
        double sum = 0.0;
        for (std::size_t i = ch; i < interleaved.size(); i += channels) sum += interleaved[i];
        for (std::size_t f = 0; f < frames; ++f) {
            const double hann =
                1.0 - std::cos(2.0 * kPi * static_cast<double>(f) / static_cast<double>(frames));  // sums to frames
            interleaved[f * channels + ch] -= sum / static_cast<double>(frames) * hann;
        }
    }
    double peak = 0.0;
    for (double v : interleaved) peak = std::max(peak, std::abs(v));
    if (peak <= 0.0) throw std::runtime_error(path + ": the sound is silent");
    if (interleaved.size() * 2 != format.dataBytes)
        throw std::runtime_error(path + ": " + std::to_string(interleaved.size() * 2) + " data bytes, want " +
                                 std::to_string(format.dataBytes));
    double gain = std::pow(10.0, level.peakDb / 20.0) * 32767.0 / peak;
    if (level.cue) {
        const double loud = LoudestRms(interleaved, format.channels, format.rateHz, level.cue->windowS);
        gain = level.musicRms * std::pow(10.0, level.cue->overMusicDb / 20.0) * 32767.0 / loud;
        if (20.0 * std::log10(peak * gain / 32767.0) > kCuePeakCeilingDb)
            throw std::runtime_error(path + ": its loudness puts its peak at " +
                                     std::to_string(20.0 * std::log10(peak * gain / 32767.0)) +
                                     " dBFS, over the ceiling");
    }

    std::vector<std::uint8_t> bytes;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto putTag = [&](const char* tag) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(tag[i]));
    };
    const auto channelCount = static_cast<std::uint16_t>(format.channels);
    const auto rate = static_cast<std::uint32_t>(format.rateHz);
    putTag("RIFF");
    put32(36 + format.dataBytes);
    putTag("WAVE");
    putTag("fmt ");
    put32(16);
    put16(1);
    put16(channelCount);
    put32(rate);
    put32(rate * channelCount * 2u);
    put16(static_cast<std::uint16_t>(channelCount * 2u));
    put16(16);
    putTag("data");
    put32(format.dataBytes);
    for (double v : interleaved) {
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -32767.0, 32767.0)));
        put16(static_cast<std::uint16_t>(sample));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path + ": cannot write");
    return Rms(interleaved) * gain / 32767.0;
}

// Wave 0: a laser shot, a bright tone diving from 2.2 kHz to 220 Hz in a fifth of a second. The tick
// stops it after 30 ticks (0.5 s), so everything audible is over well before that.
std::vector<double> Laser() {
    const WaveFormat f = kLaser;
    std::vector<double> s(f.Frames(), 0.0);
    Noise noise(0x1a5e);
    Svf hiss;
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / f.rateHz;
        const double freq = 220.0 + 2000.0 * std::exp(-t / 0.045);
        phase += freq / f.rateHz;
        phase -= std::floor(phase);
        const double body = SoftSquare(phase, freq, f.rateHz, 1.3) * std::exp(-t / 0.04);
        const double attack = hiss.Step(noise.Next(), 6000.0, 0.8, f.rateHz).band * std::exp(-t / 0.008);
        const double gate = t < 0.32 ? 1.0 : std::max(0.0, 1.0 - (t - 0.32) / 0.06);
        s[i] = (body + 0.6 * attack) * gate * Onset(t, 0.004);
    }
    FadeEnds(s, f.rateHz, 2.0, 10.0);
    return s;
}

// Wave 2: an explosion: a crack, then a noise blast whose brightness falls away into a rumble, over a boom that
// sinks from 150 to 65 Hz. Everything is high-passed at 70 Hz, where small speakers still play it,
// and it dies away before the tick stops it at 90 ticks (1.5 s), so the stop cuts nothing.
// The crack opens over 8 ms (Onset): a broadband crack at full level within half a millisecond is a
// click on any speaker, whatever it was meant to be; rising evenly in decibels it is loud within a
// few milliseconds and still the blast's edge.
std::vector<double> Explosion() {
    const WaveFormat f = kExplosion;
    std::vector<double> s(f.Frames(), 0.0);
    Noise noise(0xb00e);
    Svf blast, rumbleFilter, highPass1, highPass2;
    double rumblePhase = 0.0, brown = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / f.rateHz;
        const double n = noise.Next();
        const double cutoff = 250.0 + 3500.0 * std::exp(-t / 0.18);
        const double crack = blast.Step(n, cutoff, 0.9, f.rateHz).low * std::exp(-t / 0.3);
        brown = 0.99 * brown + 0.1 * n;
        const double rumble = rumbleFilter.Step(brown, 320.0, 1.0, f.rateHz).band * std::exp(-t / 0.35);
        const double toneHz = 65.0 + 85.0 * std::exp(-t / 0.12);
        rumblePhase += toneHz / f.rateHz;
        const double boom = std::sin(2.0 * kPi * rumblePhase) * std::exp(-t / 0.22);
        const double tail = t < 1.1 ? 1.0 : std::max(0.0, 1.0 - (t - 1.1) / 0.25);  // silent from 1.35 s
        // a broadband crack over the first few milliseconds: the blast's edge
        const double edge = n * std::exp(-t / 0.007) * (t < 0.03 ? 1.0 : 0.0);
        const double x = (1.0 * crack + 1.4 * rumble + 0.6 * boom + 1.6 * edge) * tail * Onset(t, 0.008);
        s[i] = highPass2.Step(highPass1.Step(x, 70.0, 0.7071, f.rateHz).high, 70.0, 0.7071, f.rateHz).high;
    }
    FadeEnds(s, f.rateHz, 3.0, 10.0);
    return s;
}

// Wave 3: a hit: a sharp tick and a short metallic ring gliding down (inharmonic partials give the
// metal), then silence. The cue loops it and the tick stops it after 90 ticks (1.5 s); the wave is
// longer than that, so a hit pings once.
std::vector<double> Ricochet() {
    const WaveFormat f = kRicochet;
    std::vector<double> s(f.Frames(), 0.0);
    constexpr double kPartials[] = {1.0, 2.76, 5.40, 8.93};
    constexpr double kPartialLevels[] = {1.0, 0.55, 0.3, 0.15};
    constexpr double kPartialDecayS[] = {0.07, 0.05, 0.035, 0.02};
    constexpr double kRingS = 0.26;  // every ping is over by then
    auto ping = [&](std::size_t first, double level, std::uint32_t seed) {
        Noise noise(seed);
        Svf tick;
        double phase = 0.0;
        const auto count = static_cast<std::size_t>(kRingS * f.rateHz);
        for (std::size_t j = 0; j < count && first + j < s.size(); ++j) {
            const double t = static_cast<double>(j) / f.rateHz;
            const double glide = 1300.0 + 1700.0 * std::exp(-t / 0.08);
            phase += glide / f.rateHz;
            double ring = 0.0;
            for (int p = 0; p < 4; ++p) {
                // a partial fades in below the ceiling as the glide brings it down: switched on at once it would click
                const double headroomHz = f.rateHz * 0.45 - glide * kPartials[p];
                const double weight = std::clamp(headroomHz / 2000.0, 0.0, 1.0);
                ring += weight * kPartialLevels[p] * std::sin(2.0 * kPi * phase * kPartials[p]) *
                        std::exp(-t / kPartialDecayS[p]);
            }
            const double hit = tick.Step(noise.Next(), 4500.0, 1.5, f.rateHz).band * std::exp(-t / 0.005);
            const double end = std::min(1.0, (kRingS - t) / 0.03);  // the ring's last 30 ms fade out
            s[first + j] += level * (ring + 0.5 * hit) * Onset(t, 0.004) * end;
        }
    };
    ping(0, 1.0, 0x21c0);
    FadeEnds(s, f.rateHz, 1.5, 5.0);
    return s;
}

// Wave 4: a power-up: a quick rising major arpeggio ending on a shimmering high note, all over by
// 0.28 s, inside the 20 ticks (0.33 s) the tick lets it play.
std::vector<double> PowerUp() {
    const WaveFormat f = kPowerUp;
    std::vector<double> s(f.Frames(), 0.0);
    constexpr double kNotes[] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
    constexpr double kStepS = 0.035;
    for (int n = 0; n < 5; ++n) {
        const double start = n * kStepS;
        const double lengthS = n == 4 ? 0.14 : 0.09;
        const double hz = MidiHz(kNotes[n]);
        const auto first = static_cast<std::size_t>(start * f.rateHz);
        const auto count = static_cast<std::size_t>(lengthS * f.rateHz);
        for (std::size_t j = 0; j < count && first + j < s.size(); ++j) {
            const double t = static_cast<double>(j) / f.rateHz;
            const double env = std::min(1.0, t / 0.008) * std::exp(-t / (n == 4 ? 0.06 : 0.045)) *
                               std::min(1.0, (lengthS - t) / (n == 4 ? 0.05 : 0.01));
            const double vibrato = 1.0 + 0.004 * std::sin(2.0 * kPi * 12.0 * t);
            const double ph = hz * vibrato * t;
            const double tone = std::sin(2.0 * kPi * ph) + 0.35 * std::sin(4.0 * kPi * ph) +
                                0.15 * std::sin(6.0 * kPi * ph) + 0.2 * std::sin(2.0 * kPi * ph * 1.005);
            s[first + j] += tone * env;
        }
    }
    FadeEnds(s, f.rateHz, 2.0, 10.0);
    return s;
}

// Wave 5: a rocket launch: an ignition thump, then a hissing whoosh whose pitch climbs as it leaves,
// over a roar. The tick stops it after 30 ticks (0.5 s), so it is shaped to that: it has faded out by
// 0.45 s, and the rest of the wave is silence.
std::vector<double> Rocket() {
    const WaveFormat f = kRocket;
    std::vector<double> s(f.Frames(), 0.0);
    Noise noise(0x50c7);
    Svf whoosh, roar, highPass;
    double thumpPhase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / f.rateHz;
        if (t > 0.45) break;
        const double n = noise.Next();
        const double centre = 300.0 + 2700.0 * (1.0 - std::exp(-t / 0.1));
        const double swell = std::min(1.0, t / 0.03) * std::exp(-t / 0.12);
        const double hiss = whoosh.Step(n, centre, 2.2, f.rateHz).band * swell;
        const double low = roar.Step(n, 260.0, 0.8, f.rateHz).low * std::min(1.0, t / 0.01) * std::exp(-t / 0.12);
        thumpPhase += (70.0 + 90.0 * std::exp(-t / 0.03)) / f.rateHz;
        const double thump = std::sin(2.0 * kPi * thumpPhase) * std::exp(-t / 0.05);
        const double end = std::min(1.0, (0.45 - t) / 0.12);  // a smooth fade over the last 120 ms
        s[i] = highPass.Step((1.4 * hiss + 1.1 * low + 0.3 * thump) * end, 50.0, 0.7071, f.rateHz).high;
    }
    FadeEnds(s, f.rateHz, 2.0, 10.0);
    return s;
}

// Wave 1: the music, four bars (A minor, F, C, G) at about 139 beats a minute with lead, bass, pad and
// drums. Every note is written modulo the loop length, so tails ring on into the loop's start and the
// last frame flows into the first without a seam.
class MusicLoop {
public:
    MusicLoop() : m_frames(kMusic.Frames()), m_left(m_frames, 0.0), m_right(m_frames, 0.0) {}

    std::vector<double> Render() {
        Drums();
        Bass();
        Pad();
        Lead();
        std::vector<double> out(m_frames * 2);
        for (std::size_t i = 0; i < m_frames; ++i) {
            out[2 * i] = m_left[i];
            out[2 * i + 1] = m_right[i];
        }
        return out;
    }

private:
    static constexpr int kBeats = 16;
    // The last bar is a breath: no kick, snare or tune, the hats and bass held back, the pad alone
    // over them, so the music itself rises and falls and the fight's loud moments stand out.
    static constexpr int kBreathBar = 3;
    static constexpr double kRate = 44100.0;

    double BeatFrames() const { return static_cast<double>(m_frames) / kBeats; }
    std::size_t At(double beat) const { return static_cast<std::size_t>(std::llround(beat * BeatFrames())); }

    // Adds one mono voice at a pan (-1 left .. 1 right), wrapping past the loop's end.
    template <class Voice>
    void Add(double beat, double lengthS, double pan, double level, Voice voice) {
        const std::size_t first = At(beat);
        const auto count = static_cast<std::size_t>(lengthS * kRate);
        const double gl = level * std::cos((pan + 1.0) * kPi / 4.0);
        const double gr = level * std::sin((pan + 1.0) * kPi / 4.0);
        for (std::size_t j = 0; j < count; ++j) {
            const double v = voice(static_cast<double>(j) / kRate);
            const std::size_t k = (first + j) % m_frames;
            m_left[k] += v * gl;
            m_right[k] += v * gr;
        }
    }

    void Drums() {
        Noise noise(0xd4a5);
        for (int bar = 0; bar < 4; ++bar) {
            const double b0 = bar * 4.0;
            const bool breath = bar == kBreathBar;
            for (double step : {0.0, 1.5, 2.0, 2.75}) {  // a pushed kick pattern, in beats
                if (breath) break;
                double ph = 0.0;
                Add(b0 + step, 0.3, 0.0, 0.9, [&ph](double t) {
                    ph += (45.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
                    return std::sin(2.0 * kPi * ph) * std::exp(-t / 0.12) * std::min(1.0, t / 0.002);
                });
            }
            for (double step : {1.0, 3.0}) {
                if (breath) break;
                Svf filter;
                Add(b0 + step, 0.25, 0.1, 0.45, [&](double t) {
                    const double rattle = filter.Step(noise.Next(), 3000.0, 0.7, kRate).band * std::exp(-t / 0.07);
                    const double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.05);
                    return (1.3 * rattle + 0.6 * body) * Onset(t, 0.005);
                });
            }
            for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
                Svf filter;
                const bool onBeat = sixteenth % 2 == 0;
                Add(b0 + sixteenth * 0.25, 0.08, 0.45, (onBeat ? 0.16 : 0.09) * (breath ? 0.5 : 1.0), [&](double t) {
                    return filter.Step(noise.Next(), 8000.0, 0.7, kRate).high * std::exp(-t / 0.02) *
                           Onset(t, 0.005);  // a softer edge: a sharper one is heard as a click
                });
            }
        }
    }

    void Bass() {
        constexpr int kRoots[] = {45, 41, 48, 43};  // A2 F2 C3 G2
        constexpr int kFigure[] = {0, 0, 12, 0, 0, 12, 7, 12};
        for (int bar = 0; bar < 4; ++bar) {
            for (int eighth = 0; eighth < 8; ++eighth) {
                const double hz = MidiHz(kRoots[bar] + kFigure[eighth]);
                const double lengthS = BeatFrames() / kRate * 0.5 * 0.92;
                Svf filter;
                Add(bar * 4.0 + eighth * 0.5,
                    lengthS,
                    -0.05,
                    bar == kBreathBar ? 0.25 : 0.5,
                    [&, hz, lengthS](double t) {
                        double saw = 0.0;
                        for (int k = 1; k <= 12; ++k) saw += std::sin(2.0 * kPi * hz * k * t) / k;
                        const double cutoff = 300.0 + 1500.0 * std::exp(-t / 0.05);
                        const double env = std::min(1.0, t / 0.003) * std::min(1.0, (lengthS - t) / 0.01);
                        return filter.Step(saw, cutoff, 1.1, kRate).low * env;
                    });
            }
        }
    }

    void Pad() {
        constexpr int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
        const double barS = 4.0 * BeatFrames() / kRate;
        for (int bar = 0; bar < 4; ++bar) {
            for (int v = 0; v < 3; ++v) {
                const double hz = MidiHz(kChords[bar][v]);
                const double pan = (v - 1) * 0.6;
                Add(bar * 4.0, barS + 0.1, pan, 0.11, [hz, barS](double t) {
                    const double env = std::min(1.0, t / 0.08) * std::min(1.0, std::max(0.0, barS + 0.1 - t) / 0.1);
                    const double chorus = std::sin(2.0 * kPi * hz * t) + std::sin(2.0 * kPi * hz * 1.004 * t) +
                                          0.3 * std::sin(4.0 * kPi * hz * t);
                    return chorus * env;
                });
            }
        }
    }

    void Lead() {
        struct Note {
            double beat, beats;
            int midi;
        };
        const Note kTune[] = {
            {0, 1, 64},  {1, 1, 69},    {2, 0.5, 72},    {2.5, 0.5, 71}, {3, 0.5, 69},    {3.5, 0.5, 64},
            {4, 1, 65},  {5, 1, 69},    {6, 1, 72},      {7, 0.5, 69},   {7.5, 0.5, 65},  {8, 1, 67},
            {9, 1, 72},  {10, 0.5, 76}, {10.5, 0.5, 74}, {11, 0.5, 72},  {11.5, 0.5, 67}, {12, 1, 74},
            {13, 1, 71}, {14, 0.5, 67}, {14.5, 0.5, 69}, {15, 0.5, 71},  {15.5, 0.5, 74},
        };
        const double beatS = BeatFrames() / kRate;
        // A dotted-eighth echo bouncing left and right, written in the same wrapped way.
        constexpr struct {
            double delayBeats, pan, level;
        } kTaps[] = {{0, -0.15, 0.32}, {0.75, 0.6, 0.11}, {1.5, -0.6, 0.05}};
        for (const auto& tap : kTaps) {
            for (const Note& n : kTune) {
                if (n.beat >= kBreathBar * 4.0) continue;  // the tune rests; its echoes ring on
                const double hz = MidiHz(n.midi + 12);
                const double lengthS = n.beats * beatS * 0.9;
                Add(n.beat + tap.delayBeats, lengthS + 0.06, tap.pan, tap.level, [hz, lengthS](double t) {
                    const double vibrato = 1.0 + 0.005 * std::sin(2.0 * kPi * 5.5 * t) * std::min(1.0, t / 0.2);
                    const double ph = hz * vibrato * t;
                    const double tone = SoftSquare(ph, hz, kRate, 1.6);
                    const double env = std::min(1.0, t / 0.006) * (0.6 + 0.4 * std::exp(-t / 0.1)) *
                                       std::min(1.0, std::max(0.0, lengthS + 0.06 - t) / 0.06);
                    return tone * env;
                });
            }
        }
    }

    std::size_t m_frames;
    std::vector<double> m_left, m_right;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    try {
        const double music = WriteWave(dir + "/1.wav", kMusic, MusicLoop().Render(), {kMusicPeakDb});
        WriteWave(dir + "/0.wav", kLaser, Laser(), {0.0, &kShotLevel, music});
        WriteWave(dir + "/2.wav", kExplosion, Explosion(), {0.0, &kExplosionLevel, music});
        WriteWave(dir + "/3.wav", kRicochet, Ricochet(), {0.0, &kHitLevel, music});
        WriteWave(dir + "/4.wav", kPowerUp, PowerUp(), {0.0, &kPowerUpLevel, music});
        WriteWave(dir + "/5.wav", kRocket, Rocket(), {0.0, &kRocketLevel, music});
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "talverines-synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
