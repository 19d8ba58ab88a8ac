// talverines-sim: the real game run headless from a seed and an input script, with its whole
// state traced after every tick; built again as talverines-frames, which also draws the pictures of
// the run (see frames.hpp). Only the platform is replaced: a display that is always ready
// and presents nothing, input states from the script, sound calls recorded instead of played.
//
// Other programs script against it, so it fails loudly: exit 2 with a message when the command
// line or a file it names is wrong (nothing has run, no file was written), exit 1 when the run
// fails on the way (the trace could not be written whole), 0 only for a complete trace.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "session/headless_game.hpp"
#include "session/input_script.hpp"
#include "session/input_span.hpp"
#include "session/printable.hpp"
#include "session/session.hpp"
#include "session/trace.hpp"
#include "session/verify.hpp"
#include "tools/sim/frames.hpp"
#include "tools/sim/replay_run.hpp"

namespace {

struct Options {
    std::uint32_t Seed = 0;
    std::int64_t Ticks = 0;
    std::int32_t Lag = 16;
    std::string InputFile;
    std::string TraceFile;  // "-" for standard output; empty for no trace
    std::string FramesDir;
    std::int64_t FrameEvery = 0;
    bool Help = false;
};

// A wrong command line: the message, then the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file or folder named on the command line that cannot serve: the message alone, nothing has run.
class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
T ParseNumber(std::string_view option, std::string_view text, T least) {
    constexpr T most = std::numeric_limits<T>::max();
    T value{};
    if (!ParseWhole(text, value) || value < least)
        throw UsageError(std::string(option) + " needs a whole number from " + std::to_string(least) + " to " +
                         std::to_string(most) + ", got " + Quoted(text));
    return value;
}

std::string ParseName(std::string_view option, std::string_view text, std::string_view what) {
    if (text.empty()) throw UsageError(std::string(option) + " needs " + std::string(what) + ", got an empty one");
    return std::string(text);
}

void RefuseWithoutFrames(std::string_view option) {
    if (!sim::kDrawsFrames)
        throw UsageError(std::string(option) +
                         ": talverines-sim draws no pictures; talverines-frames, built beside it, " +
                         "takes the same options and draws them");
}

// The options the program takes: talverines-sim shows no frames' options in its usage.
bool Shown(std::string_view option) { return sim::kDrawsFrames || !option.starts_with("--frame"); }

// Every option of a scripted run in one table: the parser, the repeat and required checks and the
// usage all read it (--replay FILE stands alone and is read apart).
struct OptionRow {
    std::string_view Name;
    std::string_view Value;  // the value's name in the usage; empty for an option without one
    bool Required;
    std::string_view Help;
    void (*Set)(Options& options, std::string_view option, std::string_view value);
};

// --seed is required rather than taken from the clock as the game does: a run is worth tracing
// because it can be repeated, and a clock seed printed on standard error would be lost by every
// caller that discards it.
constexpr OptionRow kOptions[] = {
    {"--seed",
     "S",
     true,
     "the random source's seed, 0 to 4294967295; the same seed and input give the same run",
     [](Options& o, std::string_view n, std::string_view v) { o.Seed = ParseNumber<std::uint32_t>(n, v, 0); }},
    {"--ticks",
     "N",
     true,
     "how many ticks to run, 0 or more",
     [](Options& o, std::string_view n, std::string_view v) { o.Ticks = ParseNumber<std::int64_t>(n, v, 0); }},
    {"--lag",
     "MS",
     false,
     "every tick's LagCount in milliseconds, at least 1 (default 16)",
     [](Options& o, std::string_view n, std::string_view v) { o.Lag = ParseNumber<std::int32_t>(n, v, 1); }},
    {"--input",
     "FILE",
     false,
     "the input script, lines \"FROM TO NAME [NAME ...]\" (default: no input)",
     [](Options& o, std::string_view n, std::string_view v) { o.InputFile = ParseName(n, v, "a file name"); }},
    {"--trace",
     "FILE|-",
     false,
     "write the trace to FILE, or to standard output for - (default: no trace)",
     [](Options& o, std::string_view n, std::string_view v) { o.TraceFile = ParseName(n, v, "a file name"); }},
    {"--frames",
     "DIR",
     false,
     "write frame pictures to DIR/frame-NNNNNN.png, making DIR if needed",
     [](Options& o, std::string_view n, std::string_view v) {
         RefuseWithoutFrames(n);
         o.FramesDir = ParseName(n, v, "a folder name");
     }},
    {"--frame-every",
     "K",
     false,
     "with --frames: the picture of every K-th tick, K at least 1",
     [](Options& o, std::string_view n, std::string_view v) {
         RefuseWithoutFrames(n);
         o.FrameEvery = ParseNumber<std::int64_t>(n, v, 1);
     }},
    {"--help",
     "",
     false,
     "print this text and exit",
     [](Options& o, std::string_view, std::string_view) { o.Help = true; }},
};

std::string OptionWithValue(const OptionRow& row) {
    return row.Value.empty() ? std::string(row.Name) : std::string(row.Name) + " " + std::string(row.Value);
}

std::string UsageLine() {
    std::string line = std::string("usage: ") + sim::kProgram;
    const std::size_t indent = line.size();
    std::size_t lineStart = 0;
    for (const OptionRow& row : kOptions) {
        if (!Shown(row.Name)) continue;
        const std::string item = row.Required ? OptionWithValue(row) : "[" + OptionWithValue(row) + "]";
        if (line.size() - lineStart + 1 + item.size() > 100) {
            line += "\n" + std::string(indent, ' ');
            lineStart = line.size() - indent;
        }
        line += " " + item;
    }
    return sim::kDrawsFrames ? line + "\n" : line + "\n       talverines-sim --replay FILE\n";
}

std::string HelpText() {
    std::string text = UsageLine() + "\nRuns the game headless and traces its whole state after every tick.\n\n";
    std::size_t width = 0;
    for (const OptionRow& row : kOptions) width = std::max(width, OptionWithValue(row).size());
    for (const OptionRow& row : kOptions) {
        if (!Shown(row.Name)) continue;
        const std::string left = OptionWithValue(row);
        text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(row.Help) + "\n";
    }
    text +=
        "\nExit status: 0 for a complete run, 1 when the run failed (the trace is not whole),\n"
        "2 for a wrong command line or input file (nothing ran).\n";
    if (sim::kDrawsFrames) return text + "\nA recorded game is checked by talverines-sim --replay FILE.\n";
    return text +
           "\ntalverines-frames, built beside it, takes the same options and --frames DIR --frame-every K\n"
           "besides, writing the picture of every K-th tick.\n"
           "\nWith --replay FILE (or --replay=FILE) it re-runs a game recorded by talverines --record\n"
           "and checks every digest: \"replay verified: N ticks\" and 0, or the first tick whose\n"
           "digest differs with both values and 1, or 2 for a file that is not a recording (nothing\n"
           "ran). A recording cut short (no end line) is checked up to its last digest: \"verified N\n"
           "ticks of a recording cut short\" and 0.\n"
           "\nWith --games FILE (or --games=FILE) it does the same and then says each game the run\n"
           "holds, one line each: \"game N: F frags, T ticks (M:SS), ended at tick E\" for a game whose\n"
           "ship went, \"... going on at the end, tick E\" for the last one still played.\n";
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    std::array<bool, std::size(kOptions)> given{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const auto row =
            std::find_if(std::begin(kOptions), std::end(kOptions), [&](const OptionRow& r) { return r.Name == name; });
        if (row == std::end(kOptions)) throw UsageError("unknown option " + Quoted(name));
        bool& seen = given[static_cast<std::size_t>(row - std::begin(kOptions))];
        if (seen) throw UsageError(std::string(name) + " is given twice");
        seen = true;
        std::string_view value;
        if (!row->Value.empty()) {
            if (i + 1 >= argc) throw UsageError(std::string(name) + " needs a value");
            value = argv[++i];
        }
        row->Set(options, name, value);
        if (options.Help) return options;
    }
    for (std::size_t r = 0; r < std::size(kOptions); ++r)
        if (kOptions[r].Required && !given[r]) throw UsageError(std::string(kOptions[r].Name) + " is required");
    if (options.FramesDir.empty() != (options.FrameEvery == 0))
        throw UsageError("--frames and --frame-every go together");
    return options;
}

// Overwriting the script with its own trace would destroy the only copy of the run's input.
void CheckTraceIsNotInput(const Options& options) {
    if (options.InputFile.empty() || options.TraceFile.empty() || options.TraceFile == "-") return;
    std::error_code error;
    if (std::filesystem::equivalent(options.InputFile, options.TraceFile, error))
        throw SetupError("--trace " + Quoted(options.TraceFile) + " is the input script " + Quoted(options.InputFile) +
                         "; it would be overwritten");
}

void MakeFramesDir(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!error && !std::filesystem::is_directory(dir, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) throw SetupError(Printable(dir) + ": cannot be made a folder for the frames: " + error.message());
    // A folder that exists but takes no file would fail only at the first frame, after the run
    // has begun and the trace is written: a file made and removed again tells now.
    std::string probe = dir + "/." + sim::kProgram + "-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        throw SetupError(Printable(dir) + ": cannot be written, the frames would be lost: " + std::strerror(errno));
    close(fd);
    unlink(probe.c_str());
}

// The trace's stream. A failed write sets the stream's error flag and keeps it, so one look after
// every tick and a checked close catch every lost line.
class TraceOutput {
public:
    explicit TraceOutput(const std::string& name) : m_name(name == "-" ? "standard output" : Printable(name)) {
        if (name == "-") {
            // Closed, its descriptor would go to the next file opened, and the trace into it.
            if (fcntl(STDOUT_FILENO, F_GETFD) == -1) throw SetupError("--trace -: standard output is closed");
            m_file = stdout;
        } else {
            m_file = std::fopen(name.c_str(), "w");
            if (!m_file) throw SetupError(m_name + ": cannot be written: " + std::strerror(errno));
        }
    }
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;
    ~TraceOutput() {
        if (m_file) std::fclose(m_file);  // only on the way out of a failed run; Close reports
    }

