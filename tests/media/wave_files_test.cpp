// The six sounds' masters against the catalogue (format, exact sizes, loudness, clean ends), and the
// embedded Ogg Vorbis made from them, decoded as the game's decoder does, against their masters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vorbis/vorbisfile.h>

#include "assets/sound_masters.hpp"
#include "assets/sounds.hpp"
#include "media/wave_list.hpp"
#include "tests/common/wave_builder.hpp"

namespace {

struct CatalogueRow {
    int channels, rateHz;
    std::uint32_t dataBytes;
};
constexpr CatalogueRow kCatalogue[6] = {
    {1, 22050, 33186},
    {2, 44100, 9676800},  // the music: 32 bars, 54.86 s
    {1, 22050, 88200},
    {1, 22050, 79380},
    {1, 22050, 22350},
    {1, 22050, 83832},
};

constexpr double kLeastSignalToNoiseDb = 20.0;

std::vector<std::int16_t> Samples(std::span<const std::uint8_t> file) {
    std::vector<std::int16_t> s((file.size() - 44) / 2);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(Get16(&file[44 + 2 * i]));
    return s;
}

// An embedded Ogg Vorbis stream decoded whole by libvorbisfile, the decoder SDL_mixer plays it with.
struct Decoded {
    int Channels = 0, RateHz = 0;
    std::vector<std::int16_t> Samples;  // interleaved
};
Decoded Decode(std::span<const std::uint8_t> ogg) {
    struct Source {
        std::span<const std::uint8_t> bytes;
        std::size_t at = 0;
    } source{ogg};
    ov_callbacks io{};
    io.read_func = [](void* out, std::size_t size, std::size_t count, void* from) {
        auto& src = *static_cast<Source*>(from);
        const std::size_t n = std::min(size * count, src.bytes.size() - src.at);
        std::memcpy(out, src.bytes.data() + src.at, n);
        src.at += n;
        return size == 0 ? std::size_t{0} : n / size;
    };
    io.seek_func = [](void* from, ogg_int64_t offset, int whence) {
        auto& src = *static_cast<Source*>(from);
        const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(src.at)
                                                                      : static_cast<ogg_int64_t>(src.bytes.size());
        if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(src.bytes.size())) return -1;
        src.at = static_cast<std::size_t>(base + offset);
        return 0;
    };
    io.tell_func = [](void* from) { return static_cast<long>(static_cast<Source*>(from)->at); };
    OggVorbis_File file;
    Decoded out;
    if (ov_open_callbacks(&source, &file, nullptr, 0, io) != 0) {
        ADD_FAILURE() << "libvorbisfile cannot open the stream";
        return out;
    }
    const vorbis_info* info = ov_info(&file, -1);
    out.Channels = info->channels;
    out.RateHz = static_cast<int>(info->rate);
    char buffer[8192];
    int section = 0;
    for (long n; (n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        const std::size_t had = out.Samples.size();
        out.Samples.resize(had + static_cast<std::size_t>(n) / 2);
        std::memcpy(out.Samples.data() + had, buffer, static_cast<std::size_t>(n));
    }
    ov_clear(&file);
    return out;
}

int PeakOf(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

// What the game plays is its master, compressed: every frame there (a cue's length is what the tick
// stops it by), the format as recorded, the difference far under the sound and no peak pushed up
// into the headroom the mix keeps.
TEST(EmbeddedSounds, EachIsItsMasterCompressed) {
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE(i == 6 ? std::string("end sting") : "wave " + std::to_string(i));
        const auto ogg = i == 6 ? assets::EndSting() : assets::Sound(i);
        const auto masterFile = i == 6 ? assets::EndStingMaster() : assets::SoundMaster(i);
        const int channels = Get16(&masterFile[22]);
        const int rate = static_cast<int>(Get32(&masterFile[24]));
        const WaveInfo header = ParseOggVorbis(ogg);
        EXPECT_EQ(header.Channels, channels);
        EXPECT_EQ(header.RateHz, rate);
        const Decoded d = Decode(ogg);
        EXPECT_EQ(d.Channels, channels);
        EXPECT_EQ(d.RateHz, rate);
        const auto master = Samples(masterFile);
        ASSERT_EQ(d.Samples.size(), master.size()) << "frames";
        double signal = 0.0, noise = 0.0;
        for (std::size_t k = 0; k < master.size(); ++k) {
            signal += static_cast<double>(master[k]) * master[k];
            noise += static_cast<double>(d.Samples[k] - master[k]) * (d.Samples[k] - master[k]);
        }
        EXPECT_GE(10.0 * std::log10(signal / noise), kLeastSignalToNoiseDb);
        const double peakDb = 20.0 * std::log10(PeakOf(d.Samples) / 32768.0);
        EXPECT_LE(peakDb, 20.0 * std::log10(PeakOf(master) / 32768.0) + 1.0);
        EXPECT_LE(peakDb, -4.0);
    }
}

TEST(StoredSounds, PlainHeaderAndSizesOfTheCatalogue) {
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("wave " + std::to_string(i));
        const CatalogueRow& row = kCatalogue[i];
        const auto file = assets::SoundMaster(i);
        ASSERT_EQ(file.size(), row.dataBytes + 44u);
        const std::uint8_t* b = file.data();
        EXPECT_EQ(std::memcmp(b, "RIFF", 4), 0);
        EXPECT_EQ(Get32(b + 4), row.dataBytes + 36);
        EXPECT_EQ(std::memcmp(b + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Get32(b + 16), 16u);
        EXPECT_EQ(Get16(b + 20), 1) << "PCM";
        EXPECT_EQ(Get16(b + 22), row.channels);
        EXPECT_EQ(Get32(b + 24), static_cast<std::uint32_t>(row.rateHz));
        EXPECT_EQ(Get32(b + 28), static_cast<std::uint32_t>(row.rateHz * row.channels * 2));
        EXPECT_EQ(Get16(b + 32), row.channels * 2);
        EXPECT_EQ(Get16(b + 34), 16);
        EXPECT_EQ(std::memcmp(b + 36, "data", 4), 0);
        EXPECT_EQ(Get32(b + 40), row.dataBytes);
    }
}

// The RMS of a wave's loudest window of the given length, all channels together, in dBFS.
double LoudestDb(const std::vector<std::int16_t>& s, int channels, int rateHz, double windowS) {
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t frames = s.size() / c;
    const auto span = std::min(frames, static_cast<std::size_t>(windowS * rateHz));
    std::vector<double> energy(frames + 1, 0.0);
    for (std::size_t f = 0; f < frames; ++f) {
        double e = 0.0;
        for (std::size_t k = 0; k < c; ++k) e += static_cast<double>(s[f * c + k]) * s[f * c + k];
        energy[f + 1] = energy[f] + e;
    }
    double best = 0.0;
    for (std::size_t f = 0; f + span <= frames; ++f) best = std::max(best, energy[f + span] - energy[f]);
    return 10.0 * std::log10(best / static_cast<double>(span * c) / (32768.0 * 32768.0));
}

// A loudness order for the mix: the explosion and the rocket clearly over the music, the power-up
// too; the shot and the hit, which sound all the time, hardly over it. Every peak leaves headroom.
TEST(StoredSounds, LoudnessOrderOverTheMusic) {
    struct Row {
        int wave;
        double windowS, leastOverDb, mostOverDb;
    };
    const Row rows[] = {
        {2, 0.4, 7.0, 10.5},   // explosion
        {5, 0.4, 5.0, 8.0},    // rocket
        {4, 0.4, 5.0, 7.0},    // power-up
        {0, 0.05, -3.0, 3.0},  // shot
        {3, 0.05, -3.0, 3.0},  // hit
    };
    const auto music = Samples(assets::SoundMaster(1));
    double sum = 0.0;
    for (std::int16_t v : music) sum += static_cast<double>(v) * v;
    const double musicDb = 10.0 * std::log10(sum / static_cast<double>(music.size()) / (32768.0 * 32768.0));
    for (const Row& row : rows) {
        SCOPED_TRACE("wave " + std::to_string(row.wave));
        const auto s = Samples(assets::SoundMaster(row.wave));
        const CatalogueRow& format = kCatalogue[row.wave];
        const double over = LoudestDb(s, format.channels, format.rateHz, row.windowS) - musicDb;
        EXPECT_GE(over, row.leastOverDb);
        EXPECT_LE(over, row.mostOverDb);
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("wave " + std::to_string(i));
        int peak = 0;
        for (std::int16_t v : Samples(assets::SoundMaster(i))) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LE(20.0 * std::log10(peak / 32768.0), -4.0);
    }
}

// A DC offset shifts the whole mix towards one rail and thumps when a cue starts or stops.
TEST(StoredSounds, NoDcOffset) {
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("wave " + std::to_string(i));
        const auto s = Samples(assets::SoundMaster(i));
        const int channels = kCatalogue[i].channels;
        for (int c = 0; c < channels; ++c) {
            double sum = 0.0;
            for (std::size_t k = static_cast<std::size_t>(c); k < s.size(); k += static_cast<std::size_t>(channels))
                sum += s[k];
            const double mean = sum / static_cast<double>(s.size() / static_cast<std::size_t>(channels));
            EXPECT_LT(std::abs(mean) / 32768.0, 0.001) << "channel " << c;
        }
    }
}

