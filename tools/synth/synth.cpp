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
#include <tuple>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Levels. The music is set by its peak; each cue by its loudness over the music's RMS, measured
// over the window a listener judges it by: the explosion and the rocket over their loudest 0.4 s,
// clearly over the music; the power-up likewise; the shot and the hit, the most frequent cues,
// over their loudest 50 ms: the shot, heard up to seven times a second, a little under the music,
// the hit a little over it. So a fight's level rises and falls with what happens in it instead of
// sitting on the shot. The music's peak sets the whole mix's loudness: about -18 LUFS in a busy
// fight. Every cue's peak must stay at or below
// kCuePeakCeilingDb, which leaves the mix of cues that can meet room below full scale.
constexpr double kMusicPeakDb = -10.0;
struct CueLevel {
    double overMusicDb;
    double windowS;
};
constexpr CueLevel kShotLevel{-2.0, 0.05};
constexpr CueLevel kExplosionLevel{7.5, 0.4};
constexpr CueLevel kHitLevel{1.5, 0.05};
constexpr CueLevel kPowerUpLevel{6.0, 0.4};
constexpr CueLevel kRocketLevel{6.0, 0.4};
constexpr CueLevel kEndStingLevel{4.0, 0.4};
constexpr double kCuePeakCeilingDb = -4.0;

// The catalogue's formats: each sound's sample data size is fixed to the byte.
struct WaveFormat {
    int channels;
    int rateHz;
    std::uint32_t dataBytes;
    std::size_t Frames() const { return dataBytes / (2u * static_cast<unsigned>(channels)); }
};
constexpr WaveFormat kLaser{1, 22050, 33186};
constexpr WaveFormat kMusic{2, 44100, 9676800};    // 32 bars at 140 a minute: 54.86 s
constexpr WaveFormat kExplosion{1, 22050, 88200};  // 2 s: silent from 1.35 s, so a late stop finds no second crack
constexpr WaveFormat kRicochet{1, 22050, 79380};   // 1.8 s: one ping, then silence until the tick's stop
constexpr WaveFormat kPowerUp{1, 22050, 22350};
constexpr WaveFormat kRocket{1, 22050, 83832};
constexpr WaveFormat kEndSting{2, 44100, 564480};  // 3.2 s, played once: none of the catalogue's waves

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

// Rounds a loud cue's highest peaks off (a tanh curve over the sound scaled to its peak): the cue's
// body keeps its loudness while the few samples that would set the mix's peak come down, so the
// whole mix can be played louder without reaching full scale.
void SoftenPeaks(std::vector<double>& s, double drive) {
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    if (peak <= 0.0) return;
    for (double& v : s) v = std::tanh(drive * v / peak);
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

// Wave 0: a shot, light because it is heard up to seven times a second (every enemy's shot plays it
// too): a quick chirp from 3.4 kHz down to 900 Hz over a puff of bright noise, most of it gone in
// 80 ms, so one shot never blurs into the next. The tick stops it after 30 ticks (0.5 s), long after.
std::vector<double> Laser() {
    const WaveFormat f = kLaser;
    std::vector<double> s(f.Frames(), 0.0);
    Noise noise(0x1a5e);
    Svf hiss, body;
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / f.rateHz;
        if (t > 0.2) break;
        const double freq = 900.0 + 2500.0 * std::exp(-t / 0.025);
        phase += freq / f.rateHz;
        phase -= std::floor(phase);
        const double chirp = SoftSquare(phase, freq, f.rateHz, 1.8) * std::exp(-t / 0.03);
        const double puff = hiss.Step(noise.Next(), 5000.0, 0.9, f.rateHz).band * std::exp(-t / 0.01);
        const double tail = body.Step(chirp, 2500.0, 0.7, f.rateHz).low;  // the chirp's edge softened
        const double gate = t < 0.14 ? 1.0 : std::max(0.0, 1.0 - (t - 0.14) / 0.05);
        s[i] = (tail + 0.5 * puff) * gate * Onset(t, 0.006);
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
        const double edge = n * std::exp(-t / 0.007) *
                            (t < 0.02   ? 1.0
                             : t < 0.03 ? 0.5 + 0.5 * std::cos(kPi * (t - 0.02) / 0.01)
                                        : 0.0);
        const double x = (1.0 * crack + 1.4 * rumble + 0.6 * boom + 1.6 * edge) * tail * Onset(t, 0.008);
        s[i] = highPass2.Step(highPass1.Step(x, 70.0, 0.7071, f.rateHz).high, 70.0, 0.7071, f.rateHz).high;
    }
    SoftenPeaks(s, 2.0);
    FadeEnds(s, f.rateHz, 3.0, 10.0);
    return s;
}

