// talverines-pad: the game with a virtual pad plugged into it from a script, since nothing outside
// the process can make a pad here. The script is a file the test appends lines to; the probe reads
// what is new before every idle pass:
//   attach | detach | button NAME 0|1 | axis NAME VALUE     (SDL's controller button and axis names)
//   shield: the ship invulnerable, as the hidden sequence leaves it, so enemies cannot upset a test
//           of where it steers on a busy machine
//   lose:   the last respawn taken, as after four deaths: the ship's next step ends it, without
//           waiting out five lives (40 s and more)
// The file is named by TALV_PAD_SCRIPT. The values reach the game on the loop's next event pump.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/form.hpp"
#include "platform/sdl_app.hpp"
#include "rules/state.hpp"
#include "program/measuring_probe.hpp"

namespace {

class VirtualPad final : public MeasuringProbe {
public:
    explicit VirtualPad(const char* script) : m_fd(open(script, O_RDONLY)) {
        if (m_fd < 0) std::fprintf(stderr, "talverines-pad: %s cannot be read\n", script);
    }
    ~VirtualPad() override {
        if (m_pad) SDL_JoystickClose(m_pad);
        if (m_fd >= 0) close(m_fd);
    }

    void Poll() {
        if (m_fd < 0) return;
        char buffer[512];
        for (;;) {
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            m_pending.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            Run(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }

private:
    void Run(const std::string& line) {
        std::istringstream words(line);
        std::string verb, name;
        int value = 0;
        words >> verb;
        if (verb == "attach" && !m_pad) {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "talverines-pad virtual pad";
            const int index = SDL_JoystickAttachVirtualEx(&desc);
            m_pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
            if (!m_pad) std::fprintf(stderr, "talverines-pad: attach: %s\n", SDL_GetError());
            // a trigger's raw axis spans the full range and rests at its low end, as a real pad's does
            for (int trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
                if (m_pad) SDL_JoystickSetVirtualAxis(m_pad, trigger, -32768);
            Log("attached");
        } else if (verb == "detach" && m_pad) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(m_pad);
            SDL_JoystickClose(m_pad);
            m_pad = nullptr;
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
            Log("detached");
        } else if (verb == "button" && m_pad && (words >> name >> value)) {
            const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
            if (b == SDL_CONTROLLER_BUTTON_INVALID || SDL_JoystickSetVirtualButton(m_pad, b, value ? 1 : 0) != 0)
                std::fprintf(stderr, "talverines-pad: %s: refused\n", line.c_str());
            SDL_JoystickUpdate();  // each change its own event: a press and release in one pass are both seen
            Log(line);
        } else if (verb == "axis" && m_pad && (words >> name >> value)) {
            const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
            if (a == SDL_CONTROLLER_AXIS_INVALID || SDL_JoystickSetVirtualAxis(m_pad, a, static_cast<Sint16>(value)) != 0)
                std::fprintf(stderr, "talverines-pad: %s: refused\n", line.c_str());
            SDL_JoystickUpdate();
            Log(line);
        } else if (verb == "shield") {
            Game.Vulnerable = false;
            Log(line);
        } else if (verb == "lose") {
            Game.RespawnsUsed = kRespawns;
            Log(line);
        } else if (!verb.empty()) {
            std::fprintf(stderr, "talverines-pad: '%s' not understood\n", line.c_str());
        }
    }
    static void Log(const std::string& what) { std::fprintf(stderr, "talverines-pad: %s\n", what.c_str()); }

    int m_fd;
    std::string m_pending;
    SDL_Joystick* m_pad = nullptr;  // our own handle, to drive it; the game opens its own
};

}  // namespace

std::unique_ptr<MeasuringProbe> AttachMeasuringProbe(platform::SdlApplication&, TForm1&,
                                                     platform::LoopHandlers& handlers) {
    const char* script = std::getenv("TALV_PAD_SCRIPT");
    if (!script) {
        std::fputs("talverines-pad: TALV_PAD_SCRIPT names no script\n", stderr);
        std::exit(2);
    }
    auto pad = std::make_unique<VirtualPad>(script);
    VirtualPad* polled = pad.get();
    handlers.Timer = [polled, timer = handlers.Timer](std::int32_t lagCount) {
        polled->Poll();
        if (timer) timer(lagCount);
    };
    return pad;
}