// The explosion's body must lie where small speakers play: little of its energy below 60 Hz. The
// share comes from a plain DFT of the bins below 60 Hz against the total (Parseval).
TEST(StoredSounds, ExplosionBodyLiesAboveSixtyHertz) {
    const auto s = Samples(assets::SoundMaster(2));
    const double n = static_cast<double>(s.size());
    double total = 0.0;
    for (std::int16_t v : s) total += static_cast<double>(v) * v;
    const int rate = kCatalogue[2].rateHz;
    double low = 0.0;
    for (int k = 1; k * rate < 60 * static_cast<int>(s.size()); ++k) {
        double re = 0.0, im = 0.0;
        const double w = 2.0 * 3.14159265358979323846 * k / n;
        for (std::size_t j = 0; j < s.size(); ++j) {
            re += s[j] * std::cos(w * static_cast<double>(j));
            im -= s[j] * std::sin(w * static_cast<double>(j));
        }
        low += 2.0 * (re * re + im * im) / n;  // the bin and its mirror
    }
    EXPECT_LT(low / total, 0.05);
}

// The music is heard for minutes: a piece that comes round less than once in 45 s, with a stereo
// image (left against right over the whole piece; 1 would be mono).
TEST(StoredSounds, TheMusicIsLongAndWide) {
    const auto s = Samples(assets::SoundMaster(1));
    const double seconds = static_cast<double>(s.size() / 2) / kCatalogue[1].rateHz;
    EXPECT_GE(seconds, 45.0);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t k = 0; k + 1 < s.size(); k += 2) {
        lr += static_cast<double>(s[k]) * s[k + 1];
        ll += static_cast<double>(s[k]) * s[k];
        rr += static_cast<double>(s[k + 1]) * s[k + 1];
    }
    EXPECT_LT(lr / std::sqrt(ll * rr), 0.7);
}