    std::FILE* File() const { return m_file; }

    void CheckWritten() const {
        if (std::ferror(m_file)) Fail(errno);
    }

    void Close() {
        const bool written = !std::ferror(m_file);
        const int writeError = errno;
        std::FILE* file = std::exchange(m_file, nullptr);
        const bool closed = std::fclose(file) == 0;
        if (!written) Fail(writeError);
        if (!closed) Fail(errno);
    }

private:
    [[noreturn]] void Fail(int error) const {
        throw std::runtime_error(m_name + ": cannot write the trace: " + std::strerror(error));
    }

    std::string m_name;
    std::FILE* m_file = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!sim::kDrawsFrames && (arg == "--replay" || arg.starts_with("--replay=") || arg == "--games" ||
                                   arg.starts_with("--games=")))
            return sim::ReplayCommand(argc, argv, std::cout, std::cerr);
    }
    Options options;
    InputScript script;
    std::unique_ptr<TraceOutput> trace;
    try {
        options = ParseOptions(argc, argv);
        if (options.Help) {
            const std::string help = HelpText();
            if (std::fputs(help.c_str(), stdout) >= 0 && std::fclose(stdout) == 0) return 0;
            std::cerr << sim::kProgram << ": standard output: " << std::strerror(errno) << "\n";
            return kFailed;
        }
        if (!options.InputFile.empty()) script = InputScript::Load(options.InputFile);
        CheckTraceIsNotInput(options);
        // Before the trace is opened, so a folder that cannot be made leaves an existing trace whole.
        if (!options.FramesDir.empty()) MakeFramesDir(options.FramesDir);
        if (!options.TraceFile.empty()) trace = std::make_unique<TraceOutput>(options.TraceFile);
    } catch (const UsageError& error) {
        std::cerr << sim::kProgram << ": " << error.what() << "\n" << UsageLine();
        return kBadCommandLine;
    } catch (const SetupError& error) {
        std::cerr << sim::kProgram << ": " << error.what() << "\n";
        return kBadCommandLine;
    } catch (const InputScriptError& error) {
        std::cerr << sim::kProgram << ": " << error.what() << "\n";
        return kBadCommandLine;
    }

    try {
        HeadlessDevices devices;
        if (!options.FramesDir.empty()) devices.Canvas = sim::FrameCanvas();  // the HUD drawn in the pictures
        HeadlessGame game(options.Seed, std::move(devices));
        PlaySession session(game.Form(), game.Recording(), game.Playing(script, options.Ticks));
        session.AfterEachTick([&](std::int64_t tick, const std::vector<SoundCall>& calls) {
            if (trace) {
                WriteTrace(
                    trace->File(), tick, game.Form().DXSpriteEngine1.Engine(), game.Form().DXImageList1.Items, calls);
                trace->CheckWritten();
            }
            if (options.FrameEvery > 0 && tick % options.FrameEvery == 0)
                sim::WriteFrame(*game.Display().Surface(), options.FramesDir, tick);
        });
        session.PlayOut(options.Lag);
        if (trace) trace->Close();
    } catch (const std::exception& error) {
        std::cerr << sim::kProgram << ": " << error.what() << "\n";
        return kFailed;
    }
    return 0;
}