// Wave 3: a hit: an impact first - a low thud that drops from 160 to 60 Hz under a dull knock of
// low-passed noise - with a short metallic ring over it (inharmonic partials give the metal), then
// silence. The cue loops it and the tick stops it after 90 ticks (1.5 s); the wave is longer than
// that, so a hit sounds once.
std::vector<double> Ricochet() {
    const WaveFormat f = kRicochet;
    std::vector<double> s(f.Frames(), 0.0);
    constexpr double kPartials[] = {1.0, 2.76, 5.40};
    constexpr double kPartialLevels[] = {0.5, 0.3, 0.15};
    constexpr double kPartialDecayS[] = {0.05, 0.035, 0.02};
    constexpr double kRingS = 0.24;  // everything is over by then
    Noise noise(0x21c0);
    Svf tick, knock;
    double ringPhase = 0.0, thudPhase = 0.0;
    const auto count = static_cast<std::size_t>(kRingS * f.rateHz);
    for (std::size_t j = 0; j < count && j < s.size(); ++j) {
        const double t = static_cast<double>(j) / f.rateHz;
        const double n = noise.Next();
        const double glide = 1500.0 + 900.0 * std::exp(-t / 0.06);
        ringPhase += glide / f.rateHz;
        double ring = 0.0;
        for (int p = 0; p < 3; ++p) {
            // a partial fades in below the ceiling as the glide brings it down: switched on at once it would click
            const double headroomHz = f.rateHz * 0.45 - glide * kPartials[p];
            const double weight = std::clamp(headroomHz / 2000.0, 0.0, 1.0);
            ring += weight * kPartialLevels[p] * std::sin(2.0 * kPi * ringPhase * kPartials[p]) *
                    std::exp(-t / kPartialDecayS[p]);
        }
        thudPhase += (60.0 + 100.0 * std::exp(-t / 0.025)) / f.rateHz;
        const double thud = std::sin(2.0 * kPi * thudPhase) * std::exp(-t / 0.06);
        const double dull = knock.Step(n, 900.0, 0.8, f.rateHz).low * std::exp(-t / 0.02);
        const double click = tick.Step(n, 4000.0, 1.2, f.rateHz).band * std::exp(-t / 0.004);
        const double end = std::min(1.0, (kRingS - t) / 0.04);  // the last 40 ms fade out
        s[j] = (1.2 * thud + 0.9 * dull + ring + 0.4 * click) * Onset(t, 0.004) * end;
    }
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

// Wave 5: a rocket launch: an ignition thump (a knock dropping from 140 to 45 Hz), then the motor
// catching: a whoosh of noise whose centre climbs from 500 Hz to 3.5 kHz as the rocket leaves and
// falls back as it goes, over a rasping tone that climbs an octave with it. The tick stops it
// after 30 ticks (0.5 s), so it is shaped to that: it has faded out by 0.45 s, and the rest of the
// wave is silence.
std::vector<double> Rocket() {
    const WaveFormat f = kRocket;
    std::vector<double> s(f.Frames(), 0.0);
    Noise noise(0x50c7);
    Svf whoosh, rasp, highPass;
    double thumpPhase = 0.0, motorPhase = 0.0;
    constexpr double kIgnitionS = 0.05;  // the thump, then the motor
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / f.rateHz;
        if (t > 0.45) break;
        const double n = noise.Next();
        thumpPhase += (45.0 + 95.0 * std::exp(-t / 0.02)) / f.rateHz;
        const double thump = std::sin(2.0 * kPi * thumpPhase) * std::exp(-t / 0.045);
        const double m = std::max(0.0, t - kIgnitionS);  // the motor's own time
        const double rise = 1.0 - std::exp(-m / 0.09);
        const double centre = 500.0 + 3000.0 * rise * std::exp(-m / 0.5);
        const double swell = std::min(1.0, m / 0.04) * std::exp(-m / 0.16) * (t > kIgnitionS ? 1.0 : 0.0);
        const double air = whoosh.Step(n, centre, 3.0, f.rateHz).band * swell;
        const double motorHz = 110.0 * (1.0 + rise);
        motorPhase += motorHz / f.rateHz;
        const double saw = SoftSquare(motorPhase - std::floor(motorPhase), motorHz, f.rateHz, 1.0);
        const double tone = rasp.Step(saw + 0.6 * n, motorHz * 4.0, 1.2, f.rateHz).low * swell;
        const double end = std::min(1.0, (0.45 - t) / 0.12);  // a smooth fade over the last 120 ms
        const double x = (1.1 * thump + 1.8 * air + 0.45 * tone) * end * Onset(t, 0.003);
        s[i] = highPass.Step(x, 40.0, 0.7071, f.rateHz).high;
    }
    SoftenPeaks(s, 1.5);
    FadeEnds(s, f.rateHz, 2.0, 10.0);
    return s;
}

