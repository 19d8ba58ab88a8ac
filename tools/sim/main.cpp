// talverines-sim: the real game run headless from a seed and an input script, with its whole
// state traced after every tick. Only the platform is replaced: a display that is always ready
// and presents nothing, input states from the script, sound calls recorded instead of played.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/form.hpp"
#include "game/random.hpp"
#include "game/state.hpp"
#include "tools/sim/frames.hpp"
#include "tools/sim/input_script.hpp"
#include "tools/sim/sim_platform.hpp"
#include "tools/sim/trace.hpp"

namespace {

constexpr int kUsageExit = 2;

struct Options {
    std::optional<std::uint32_t> Seed;
    std::int64_t Ticks = -1;
    std::int32_t Lag = 16;
    std::string InputFile;
    std::string TraceFile;
    std::string FramesDir;
    std::int64_t FrameEvery = 0;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
T ParseNumber(std::string_view option, std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(option) + " needs a number, got '" + std::string(text) + "'");
    return value;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw UsageError(std::string(option) + " needs a value");
            return argv[++i];
        };
        if (option == "--seed") options.Seed = ParseNumber<std::uint32_t>(option, value());
        else if (option == "--ticks") options.Ticks = ParseNumber<std::int64_t>(option, value());
        else if (option == "--lag") options.Lag = ParseNumber<std::int32_t>(option, value());
        else if (option == "--input") options.InputFile = value();
        else if (option == "--trace") options.TraceFile = value();
        else if (option == "--frames") options.FramesDir = value();
        else if (option == "--frame-every") options.FrameEvery = ParseNumber<std::int64_t>(option, value());
        else throw UsageError("unknown option '" + std::string(option) + "'");
    }
    if (options.Ticks < 0) throw UsageError("--ticks is required");
    if (options.FramesDir.empty() != (options.FrameEvery == 0))
        throw UsageError("--frames and --frame-every go together");
    if (options.FrameEvery < 0) throw UsageError("--frame-every must be positive");
    return options;
}

void PrintUsage(std::ostream& out) {
    out << "usage: talverines-sim --seed S --ticks N [--lag MS] [--input FILE] [--trace FILE|-]\n"
           "                      [--frames DIR --frame-every K]\n";
}

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file && file != stdout) std::fclose(file);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    sim::InputScript script;
    try {
        options = ParseOptions(argc, argv);
        if (!options.InputFile.empty()) script = sim::InputScript::Load(options.InputFile);
    } catch (const UsageError& error) {
        std::cerr << "talverines-sim: " << error.what() << "\n";
        PrintUsage(std::cerr);
        return kUsageExit;
    } catch (const sim::InputScriptError& error) {
        std::cerr << "talverines-sim: " << error.what() << "\n";
        return kUsageExit;
    }

    std::unique_ptr<std::FILE, FileCloser> trace;
    if (options.TraceFile == "-") {
        trace.reset(stdout);
    } else if (!options.TraceFile.empty()) {
        trace.reset(std::fopen(options.TraceFile.c_str(), "w"));
        if (!trace) {
            std::cerr << "talverines-sim: " << options.TraceFile << ": " << std::strerror(errno) << "\n";
            return kUsageExit;
        }
    }
    if (!options.FramesDir.empty()) std::filesystem::create_directories(options.FramesDir);

    try {
        if (options.Seed) RandSeed = *options.Seed;
        else Randomize();

        sim::SimPlatform platform(!options.FramesDir.empty());
        TForm1 form(platform.MakeFormPlatform());
        platform.Show();                      // the display's set-up, as the window's first showing does
        (void)platform.TakeSoundCalls();      // the music's start belongs to no tick
        for (std::int64_t tick = 1; tick <= options.Ticks; ++tick) {
            platform.SetStates(script.StatesAt(tick));
            form.DXTimer1Timer(options.Lag);
            // Nothing happens between the sound cues and Flip, so the state after the tick is the
            // state the trace describes.
            const std::vector<sim::SoundCall> calls = platform.TakeSoundCalls();
            if (trace) WriteTrace(trace.get(), tick, form.DXSpriteEngine1.Engine(), form.DXImageList1.Items, calls);
            if (options.FrameEvery > 0 && tick % options.FrameEvery == 0)
                sim::WriteFrame(*platform.Display().Surface(), options.FramesDir, tick);
        }
    } catch (const std::exception& error) {
        std::cerr << "talverines-sim: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
