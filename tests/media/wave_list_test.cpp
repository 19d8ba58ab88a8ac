// DXWaveList1 over the recording device and without one, and the check of a stored wave.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>

#include "media/wave_list.hpp"
#include "platform/headless_audio.hpp"
#include "assets/sounds.hpp"
#include "media/sounds.hpp"

namespace {

using platform::AudioCall;
using platform::AudioCallKind;

// A real stream: the embedded shot, as tools/encode-sounds made it.
const std::vector<std::uint8_t>& GoodWave() {
    // The copy is made on the first call and shared by the tests, so a test that wants to change
    // bytes must copy it first. The two iterators come from separate calls of Sound(0) and must
    // therefore view the same storage.
    static const std::vector<std::uint8_t> wave(assets::Sound(0).begin(), assets::Sound(0).end());
    return wave;
}

// One mono and one stereo stream with different rates, so a parser that returns fixed values or
// reads the wrong offset cannot satisfy both.
TEST(ParseOggVorbis, ReadsTheIdentificationHeader) {
    const WaveInfo shot = ParseOggVorbis(GoodWave());
    EXPECT_EQ(shot.Channels, 1);
    EXPECT_EQ(shot.RateHz, 22050);
    const WaveInfo music = ParseOggVorbis(assets::Sound(kWaveMusic));
    EXPECT_EQ(music.Channels, 2);
    EXPECT_EQ(music.RateHz, 44100);
}

// The first page: 27 bytes of header, one segment of 30 bytes, the identification header at 28.
TEST(ParseOggVorbis, RejectsWhatDoesNotStartAnOggVorbisStream) {
    // The function edits a copy of the good stream in place; the reason is only a fragment to be
    // found in Reason().
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    // The packet's offsets follow from its start at 28: type at 28, "vorbis" at 29 to 34, version
    // from 35, channels at 39, rate at 40 to 43, and the framing bit in the last byte, 28 + 30 - 1
    // = 57. With 255 segments the table would end at 27 + 255 = 282, past the 100 bytes kept. The
    // edits leave the page checksum stale, so each expected reason has to be reached without a
    // checksum failure coming first.
    const Case cases[] = {
        {"empty", [](auto& w) { w.clear(); }, "no Ogg page"},
        {"cut inside the page header", [](auto& w) { w.resize(20); }, "no Ogg page"},
        {"a RIFF WAVE", [](auto& w) { std::memcpy(w.data(), "RIFF", 4); }, "no Ogg page"},
        {"Ogg version 1", [](auto& w) { w[4] = 1; }, "Ogg version 1"},
        {"a page inside a stream", [](auto& w) { w[5] = 0; }, "does not start a stream"},
        {"no segments", [](auto& w) { w[26] = 0; }, "the first page is empty"},
        {"the segment table cut", [](auto& w) { w[26] = 255, w.resize(100); }, "run past the end"},
        {"a longer first packet", [](auto& w) { w[27] = 31; }, "no Vorbis identification header"},
        {"cut inside the header", [](auto& w) { w.resize(40); }, "no Vorbis identification header"},
        {"a comment header first", [](auto& w) { w[28] = 3; }, "not Vorbis"},
        {"an Opus stream", [](auto& w) { std::memcpy(&w[29], "opus  ", 6); }, "not Vorbis"},
        {"Vorbis version 1", [](auto& w) { w[35] = 1; }, "Vorbis version 1"},
        {"no channels", [](auto& w) { w[39] = 0; }, "0 channels"},
        {"six channels", [](auto& w) { w[39] = 6; }, "6 channels"},
        {"rate 0", [](auto& w) { std::memset(&w[40], 0, 4); }, "sample rate 0"},
        {"rate at the top of the range", [](auto& w) { std::memset(&w[40], 0xFF, 4); }, "sample rate 4294967295"},
        {"no framing bit", [](auto& w) { w[57] = 0; }, "no framing bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one edit never hides behind another.
        std::vector<std::uint8_t> w = GoodWave();
        c.spoil(w);
        try {
            ParseOggVorbis(w);
            ADD_FAILURE() << "accepted";
        } catch (const EWaveError& e) {
            // The message of what() is the same for every fault; only Reason() tells them apart.
            EXPECT_STREQ(e.what(), "Wave is invalid");
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.Reason();
        }
    }
}

// GoogleTest builds a new fixture for each test, so a changed file or a recorded call does not
// carry over to the next.
class WaveListTest : public ::testing::Test {
protected:
    std::vector<std::vector<std::uint8_t>> files = std::vector<std::vector<std::uint8_t>>(6, GoodWave());
    // The spans view the vectors in files and own nothing: take them after any change to files,
    // and keep files unchanged while they are in use.
    std::vector<std::span<const std::uint8_t>> Spans() const { return {files.begin(), files.end()}; }
    platform::RecordingAudio audio;
};

TEST_F(WaveListTest, LoadsEachWaveOnceInOrderAndPlaysByIndex) {
    const auto spans = Spans();
    // The constructor does the loading, which is why the six Load calls come ahead of any Play in
    // the expected record.
    TDXWaveList list(audio, spans);
    ASSERT_EQ(list.Items.size(), 6u);
    list.Items[1].Play(true);
    list.Items[3].Play(true);
    list.Items[3].Play(true);
    list.Items[3].Stop();
    const std::vector<AudioCall> expected = {
        {AudioCallKind::Load, 0},
        {AudioCallKind::Load, 1},
        {AudioCallKind::Load, 2},
        {AudioCallKind::Load, 3},
        {AudioCallKind::Load, 4},
        {AudioCallKind::Load, 5},
        {AudioCallKind::Play, 1},
        {AudioCallKind::Play, 3},
        {AudioCallKind::Play, 3},
        {AudioCallKind::Stop, 3},
    };
    EXPECT_EQ(audio.Calls, expected);
    EXPECT_TRUE(audio.Playing(1));
    // Wave 3 was played twice and stopped once, so a single Stop must end it however often it was
    // started.
    EXPECT_FALSE(audio.Playing(3));
}

TEST_F(WaveListTest, AnInvalidWaveEndsStartUpWithAndWithoutADevice) {
    // Replaced before Spans() is called, since a span taken earlier would still point at the old
    // bytes.
    files[4] = {'R', 'I', 'F', 'F'};
    const auto spans = Spans();
    const auto silent = platform::MakeSilentAudio();
    // The cast gives both entries of the braced list one type, without which the loop's list could
    // not be deduced.
    for (platform::Audio* device : {static_cast<platform::Audio*>(&audio), silent.get()}) {
        SCOPED_TRACE(device == &audio ? "with a device" : "silent");
        try {
            TDXWaveList list(*device, spans);
            ADD_FAILURE() << "accepted";
        } catch (const EWaveError& e) {
            EXPECT_STREQ(e.what(), "Wave is invalid");
            // Searching backwards from position 0 can match only at the start, so this demands
            // that the reason begins with the wave's index.
            EXPECT_EQ(e.Reason().rfind("wave 4: ", 0), 0u) << e.Reason();
        }
    }
    // Only the first pass reaches this device. Four calls show that each wave is checked just
    // before its own load, not all of them up front.
    EXPECT_EQ(audio.Calls.size(), 4u) << "waves 0 to 3 were loaded before the bad one";
}

// The music is the one wave the device decodes as it plays.
TEST_F(WaveListTest, TheMusicAloneIsStreamed) {
    // Notes which of the two load methods was called for each wave; true stands for streamed.
    struct Streams final : platform::Audio {
        void Load(int wave, std::span<const std::uint8_t>) override { loads.push_back({wave, false}); }
        void LoadStreamed(int wave, std::span<const std::uint8_t>) override { loads.push_back({wave, true}); }
        void Play(int) override {}
        void Stop(int) override {}
        std::vector<std::pair<int, bool>> loads;
    } device;
    const auto spans = Spans();
    TDXWaveList list(device, spans);
    const std::vector<std::pair<int, bool>> expected = {{0, false}, {1, true}, {2, false},
                                                        {3, false}, {4, false}, {5, false}};
    EXPECT_EQ(device.loads, expected);
}

// The simulator and the verifier carry no sounds: the game still plays and stops every wave of the
// catalogue on its device (the trace lists those calls), with nothing loaded.
TEST_F(WaveListTest, WithNoWavesEveryWaveOfTheCataloguePlaysNothingLoaded) {
    // An empty list of waves is not an error: the items are still made, and the expected calls
    // below contain no Load.
    TDXWaveList list(audio, {});
    ASSERT_EQ(list.Items.size(), static_cast<std::size_t>(kWaveCount));
    list.Items[kWaveMusic].Play(true);
    list.Items[kWaveRocket].Stop();
    const std::vector<AudioCall> expected = {{AudioCallKind::Play, kWaveMusic}, {AudioCallKind::Stop, kWaveRocket}};
    EXPECT_EQ(audio.Calls, expected);
}

TEST_F(WaveListTest, WithoutADevicePlayAndStopDoNothing) {
    const auto spans = Spans();
    const auto silent = platform::MakeSilentAudio();
    TDXWaveList list(*silent, spans);
    ASSERT_EQ(list.Items.size(), 6u);
    for (auto& item : list.Items) {
        item.Play(true);
        item.Stop();
    }
    // Nothing is compared here; the test passes when the loop ends without an exception.
    SUCCEED();
}

TEST(GameWaves, AreTheSixStoredSoundsAndAllValid) {
    const auto waves = GameWaves();
    ASSERT_EQ(waves.size(), 6u);
    platform::RecordingAudio audio;
    // Building the list is the validity check: an invalid wave would throw EWaveError out of the
    // test and fail it.
    TDXWaveList list(audio, waves);
    EXPECT_EQ(list.Items.size(), 6u);
}

TEST(RecordingAudio, NamesAWaveOutsideTheCatalogue) {
    platform::RecordingAudio audio;
    // The nearest indices on either side of the valid range 0 to 5.
    for (int wave : {-1, 6}) {
        try {
            audio.Play(wave);
            ADD_FAILURE() << "accepted wave " << wave;
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("wave " + std::to_string(wave)), std::string::npos) << e.what();
        }
    }
}

}  // namespace
