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
#include "rules/random.hpp"
#include "session/session.hpp"
#include "rules/state.hpp"
#include "session/trace_digest.hpp"
#include "platform/headless_audio.hpp"
#include "platform/headless_display.hpp"
#include "platform/headless_input.hpp"

namespace testrig {

struct Rig {
    platform::HeadlessDisplay* Display = nullptr;
    platform::RecordingAudio* Audio = nullptr;
    platform::HeadlessInput* Input = nullptr;  // the keyboard and joystick, unless replaying
    ReplayInput* Replaying = nullptr;          // the replay's devices instead
    SoundCallLog* Sounds = nullptr;
    std::unique_ptr<TForm1> Form;

    explicit Rig(std::uint32_t seed, bool replaying = false) {
        Game = {};
        RandSeed = seed;
        FormPlatform p;
        auto display = std::make_unique<platform::HeadlessDisplay>();
        Display = display.get();
        auto audio = std::make_unique<platform::RecordingAudio>();
        Audio = audio.get();
        auto sounds = std::make_unique<SoundCallLog>(std::move(audio));
        Sounds = sounds.get();
        std::unique_ptr<platform::InputDevices> input;
        if (replaying) {
            auto devices = std::make_unique<ReplayInput>(ReadKeyAssigns(StoredKeyAssigns()));
            Replaying = devices.get();
            input = std::move(devices);
        } else {
            auto devices = std::make_unique<platform::HeadlessInput>();
            Input = devices.get();
            input = std::move(devices);
        }
        p.Display = std::move(display);
        p.Audio = std::move(sounds);
        p.Input = std::move(input);
        Form = std::make_unique<TForm1>(std::move(p));
        Display->Initialize();
    }
    ~Rig() {
        Form.reset();
        Game = {};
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
        : Path((std::filesystem::path(::testing::TempDir()) / (std::to_string(getpid()) + "-" + name)).string()) {}
    ~TempFile() { std::filesystem::remove(Path); }
    std::string Path;
};

}  // namespace testrig
