// DXWaveList1 over the recording device and without one, and the check of a stored wave.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>

#include "media/wave_list.hpp"
#include "platform/headless_audio.hpp"
#include "tests/common/wave_builder.hpp"

namespace {

using platform::AudioCall;
using platform::AudioCallKind;

const std::vector<std::uint8_t>& GoodWave() {
    static const std::vector<std::uint8_t> wave = MakeWave(1, 22050, {0, 100, -100, 0});
    return wave;
}

std::vector<std::uint8_t> WithChunkBeforeData(const char* tag, std::uint32_t size) {
    std::vector<std::uint8_t> w = GoodWave();
    std::vector<std::uint8_t> chunk(8 + size + (size & 1), 0);
    std::memcpy(chunk.data(), tag, 4);
    Put32(chunk, 4, size);
    w.insert(w.begin() + 36, chunk.begin(), chunk.end());
    Put32(w, 4, static_cast<std::uint32_t>(w.size() - 8));
    return w;
}

TEST(ParseRiffWave, AcceptsAWaveWithAnOddSizedExtraChunk) {
    const WaveInfo info = ParseRiffWave(WithChunkBeforeData("LIST", 3));
    EXPECT_EQ(info.Channels, 1);
    EXPECT_EQ(info.RateHz, 22050);
    EXPECT_EQ(info.DataOffset, 44u + 12u);  // 8 + 3 + 1 byte of padding
    EXPECT_EQ(info.DataBytes, 8u);
}

TEST(ParseRiffWave, RejectsWhatIsNotARiffWave) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](auto& w) { w.clear(); }, "no RIFF WAVE header"},
        {"cut inside the header", [](auto& w) { w.resize(10); }, "no RIFF WAVE header"},
        {"RIFX", [](auto& w) { w[3] = 'X'; }, "no RIFF WAVE header"},
        {"AVI instead of WAVE", [](auto& w) { std::memcpy(&w[8], "AVI ", 4); }, "no RIFF WAVE header"},
        {"RIFF size past the end", [](auto& w) { Put32(w, 4, 1000); }, "runs past the file"},
        {"data chunk past the end", [](auto& w) { Put32(w, 40, 9); }, "runs past the end"},
        {"data cut short", [](auto& w) { w.resize(w.size() - 2); }, "runs past the file"},
        {"compressed format", [](auto& w) { Put16(w, 20, 2); }, "is not PCM"},
        {"three channels", [](auto& w) { Put16(w, 22, 3); }, "3 channels"},
        {"no channels", [](auto& w) { Put16(w, 22, 0); }, "0 channels"},
        {"rate 0", [](auto& w) { Put32(w, 24, 0); }, "sample rate 0"},
        {"24 bits", [](auto& w) { Put16(w, 34, 24); }, "24 bits"},
        {"short format chunk", [](auto& w) { Put32(w, 16, 12); }, "format chunk of 12 bytes"},
        {"no format chunk", [](auto& w) { std::memcpy(&w[12], "junk", 4); }, "data chunk before the format chunk"},
        {"no data chunk", [](auto& w) { std::memcpy(&w[36], "junk", 4); }, "no data chunk"},
        {"chunk size at the top of the range", [](auto& w) { Put32(w, 16, 0xFFFFFFFFu); }, "runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> w = GoodWave();
        c.spoil(w);
        try {
            ParseRiffWave(w);
            ADD_FAILURE() << "accepted";
        } catch (const EWaveError& e) {
            EXPECT_STREQ(e.what(), "Wave is invalid");
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.Reason();
        }
    }
}

class WaveListTest : public ::testing::Test {
protected:
    std::vector<std::vector<std::uint8_t>> files = std::vector<std::vector<std::uint8_t>>(6, GoodWave());
    std::vector<std::span<const std::uint8_t>> Spans() const { return {files.begin(), files.end()}; }
    platform::RecordingAudio audio;
};

TEST_F(WaveListTest, LoadsEachWaveOnceInOrderAndPlaysByIndex) {
    const auto spans = Spans();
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
    EXPECT_FALSE(audio.Playing(3));
}

TEST_F(WaveListTest, AnInvalidWaveEndsStartUpWithAndWithoutADevice) {
    files[4] = {'R', 'I', 'F', 'F'};
    const auto spans = Spans();
    const auto silent = platform::MakeSilentAudio();
    for (platform::Audio* device : {static_cast<platform::Audio*>(&audio), silent.get()}) {
        SCOPED_TRACE(device == &audio ? "with a device" : "silent");
        try {
            TDXWaveList list(*device, spans);
            ADD_FAILURE() << "accepted";
        } catch (const EWaveError& e) {
            EXPECT_STREQ(e.what(), "Wave is invalid");
            EXPECT_EQ(e.Reason().rfind("wave 4: ", 0), 0u) << e.Reason();
        }
    }
    EXPECT_EQ(audio.Calls.size(), 4u) << "waves 0 to 3 were loaded before the bad one";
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
    SUCCEED();
}

TEST(GameWaves, AreTheSixStoredSoundsAndAllValid) {
    const auto waves = GameWaves();
    ASSERT_EQ(waves.size(), 6u);
    platform::RecordingAudio audio;
    TDXWaveList list(audio, waves);
    EXPECT_EQ(list.Items.size(), 6u);
}

TEST(RecordingAudio, NamesAWaveOutsideTheCatalogue) {
    platform::RecordingAudio audio;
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
