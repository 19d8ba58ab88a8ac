// Form1 on the headless twins with its sound calls noted as a recording game notes them, for
// the session's and the record-and-replay tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/form.hpp"
#include "platform/headless_audio.hpp"
#include "platform/headless_display.hpp"
#include "platform/headless_input.hpp"
#include "session/headless_game.hpp"
#include "session/session.hpp"
#include "session/trace_digest.hpp"

namespace testrig {

// The keyboard and joystick are the test's own (Input) unless replaying, where the session holds
// the recorded states (Replaying).
struct Rig {
    platform::RecordingAudio* Audio = nullptr;  // beneath the call log
    platform::HeadlessInput* Input = nullptr;
    std::unique_ptr<HeadlessGame> Headless;
    platform::HeadlessDisplay* Display = nullptr;
    ReplayInput* Replaying = nullptr;
    SoundCallLog* Sounds = nullptr;
    TForm1* Form = nullptr;

    explicit Rig(std::uint32_t seed, bool replaying = false) {
        HeadlessDevices devices;
        auto audio = std::make_unique<platform::RecordingAudio>();
        Audio = audio.get();
        devices.Sound = std::move(audio);
        if (!replaying) {
            auto input = std::make_unique<platform::HeadlessInput>();
            Input = input.get();
            devices.Input = std::move(input);
        }
        Headless = std::make_unique<HeadlessGame>(seed, std::move(devices));
        Display = &Headless->Display();
        Replaying = Headless->Held();
        Sounds = &Headless->Sounds();
        Form = &Headless->Form();
    }
    std::uint64_t Digest(std::int64_t tick) {
        static TraceDigest digest;
        return digest.Of(tick, Form->DXSpriteEngine1.Engine(), Form->DXImageList1.Items, {});
    }
    std::vector<std::uint8_t> Picture() {
        const TDirectDrawSurface& s = *Form->DXDraw1.Surface();
        return {s.Bits(), s.Bits() + static_cast<std::size_t>(s.Pitch()) * static_cast<std::size_t>(s.Height())};
    }
    bool Wrote(std::string_view text) const {
        for (const platform::CanvasCall& call : Display->Recording()->LastFrame())
            if (call.What == platform::CanvasCall::Kind::Text && call.Text == text) return true;
        return false;
    }
};

// Named for the process too: ctest runs the tests of one program side by side, each in a process
// of its own, and two of them writing one file would read each other's games.
class TempFile {
public:
    explicit TempFile(const char* name = "session_test.rec")
        : Path((std::filesystem::path(::testing::TempDir()) / (std::to_string(getpid()) + "-" + name)).string()) {
        std::filesystem::remove(Path);  // left by a run that crashed with the same process id: never written over
    }
    ~TempFile() { std::filesystem::remove(Path); }
    std::string Path;
};

}  // namespace testrig