// The end sting is played once over the music, not looped: a plain stereo file at the music's
// rate that starts and ends on silence, so neither its start nor its end clicks, and that stands
// over the music as the power-up does.
TEST(StoredSounds, TheEndStingStartsAndEndsOnSilence) {
    const auto file = assets::EndStingMaster();
    ASSERT_GT(file.size(), 44u);
    EXPECT_EQ(Get16(&file[22]), 2) << "channels";
    EXPECT_EQ(Get32(&file[24]), 44100u);
    EXPECT_EQ(Get16(&file[34]), 16) << "bits per sample";
    const auto s = Samples(file);
    ASSERT_GT(s.size(), 44100u) << "a phrase, not a blip";
    for (std::size_t k = 0; k < 4; ++k) EXPECT_LE(std::abs(static_cast<int>(s[k])), 64) << "start";
    int tail = 0;
    for (std::size_t k = s.size() - 4410; k < s.size(); ++k) tail = std::max(tail, std::abs(static_cast<int>(s[k])));
    EXPECT_LE(tail, 64) << "its last 50 ms";
    const auto music = Samples(assets::SoundMaster(1));
    double sum = 0.0;
    for (std::int16_t v : music) sum += static_cast<double>(v) * v;
    const double musicDb = 10.0 * std::log10(sum / static_cast<double>(music.size()) / (32768.0 * 32768.0));
    const double over = LoudestDb(s, 2, 44100, 0.4) - musicDb;
    EXPECT_GE(over, 2.0);
    EXPECT_LE(over, 7.0);
}

// Every wave loops, so its last sample meets its first: a cue must start and end on silence, and
// the music must run on across the seam as smoothly as it runs anywhere else: the masters, and the
// embedded sounds decoded (compression must not open the seam).
TEST(StoredSounds, NoClickWhereTheLoopJoins) {
    for (int n = 0; n < 12; ++n) {
        const int i = n % 6;
        const bool decoded = n >= 6;
        SCOPED_TRACE((decoded ? "embedded wave " : "master of wave ") + std::to_string(i));
        const int channels = kCatalogue[i].channels;
        const auto s = decoded ? Decode(assets::Sound(i)).Samples : Samples(assets::SoundMaster(i));
        ASSERT_FALSE(s.empty());
        for (int c = 0; c < channels; ++c) {
            const int first = s[static_cast<std::size_t>(c)];
            const int last = s[s.size() - static_cast<std::size_t>(channels - c)];
            if (i != 1) {
                EXPECT_LE(std::abs(first), 64);
                EXPECT_LE(std::abs(last), 64);
                continue;
            }
            // against the steps over the 10 ms on either side of the seam: the piece moves faster
            // in some bars than in others, and the seam only has to move as the music around it does
            const auto frames = s.size() / static_cast<std::size_t>(channels);
            const std::size_t around = 441;
            auto at = [&](std::size_t frame) {
                return static_cast<int>(
                    s[(frame % frames) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
            };
            double meanStep = 0.0;
            for (std::size_t f = frames - around; f < frames + around; ++f)
                if (f != frames - 1) meanStep += std::abs(at(f + 1) - at(f));
            meanStep /= static_cast<double>(2 * around - 1);
            // decoded, the codec's own error around the seam (against the master, RMS) comes on top
            double codecError = 0.0;
            if (decoded) {
                const auto master = Samples(assets::SoundMaster(i));
                for (std::size_t f = frames - around; f < frames + around; ++f) {
                    const std::size_t k = (f % frames) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
                    codecError += static_cast<double>(s[k] - master[k]) * (s[k] - master[k]);
                }
                codecError = std::sqrt(codecError / static_cast<double>(2 * around));
            }
            EXPECT_LT(std::abs(first - last), meanStep + 3.0 * codecError)
                << "seam jump against the mean step around it";
        }
    }
}

}  // namespace