// The end sting, when the ship is gone for good: the tune's voice falls E, C, A to the leading tone
// and lands on A under a swelling A minor chord, over two low drum strokes, at the music's tempo.
// It plays over the music, once, and dies away to silence by its end.
std::vector<double> EndSting() {
    constexpr double kRate = 44100.0;
    constexpr double kBeatS = 60.0 / 140.0;
    const std::size_t frames = kEndSting.Frames();
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    auto add = [&](double beat, double lengthS, double pan, double level, auto voice) {
        const auto first = static_cast<std::size_t>(beat * kBeatS * kRate);
        const double gl = level * std::cos((pan + 1.0) * kPi / 4.0), gr = level * std::sin((pan + 1.0) * kPi / 4.0);
        for (std::size_t j = 0; first + j < frames && static_cast<double>(j) < lengthS * kRate; ++j) {
            const double v = voice(static_cast<double>(j) / kRate);
            left[first + j] += v * gl;
            right[first + j] += v * gr;
        }
    };
    struct Note {
        double beat, beats;
        int midi;
    };
    constexpr Note kFall[] = {{0, 0.5, 76}, {0.5, 0.5, 72}, {1, 0.5, 69}, {1.5, 0.5, 68}, {2, 3, 69}};
    for (const Note& n : kFall) {
        const double hz = MidiHz(n.midi);
        const double lengthS = n.beats * kBeatS * 0.95;
        const bool last = n.beats > 1.0;
        for (const auto& [delay, pan, level] : {std::tuple{0.0, -0.2, 0.35}, std::tuple{0.75, 0.7, 0.12}}) {
            add(n.beat + delay, lengthS + 0.3, pan, level, [=](double t) {
                const double vibrato = 1.0 + 0.006 * std::sin(2.0 * kPi * 5.0 * t) * std::min(1.0, t / 0.3);
                const double ph = hz * vibrato * t;
                const double fade = last ? std::exp(-t / 0.5) : 1.0;
                const double env =
                    std::min(1.0, t / 0.006) * fade * std::min(1.0, std::max(0.0, lengthS + 0.3 - t) / 0.3);
                return SoftSquare(ph, hz, kRate, 1.8) * env;
            });
        }
    }
    constexpr int kChord[] = {45, 57, 60, 64};  // A2 A3 C4 E4
    for (int v = 0; v < 4; ++v) {
        const double hz = MidiHz(kChord[v]);
        for (int side = 0; side < 2; ++side) {
            const double detune = side == 0 ? 0.997 : 1.003;
            add(2.0, 2.3, side == 0 ? -0.8 : 0.8, v == 0 ? 0.22 : 0.12, [=](double t) {
                const double env = std::min(1.0, t / 0.25) * std::exp(-t / 0.9) * std::min(1.0, (2.3 - t) / 0.4);
                const double f = hz * detune;
                return (std::sin(2.0 * kPi * f * t) + 0.3 * std::sin(4.0 * kPi * f * t)) * env;
            });
        }
    }
    for (double beat : {0.0, 2.0}) {
        double ph = 0.0;
        add(beat, 0.9, 0.0, beat == 0.0 ? 0.5 : 0.7, [&ph](double t) {
            ph += (55.0 + 60.0 * std::exp(-t / 0.05)) / kRate;
            return std::sin(2.0 * kPi * ph) * std::exp(-t / 0.3) * std::min(1.0, t / 0.003) *
                   std::min(1.0, (0.9 - t) / 0.1);
        });
    }
    std::vector<double> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

// Wave 1: the music, 32 bars in A minor at 140 beats a minute, 55 s before it comes round again. Four
// eight-bar sections: A states the tune over A minor, F, C, G; A' plays it again, fuller, with an
// arpeggio and the tune doubled below; B turns to D minor, A minor, F, E in half time, a slow flute
// over a wide arpeggio, softer; the last eight bars drop to pad and arpeggio alone, then build with
// kick, snare roll and a rising noise back into A's first downbeat. The level follows the phrases
// (each voice's notes are played louder or softer by where they fall), the voices sit apart in the
// stereo field, and a stereo room (different comb lengths left and right) takes the sends. Every note
// is written modulo the loop length and the room runs round the loop twice, so tails ring on into
// the loop's start and the last frame flows into the first without a seam.
class MusicLoop {
public:
    MusicLoop() : m_frames(kMusic.Frames()), m_left(m_frames, 0.0), m_right(m_frames, 0.0), m_send(m_frames, 0.0) {}

    std::vector<double> Render() {
        Drums();
        Bass();
        Pad();
        Arpeggio();
        Lead();
        Flute();
        Riser();
        Room();
        std::vector<double> out(m_frames * 2);
        for (std::size_t i = 0; i < m_frames; ++i) {
            out[2 * i] = m_left[i];
            out[2 * i + 1] = m_right[i];
        }
        return out;
    }

private:
    static constexpr int kBars = 32;
    static constexpr int kBeats = kBars * 4;
    static constexpr double kRate = 44100.0;
    enum Section { kA, kA2, kB, kDrop };  // eight bars each; the drop's last four build

    static Section SectionOf(double beat) { return static_cast<Section>(static_cast<int>(beat / 32.0) % 4); }
    static int BarOf(double beat) { return static_cast<int>(beat / 4.0) % kBars; }

    // The piece's dynamics: each section its own level, each four-bar phrase swelling towards its
    // third bar and settling in its fourth, and the last four bars a crescendo into the loop's start.
    static double Dynamics(double beat) {
        constexpr double kSection[] = {0.78, 1.0, 0.55, 0.32};
        const double wrapped = std::fmod(beat, static_cast<double>(kBeats));
        const double inPhrase = std::fmod(wrapped, 16.0) / 16.0;
        const double swell = 0.88 + 0.16 * std::sin(kPi * std::min(1.0, inPhrase * 1.25));
        if (wrapped >= 112.0) return (0.35 + 0.65 * (wrapped - 112.0) / 16.0) * swell;  // the build
        return kSection[SectionOf(wrapped)] * swell;
    }

    double BeatFrames() const { return static_cast<double>(m_frames) / kBeats; }
    double BeatS() const { return BeatFrames() / kRate; }
    std::size_t At(double beat) const { return static_cast<std::size_t>(std::llround(beat * BeatFrames())); }

    // Adds one mono voice at a pan (-1 left .. 1 right) and a room send, wrapping past the loop's end.
    template <class Voice>
    void Add(double beat, double lengthS, double pan, double level, double send, Voice voice) {
        const std::size_t first = At(beat);
        const auto count = static_cast<std::size_t>(lengthS * kRate);
        const double gl = level * std::cos((pan + 1.0) * kPi / 4.0);
        const double gr = level * std::sin((pan + 1.0) * kPi / 4.0);
        for (std::size_t j = 0; j < count; ++j) {
            const double v = voice(static_cast<double>(j) / kRate);
            const std::size_t k = (first + j) % m_frames;
            m_left[k] += v * gl;
            m_right[k] += v * gr;
            m_send[k] += v * level * send;
        }
    }

    // A kick that drops from 155 to 45 Hz, a snare of rattle and body, a closed hat, an open shaker
    // on the other side, and a crash at the sections' starts.
    void Kick(double beat, double level) {
        double ph = 0.0;
        Add(beat, 0.3, 0.0, 0.9 * level, 0.0, [&ph](double t) {
            ph += (45.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
            return std::sin(2.0 * kPi * ph) * std::exp(-t / 0.12) * std::min(1.0, t / 0.002);
        });
    }
    void Snare(double beat, double level, Noise& noise) {
        Svf filter;
        Add(beat, 0.25, 0.12, 0.45 * level, 0.35, [&](double t) {
            const double rattle = filter.Step(noise.Next(), 3000.0, 0.7, kRate).band * std::exp(-t / 0.07);
            const double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.05);
            return (1.3 * rattle + 0.6 * body) * Onset(t, 0.005);
        });
    }
    void Hat(double beat, double level, double pan, double decayS, Noise& noise) {
        Svf filter;
        Add(beat, decayS * 4.0, pan, level, 0.05, [&](double t) {
            return filter.Step(noise.Next(), 8000.0, 0.7, kRate).high * std::exp(-t / decayS) *
                   Onset(t, 0.005);  // a softer edge: a sharper one is heard as a click
        });
    }
    void Crash(double beat, double level, Noise& noise) {
        Svf filter;
        Add(beat, 1.6, 0.35, level, 0.3, [&](double t) {
            return filter.Step(noise.Next(), 5500.0, 0.6, kRate).high * std::exp(-t / 0.45) * Onset(t, 0.008) *
                   std::min(1.0, (1.6 - t) / 0.2);
        });
    }

    void Drums() {
        Noise noise(0xd4a5);
        for (int bar = 0; bar < kBars; ++bar) {
            const double b0 = bar * 4.0;
            const Section section = SectionOf(b0);
            const double d = Dynamics(b0);
            const bool drop = section == kDrop && bar < 28;
            if (bar % 8 == 0 && section != kDrop) Crash(b0, 0.22 * d, noise);
            if (section == kA || section == kA2) {
                for (double step : {0.0, 1.5, 2.0, 2.75}) Kick(b0 + step, d);  // a pushed kick pattern, in beats
                for (double step : {1.0, 3.0}) Snare(b0 + step, d, noise);
                if (section == kA2 && bar % 4 == 3) Snare(b0 + 3.5, 0.6 * d, noise);  // a pickup into the next phrase
            } else if (section == kB) {  // half time: the kick on one and the and of three, the snare on three
                for (double step : {0.0, 2.5}) Kick(b0 + step, 0.85 * d);
                Snare(b0 + 2.0, d, noise);
            } else if (!drop) {  // the build: four on the floor, the snare in eighths, then sixteenths
                for (int beat = 0; beat < 4; ++beat) Kick(b0 + beat, d);
                const double every = bar < 30 ? 1.0 : bar == 30 ? 0.5 : 0.25;
                for (double step = bar < 30 ? 1.0 : 0.0; step < 4.0; step += bar < 30 ? 2.0 : every)
                    Snare(b0 + step, d * (0.5 + 0.5 * step / 4.0), noise);
            }
            for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
                const bool onBeat = sixteenth % 2 == 0;
                const double beat = b0 + sixteenth * 0.25;
                if (section == kB) {  // the hats open out and move to the quarter notes
                    if (sixteenth % 4 == 2) Hat(beat, 0.1 * d, 0.55, 0.06, noise);
                    continue;
                }
                Hat(beat, (onBeat ? 0.16 : 0.09) * d * (drop ? 0.6 : 1.0), 0.5, 0.02, noise);
                if (!drop && sixteenth % 4 == 2)
                    Hat(beat, 0.09 * d, -0.6, 0.045, noise);  // the shaker, on the other side
            }
        }
    }

    // The chords of the 32 bars: A, A', B (in D minor's colour, E major turning back), the drop.
    static constexpr int kAm = 0, kF = 1, kC = 2, kG = 3, kDm = 4, kE = 5;
    static int ChordOf(int bar) {
        constexpr int kProgression[kBars] = {
            kAm, kF,  kC, kG, kAm, kF,  kC, kG, kAm, kF, kC, kG, kAm, kF, kC, kG,
            kDm, kAm, kF, kE, kDm, kAm, kF, kE, kAm, kF, kC, kG, kAm, kF, kG, kE,
        };
        return kProgression[bar % kBars];
    }

    void Bass() {
        constexpr int kRoots[] = {45, 41, 48, 43, 38, 40};  // A2 F2 C3 G2 D2 E2
        constexpr int kFigure[] = {0, 0, 12, 0, 0, 12, 7, 12};
        auto note = [&](double beat, double beats, int midi, double level) {
            const double hz = MidiHz(midi);
            const double lengthS = beats * BeatS() * 0.92;
            Svf filter;
            const double bright = 300.0 + 1500.0 * std::min(1.0, level / 0.5);
            Add(beat, lengthS, -0.05, level, 0.0, [&, hz, lengthS, bright](double t) {
                double saw = 0.0;
                for (int k = 1; k <= 12; ++k) saw += std::sin(2.0 * kPi * hz * k * t) / k;
                const double cutoff = 280.0 + bright * std::exp(-t / 0.06);
                const double env = std::min(1.0, t / 0.003) * std::min(1.0, (lengthS - t) / 0.01);
                return filter.Step(saw, cutoff, 1.1, kRate).low * env;
            });
        };
        for (int bar = 0; bar < kBars; ++bar) {
            const double b0 = bar * 4.0;
            const int root = kRoots[ChordOf(bar)];
            const Section section = SectionOf(b0);
            const double d = Dynamics(b0);
            if (section == kB) {  // long notes under the half-time drums, the fifth on three
                note(b0, 2.0, root, 0.5 * d);
                note(b0 + 2.0, 1.5, root + 7, 0.42 * d);
                note(b0 + 3.5, 0.5, root + 12, 0.35 * d);
            } else if (section == kDrop && bar < 28) {  // a held root, low
                note(b0, 4.0, root, 0.45 * d);
            } else {
                for (int eighth = 0; eighth < 8; ++eighth)
                    note(b0 + eighth * 0.5, 0.5, root + kFigure[eighth], 0.5 * Dynamics(b0 + eighth * 0.5));
            }
        }
    }

    // Each chord tone as two slightly detuned voices, one to each side, so the pad is wide rather
    // than a centred chord.
    void Pad() {
        constexpr int kChords[6][3] = {
            {57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}, {57, 62, 65}, {56, 59, 64}};
        const double barS = 4.0 * BeatS();
        for (int bar = 0; bar < kBars; ++bar) {
            const double b0 = bar * 4.0;
            const Section section = SectionOf(b0);
            // the pad leads where the drums step back
            const double level = (section == kB || section == kDrop ? 0.16 : 0.1) * Dynamics(b0);
            for (int v = 0; v < 3; ++v) {
                const double hz = MidiHz(kChords[ChordOf(bar)][v]);
                for (int side = 0; side < 2; ++side) {
                    const double detune = side == 0 ? 0.9965 + 0.001 * v : 1.0035 - 0.001 * v;
                    const double vibratoHz = side == 0 ? 0.31 + 0.07 * v : 0.43 + 0.05 * v;
                    Add(b0, barS + 0.15, side == 0 ? -0.85 : 0.85, level, 0.5, [=](double t) {
                        const double env =
                            std::min(1.0, t / 0.12) * std::min(1.0, std::max(0.0, barS + 0.15 - t) / 0.15);
                        const double f = hz * detune * (1.0 + 0.002 * std::sin(2.0 * kPi * vibratoHz * t));
                        return (std::sin(2.0 * kPi * f * t) + 0.3 * std::sin(4.0 * kPi * f * t) +
                                0.12 * std::sin(6.0 * kPi * f * t)) *
                               env;
                    });
                }
            }
        }
    }

    // Sixteenth-note broken chords bouncing left and right, from A' on: in A' under the tune, in B
    // and the drop as the texture itself.
    void Arpeggio() {
        constexpr int kTones[6][4] = {
            {69, 72, 76, 81}, {65, 69, 72, 77}, {67, 72, 76, 79}, {67, 71, 74, 79}, {62, 65, 69, 74}, {64, 68, 71, 76}};
        constexpr int kOrder[] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int bar = 8; bar < kBars; ++bar) {
            const double b0 = bar * 4.0;
            const double base = SectionOf(b0) == kA2 ? 0.045 : 0.07;
            for (int step = 0; step < 16; ++step) {
                const double beat = b0 + step * 0.25;
                const double hz = MidiHz(kTones[ChordOf(bar)][kOrder[step % 8]] + (step >= 8 ? 12 : 0));
                const double accent = step % 4 == 0 ? 1.0 : 0.7;
                Add(beat, 0.22, step % 2 == 0 ? -0.7 : 0.7, base * accent * Dynamics(beat), 0.45, [hz](double t) {
                    const double tone = SoftSquare(hz * t, hz, kRate, 2.0);
                    return tone * std::min(1.0, t / 0.003) * std::exp(-t / 0.06) * std::min(1.0, (0.22 - t) / 0.03);
                });
            }
        }
    }

    struct Note {
        double beat, beats;
        int midi;
    };

    // The tune, an octave up: eight bars, played in A and again in A', its first two bars again in
    // the build, then a climb to the E that turns back to A minor.
    void Lead() {
        static constexpr Note kTune[] = {
            {0, 1, 64},      {1, 1, 69},      {2, 0.5, 72},    {2.5, 0.5, 71},  {3, 0.5, 69},    {3.5, 0.5, 64},
            {4, 1, 65},      {5, 1, 69},      {6, 1, 72},      {7, 0.5, 69},    {7.5, 0.5, 65},  {8, 1, 67},
            {9, 1, 72},      {10, 0.5, 76},   {10.5, 0.5, 74}, {11, 0.5, 72},   {11.5, 0.5, 67}, {12, 1, 74},
            {13, 1, 71},     {14, 0.5, 67},   {14.5, 0.5, 69}, {15, 0.5, 71},   {15.5, 0.5, 74}, {16, 3, 76},
            {19, 0.5, 74},   {19.5, 0.5, 72}, {20, 1, 69},     {21, 1, 72},     {22, 1.5, 77},   {23.5, 0.5, 76},
            {24, 1, 76},     {25, 1, 79},     {26, 0.5, 76},   {26.5, 0.5, 74}, {27, 1, 72},     {28, 1.5, 71},
            {29.5, 0.5, 72}, {30, 2, 74},
        };
        std::vector<Note> notes;
        for (const Note& n : kTune) {
            notes.push_back(n);                                                    // A
            notes.push_back({n.beat + 32.0, n.beats, n.midi});                     // A'
            if (n.beat < 8.0) notes.push_back({n.beat + 112.0, n.beats, n.midi});  // the build's bars 28 and 29
        }
        for (const Note n : {Note{120, 1, 67},
                             Note{121, 1, 71},
                             Note{122, 1, 74},
                             Note{123, 1, 77},
                             Note{124, 2, 76},
                             Note{126, 1, 80},
                             Note{127, 1, 83}})
            notes.push_back(n);  // bars 30 and 31: up through G to the E that turns back to A minor
        // A dotted-eighth echo bouncing left and right, written in the same wrapped way.
        constexpr struct {
            double delayBeats, pan, level;
        } kTaps[] = {{0, -0.15, 0.3}, {0.75, 0.75, 0.12}, {1.5, -0.75, 0.06}};
        for (const auto& tap : kTaps) {
            for (const Note& n : notes) {
                const double hz = MidiHz(n.midi + 12);
                const double lengthS = n.beats * BeatS() * 0.9;
                const double level = tap.level * Dynamics(n.beat);
                Add(n.beat + tap.delayBeats, lengthS + 0.06, tap.pan, level, 0.3, [hz, lengthS](double t) {
                    const double vibrato = 1.0 + 0.005 * std::sin(2.0 * kPi * 5.5 * t) * std::min(1.0, t / 0.2);
                    const double ph = hz * vibrato * t;
                    const double tone = SoftSquare(ph, hz, kRate, 1.6);
                    const double env = std::min(1.0, t / 0.006) * (0.6 + 0.4 * std::exp(-t / 0.1)) *
                                       std::min(1.0, std::max(0.0, lengthS + 0.06 - t) / 0.06);
                    return tone * env;
                });
                if (tap.delayBeats == 0.0 && SectionOf(n.beat) == kA2)  // doubled an octave below, on the other side
                    Add(n.beat, lengthS + 0.06, 0.4, 0.5 * level, 0.3, [hz, lengthS](double t) {
                        const double ph = hz * 0.5 * t;
                        const double env =
                            std::min(1.0, t / 0.01) * std::min(1.0, std::max(0.0, lengthS + 0.06 - t) / 0.06);
                        return SoftSquare(ph, hz * 0.5, kRate, 2.2) * env;
                    });
            }
        }
    }

    // B's tune: a soft flute, slower, with breath in its attack and a vibrato that grows.
    void Flute() {
        static constexpr Note kLine[] = {
            {64, 3, 74},
            {67, 1, 76},
            {68, 2, 72},
            {70, 2, 69},
            {72, 1, 72},
            {73, 1, 74},
            {74, 2, 76},
            {76, 3, 68},
            {79, 1, 71},
            {80, 3, 77},
            {83, 1, 76},
            {84, 2, 76},
            {86, 2, 72},
            {88, 1, 69},
            {89, 1, 72},
            {90, 2, 77},
            {92, 4, 76},
        };
        Noise noise(0xf107e);
        for (const Note& n : kLine) {
            const double hz = MidiHz(n.midi);
            const double lengthS = n.beats * BeatS() * 0.95;
            Svf breath;
            Add(n.beat, lengthS + 0.1, -0.3, 0.32 * Dynamics(n.beat), 0.55, [&, hz, lengthS](double t) {
                const double vibrato = 1.0 + 0.006 * std::sin(2.0 * kPi * 5.0 * t) * std::min(1.0, t / 0.5);
                const double ph = hz * vibrato * t;
                const double tone =
                    std::sin(2.0 * kPi * ph) + 0.18 * std::sin(4.0 * kPi * ph) + 0.06 * std::sin(6.0 * kPi * ph);
                const double air =
                    breath.Step(noise.Next(), hz * 2.0, 2.0, kRate).band * (0.15 + 0.5 * std::exp(-t / 0.05));
                const double env = std::min(1.0, t / 0.05) * std::min(1.0, std::max(0.0, lengthS + 0.1 - t) / 0.1);
                return (tone + air) * env;
            });
        }
    }

    // Noise that rises in pitch and level over the last two bars, into the loop's first downbeat.
    void Riser() {
        Noise noise(0x5e1f);
        Svf sweep;
        const double lengthS = 8.0 * BeatS();
        Add(120.0, lengthS, 0.0, 0.12, 0.4, [&](double t) {
            const double x = t / lengthS;
            const double centre = 400.0 * std::pow(20.0, x);
            const double env = x * x * std::min(1.0, (lengthS - t) / 0.02);
            return sweep.Step(noise.Next(), centre, 1.5, kRate).band * env;
        });
    }

    // A small stereo room: four damped combs and two all-passes a side, their lengths different on
    // each side, so what comes back from it differs left and right. It runs round the loop twice and
    // keeps the second round, so the end's tail rings into the start.
    void Room() {
        struct Comb {
            std::vector<double> line;
            std::size_t at = 0;
            double low = 0.0;
            double Step(double x) {
                const double out = line[at];
                low = 0.7 * out + 0.3 * low;
                line[at] = x + 0.8 * low;
                at = (at + 1) % line.size();
                return out;
            }
        };
        struct AllPass {
            std::vector<double> line;
            std::size_t at = 0;
            double Step(double x) {
                const double held = line[at];
                line[at] = x + 0.5 * held;
                at = (at + 1) % line.size();
                return held - x;
            }
        };
        constexpr std::size_t kCombs[2][4] = {{1557, 1617, 1491, 1422}, {1580, 1640, 1514, 1445}};
        constexpr std::size_t kAllPasses[2][2] = {{556, 441}, {579, 464}};
        constexpr double kWet = 0.22;
        for (int side = 0; side < 2; ++side) {
            std::vector<Comb> combs;
            for (std::size_t length : kCombs[side]) combs.push_back({std::vector<double>(length, 0.0)});
            std::vector<AllPass> passes;
            for (std::size_t length : kAllPasses[side]) passes.push_back({std::vector<double>(length, 0.0)});
            std::vector<double>& out = side == 0 ? m_left : m_right;
            for (int round = 0; round < 2; ++round) {
                for (std::size_t i = 0; i < m_frames; ++i) {
                    double wet = 0.0;
                    for (Comb& c : combs) wet += c.Step(m_send[i]);
                    for (AllPass& p : passes) wet = p.Step(wet);
                    if (round == 1) out[i] += kWet * wet;
                }
            }
        }
    }

    std::size_t m_frames;
    std::vector<double> m_left, m_right, m_send;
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
        WriteWave(dir + "/end-sting.wav", kEndSting, EndSting(), {0.0, &kEndStingLevel, music});
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "talverines-synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
