// The simulator as the programs that script against it see it: the real binary on a bad command
// line or a bad file, its exit status, its message, and whether it ran or wrote anything.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/text_file.hpp"

// Starts real executables with prepared arguments and files and checks how they end, what they
// print and which files they leave. One table drives it: each row gets its own numbered folder
// under a temporary root, MakeFixtures fills that folder, Expand puts its path into the row's
// arguments and expected texts, and RunSim spawns the program and collects a RunResult to compare.
// The folder has to be filled before the spawn, because the arguments name files in it and the
// child's output is captured there too. Rows share only the root, so what one run writes in its
// folder cannot affect the next.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What the child finds on descriptor 1. Closed leaves no descriptor there at all. ReadOnly leaves
// one that is open but refuses writes with "Bad file descriptor", and Full uses /dev/full, where
// writes fail with "No space left on device". The table expects Closed to be refused up front with
// status 2, but the other two to fail at the write with status 1.
enum class Stdout { Captured, Closed, ReadOnly, Full };

struct RunResult {
    std::string Ended;  // "exit N", or how it was stopped
    // Stays -1, which no exit status can be, when the program did not start, was stopped or died
    // from a signal.
    int Status = -1;    // the exit status when it exited
    // Filled only once the child has ended by itself; both stay empty when it was not started or
    // had to be stopped.
    std::string Out, Err;
};

// Reads the process's resident memory from the VmRSS line of its /proc status. Gives 0 when that
// file cannot be read or has no such line, as for a process that has just exited, so the caller
// then sees it as within the memory bound.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

// A run that hangs or grows without bound (the faults this guards against) is stopped and reported
// rather than left to take the machine; the bounds are far above what a working run needs.
RunResult RunSim(const char* program, const std::vector<std::string>& args, Stdout out, const fs::path& dir) {
    constexpr auto kLongest = std::chrono::seconds(120);
    // Counted in KiB to match ResidentKiB: 1 << 20 is 1048576 KiB, which is 1 GiB.
    constexpr long kLargestKiB = 1L << 20;
    const std::string outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is at its end from the start, so a program that reads it gets end of file
    // instead of waiting on a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    constexpr int kMake = O_WRONLY | O_CREAT | O_TRUNC;
    // Exactly one of these four applies. Only Captured creates stdout.txt; the others leave no
    // output to collect.
    if (out == Stdout::Captured) posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), kMake, 0644);
    if (out == Stdout::Closed) posix_spawn_file_actions_addclose(&actions, 1);
    if (out == Stdout::ReadOnly) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_RDONLY, 0);
    if (out == Stdout::Full) posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), kMake, 0644);
    // argv holds pointers into program and args, not copies, so both must outlive the spawn. The
    // casts are there because posix_spawn takes char* entries, and the list must end in a null
    // pointer.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success. It takes program as a path
    // and does not search PATH; the child inherits this process's environment.
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    if (spawned != 0) {
        result.Ended = "not started";
        return result;
    }

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, which leaves room to check both
    // bounds on each pass. Once it returns the pid, the child is reaped and status is final.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > kLongest || ResidentKiB(pid) > kLargestKiB) {
            // The pid cannot have been reused by another process, since the child has not been
            // reaped yet. SIGKILL cannot be caught, so the blocking waitpid that follows returns
            // soon and leaves no zombie.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            // The text spells out the values of kLongest and kLargestKiB, so change them together.
            result.Ended = "stopped: still running after 120 s or above 1 GiB";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A crash is told apart from an exit here: exit(2) gives "exit 2", while an abort gives
    // "killed by signal 6", which can match no row's expected "exit N".
    if (WIFEXITED(status)) {
        result.Status = WEXITSTATUS(status);
        result.Ended = "exit " + std::to_string(result.Status);
    } else {
        result.Ended = "killed by signal " + std::to_string(WTERMSIG(status));
    }
    // Read only after the child has ended, when everything it wrote is in the files.
    result.Out = ReadText(outPath);
    result.Err = ReadText(errPath);
    return result;
}

// Each row's folder: a good script, a trace file from an earlier run that a failing run must
// leave alone, and the bad scripts.
constexpr const char* kScript = "1 5 InputButton1\n";
// Compared byte for byte after every run that should exit with 2, so truncating the file,
// appending to it or replacing its text all show up.
constexpr const char* kOldTrace = "an earlier run's trace\n";

// dir must exist and be new: create_symlink throws if link.txt is already there.
void MakeFixtures(const fs::path& dir) {
    WriteText(dir / "script.txt", kScript);
    WriteText(dir / "trace.txt", kOldTrace);
    // The target is relative, so it resolves against the link's own folder and reaches this row's
    // script.txt. It gives the script a second name that comparing path strings would not catch.
    fs::create_symlink("script.txt", dir / "link.txt");
    fs::create_directory(dir / "folder");
    mkfifo((dir / "fifo.rec").c_str(), 0600);  // a replay must not wait for a writer that never comes
    // The literal is split because a hex escape takes every hex digit that follows: joined up,
    // \xBF and the 1 would be read as one escape.
    WriteText(dir / "bom.txt",
              "\xEF\xBB\xBF"
              "1 2 InputUp\n");
    // The length is given because the text holds a NUL, at which a plain C string would end: 9
    // bytes up to "Input", the NUL, "Up" and the newline make 13.
    WriteText(dir / "nul.txt", std::string("1 2 Input\0Up\n", 13));
    WriteText(dir / "escape.txt", "1 2 \x1b[2J\x1b[31mInputUp\n");
    // 11 characters and 5000 blanks make a line of 5011 bytes, past the 4096 that the expected
    // message names. The excess is all blanks, so the length is the only thing wrong with it.
    WriteText(dir / "long.txt", "1 2 InputUp" + std::string(5000, ' ') + "\n");
    const std::string header = "talverines-replay 1\nprogram talverines 1.0.0\nseed 5\n";
    // A complete recording of no ticks: it has its end line, and the table expects "replay
    // verified: 0 ticks". cut.rec has the same header but stops inside a line with no end line,
    // and is expected to be accepted too, in different words.
    WriteText(dir / "empty.rec", header + "end 0\n");
    WriteText(dir / "cut.rec", header + "lag 1 30 16\nlag 31 4");  // killed in its first second
}

// Replaces every "{dir}" (5 characters) with the row's folder, so in the third row
// "{dir}/trace.txt" ends in "/3/trace.txt". Each search starts again from the front, so the loop
// ends only because the folder's path never contains "{dir}" itself.
std::string Expand(std::string text, const fs::path& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir.string());
    return text;
}

// Without a newline find gives npos, and substr then returns the whole text; empty text gives "".
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Accepts newlines and the characters from space to '~', so tabs, carriage returns and escape
// bytes fail. Bytes from 0x80 up fail whether char is signed or not: as negative values they are
// below 0x20, as positive ones above 0x7e. Empty text passes.
bool AllPrintable(const std::string& text) {
    for (const char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7e)) return false;
    return true;
}

class SimCli : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name of the folder
        // it made.
        char name[] = "/tmp/sim-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_root = name;
    }
    // Removes every row's folder at once; links are removed themselves, not followed.
    void TearDown() override { fs::remove_all(m_root); }
    fs::path m_root;
};

TEST_F(SimCli, BadInputFailsLoudlyAndLosesNothing) {
    // Rows are filled by position, so the order of the fields matters, and a row that sets
    // outStart or makes has to spell out the fields before it.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;  // standard error's first line ("" for none); {dir} is the row's folder
        Stdout out = Stdout::Captured;
        // Every text starts with "", so the default checks nothing; rows with status 2 have their
        // output compared in full further down.
        const char* outStart = "";  // what standard output starts with
        const char* makes = "";     // a file the run makes
    };
    // The largest signed 64-bit number, 2^63 - 1, the upper limit in the messages for --ticks and
    // --frame-every.
    const std::string big = "9223372036854775807";
    // Status 2 stands for a run refused before it began, 1 for output that could not be written, 0
    // for success. A doubled backslash in a message expects the escape as visible text: the
    // argument holds the real byte 0x1b, the message the four characters \x1b. Some rows also fix
    // which error comes first: "lag not a number" gives no --seed either, yet expects the
    // complaint about --lag.
    const Case cases[] = {
        // the command line
        {"unknown option",
         {"--seed", "1", "--ticks", "1", "--colour", "red"},
         2,
         "talverines-sim: unknown option '--colour'"},
        {"option without its value", {"--seed", "1", "--ticks"}, 2, "talverines-sim: --ticks needs a value"},
        {"seed not a number",
         {"--seed", "one", "--ticks", "1"},
         2,
         "talverines-sim: --seed needs a whole number from 0 to 4294967295, got 'one'"},
        {"seed past 32 bits",
         {"--seed", "4294967296", "--ticks", "1"},
         2,
         "talverines-sim: --seed needs a whole number from 0 to 4294967295, got '4294967296'"},
        {"no seed: a run that could not be repeated", {"--ticks", "1"}, 2, "talverines-sim: --seed is required"},
        {"no ticks", {"--seed", "1"}, 2, "talverines-sim: --ticks is required"},
        {"negative ticks are named as such",
         {"--seed", "1", "--ticks", "-1"},
         2,
         "talverines-sim: --ticks needs a whole number from 0 to " + big + ", got '-1'"},
        {"lag 0: the ship would never fire again",
         {"--seed", "1", "--ticks", "1", "--lag", "0"},
         2,
         "talverines-sim: --lag needs a whole number from 1 to 2147483647, got '0'"},
        {"negative lag",
         {"--seed", "1", "--ticks", "1", "--lag", "-16"},
         2,
         "talverines-sim: --lag needs a whole number from 1 to 2147483647, got '-16'"},
        {"lag not a number",
         {"--ticks", "1", "--lag", "x"},
         2,
         "talverines-sim: --lag needs a whole number from 1 to 2147483647, got 'x'"},
        {"repeated option", {"--seed", "1", "--seed", "2", "--ticks", "1"}, 2, "talverines-sim: --seed is given twice"},
        {"repeated trace",
         {"--seed", "1", "--ticks", "1", "--trace", "{dir}/trace.txt", "--trace", "-"},
         2,
         "talverines-sim: --trace is given twice"},
        {"control bytes in an argument",
         {"--seed", "1\x1b[2J", "--ticks", "1"},
         2,
         "talverines-sim: --seed needs a whole number from 0 to 4294967295, got '1\\x1b[2J'"},
        {"empty input name",
         {"--seed", "1", "--ticks", "1", "--input", ""},
         2,
         "talverines-sim: --input needs a file name, got an empty one"},
        {"empty trace name",
         {"--seed", "1", "--ticks", "1", "--trace", ""},
         2,
         "talverines-sim: --trace needs a file name, got an empty one"},
        // the frames, drawn by talverines-frames ({frames} first) alone
        {"frames asked of the simulator",
         {"--seed", "1", "--ticks", "1", "--frames", "{dir}/frames", "--frame-every", "1"},
         2,
         "talverines-sim: --frames: talverines-sim draws no pictures; talverines-frames, built beside it, takes the "
         "same options and draws them"},
        {"empty frames name",
         {"{frames}", "--seed", "1", "--ticks", "1", "--frames", "", "--frame-every", "1"},
         2,
         "talverines-frames: --frames needs a folder name, got an empty one"},
        {"frames without their spacing",
         {"{frames}", "--seed", "1", "--ticks", "1", "--frames", "{dir}/frames"},
         2,
         "talverines-frames: --frames and --frame-every go together"},
        {"frame spacing 0",
         {"{frames}", "--seed", "1", "--ticks", "1", "--frames", "{dir}/frames", "--frame-every", "0"},
         2,
         "talverines-frames: --frame-every needs a whole number from 1 to " + big + ", got '0'"},

        // the files it names
        {"input that does not exist",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/none.txt", "--trace", "{dir}/trace.txt"},
         2,
         "talverines-sim: {dir}/none.txt: cannot be read: No such file or directory"},
        {"input that is a folder",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/folder", "--trace", "{dir}/trace.txt"},
         2,
         "talverines-sim: {dir}/folder: cannot be read: Is a directory"},
        {"endless input",
         {"--seed", "1", "--ticks", "1", "--input", "/dev/zero", "--trace", "{dir}/trace.txt"},
         2,
         "talverines-sim: /dev/zero: larger than 64 MiB, too large for an input script"},
        {"line too long",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/long.txt", "--trace", "{dir}/trace.txt"},
         2,
         "talverines-sim: {dir}/long.txt:1: line longer than 4096 bytes"},
        {"byte-order mark",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/bom.txt", "--trace", "{dir}/trace.txt"},
         2,
         "talverines-sim: {dir}/bom.txt:1: starts with a byte-order mark (\\xef\\xbb\\xbf); "
         "the script is plain ASCII text"},
        {"NUL in a name",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/nul.txt", "--trace", "{dir}/trace.txt"},
         2,
         "talverines-sim: {dir}/nul.txt:1: unknown input state 'Input\\x00Up'"},
        {"terminal controls in a script",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/escape.txt"},
         2,
         "talverines-sim: {dir}/escape.txt:1: unknown input state '\\x1b[2J\\x1b[31mInputUp'"},
        {"trace onto the input script",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/script.txt", "--trace", "{dir}/script.txt"},
         2,
         "talverines-sim: --trace '{dir}/script.txt' is the input script '{dir}/script.txt'; "
         "it would be overwritten"},
        {"trace onto the input script by another name",
         {"--seed", "1", "--ticks", "1", "--input", "{dir}/script.txt", "--trace", "{dir}/link.txt"},
         2,
         "talverines-sim: --trace '{dir}/link.txt' is the input script '{dir}/script.txt'; it would be overwritten"},
        {"frames folder that cannot be made",
         {"{frames}",
          "--seed",
          "1",
          "--ticks",
          "1",
          "--frames",
          "{dir}/trace.txt/frames",
          "--frame-every",
          "1",
          "--trace",
          "{dir}/trace.txt"},
         2,
         "talverines-frames: {dir}/trace.txt/frames: cannot be made a folder for the frames: Not a directory"},
        {"frames folder that takes no file",
         {"{frames}",
          "--seed",
          "1",
          "--ticks",
          "1",
          "--frames",
          "/proc",
          "--frame-every",
          "1",
          "--trace",
          "{dir}/trace.txt"},
         2,
         "talverines-frames: /proc: cannot be written, the frames would be lost: No such file or directory"},
        {"replay without its file", {"--replay"}, 2, "talverines-sim: --replay needs a file name"},
        {"replay with an empty file name", {"--replay="}, 2, "talverines-sim: --replay needs a file name"},
        {"replay with another option",
         {"--replay", "{dir}/empty.rec", "--ticks", "3"},
         2,
         "talverines-sim: --replay FILE takes no other option"},
        {"replay of a FIFO",
         {"--replay", "{dir}/fifo.rec"},
         2,
         "talverines-sim: {dir}/fifo.rec: cannot be read: not a plain file"},
        {"trace to a closed standard output",
         {"--seed", "1", "--ticks", "1", "--trace", "-"},
         2,
         "talverines-sim: --trace -: standard output is closed",
         Stdout::Closed},

        // writing the trace fails during the run: no exit 0 with the trace lost
        {"full disk, found on closing",
         {"--seed", "1", "--ticks", "1", "--trace", "/dev/full"},
         1,
         "talverines-sim: /dev/full: cannot write the trace: No space left on device"},
        {"full disk, found mid-run",
         {"--seed", "1", "--ticks", "400", "--trace", "/dev/full"},
         1,
         "talverines-sim: /dev/full: cannot write the trace: No space left on device"},
        {"standard output not writable",
         {"--seed", "1", "--ticks", "1", "--trace", "-"},
         1,
         "talverines-sim: standard output: cannot write the trace: Bad file descriptor",
         Stdout::ReadOnly},

        {"help to a full disk",
         {"--help"},
         1,
         "talverines-sim: standard output: No space left on device",
         Stdout::Full},
        {"replay verdict to a full disk",
         {"--replay", "{dir}/empty.rec"},
         1,
         "talverines-sim: standard output: the verdict could not be written",
         Stdout::Full},

        // and what works
        {"help", {"--help"}, 0, "", Stdout::Captured, "usage: talverines-sim --seed S --ticks N"},
        {"replay with its file after =",
         {"--replay={dir}/empty.rec"},
         0,
         "",
         Stdout::Captured,
         "replay verified: 0 ticks\n"},
        {"replay of a recording cut short before its first digest",
         {"--replay", "{dir}/cut.rec"},
         0,
         "",
         Stdout::Captured,
         "verified 0 ticks of a recording cut short\n"},
        {"a traced run",
         {"--seed", "1", "--ticks", "2", "--input", "{dir}/script.txt", "--trace", "-"},
         0,
         "",
         Stdout::Captured,
         "T 1 "},
        {"frames into folders it makes",
         {"{frames}", "--seed", "1", "--ticks", "2", "--frames", "{dir}/a/b", "--frame-every", "2"},
         0,
         "",
         Stdout::Captured,
         "",
         "{dir}/a/b/frame-000002.png"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts up before use, so the first row's folder is "1".
        const fs::path dir = m_root / std::to_string(++row);
        fs::create_directory(dir);
        MakeFixtures(dir);
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(Expand(arg, dir));
        const char* program = TALV_SIM_BINARY;
        // "{frames}" in first place selects the other binary and is taken out, so the program
        // never sees it. Both binary macros must be defined as path strings when this is compiled.
        if (!args.empty() && args.front() == "{frames}") {
            program = TALV_FRAMES_BINARY;
            args.erase(args.begin());
        }

        const RunResult result = RunSim(program, args, c.out, dir);
        // The checks are EXPECT, not ASSERT, so a failing row does not keep later rows from
        // running. Comparing the text of Ended puts a signal or a timeout straight into the
        // failure message.
        EXPECT_EQ(result.Ended, "exit " + std::to_string(c.status)) << result.Err;
        // Only the first line is fixed, so a program may print more after it.
        EXPECT_EQ(FirstLine(result.Err), Expand(c.message, dir));
        // Covers all of standard error, not just its first line: control bytes from an argument or
        // a script must not reach the terminal raw.
        EXPECT_TRUE(AllPrintable(result.Err)) << result.Err;
        EXPECT_TRUE(result.Out.starts_with(c.outStart)) << FirstLine(result.Out);
        // Checked for every such row, even one that names neither a trace nor a frames folder.
        if (c.status == 2) {  // nothing ran: no trace on standard output, no file touched
            EXPECT_EQ(result.Out, "");
            EXPECT_EQ(ReadText(dir / "trace.txt"), kOldTrace);
            EXPECT_FALSE(fs::exists(dir / "frames"));
            // While trace.txt is a plain file nothing can exist below it, and exists reports that
            // as false rather than throwing.
            EXPECT_FALSE(fs::exists(dir / "trace.txt" / "frames"));
        }
        // Holds for every status, and covers the rows that aim the trace at the script, directly
        // or through link.txt.
        EXPECT_EQ(ReadText(dir / "script.txt"), kScript);
        // Tests the first character, so the default "" skips the check. The one row that sets it
        // runs 2 ticks with a frame every 2 and expects frame-000002.png in a/b, neither of which
        // exists beforehand.
        if (*c.makes) {
            EXPECT_TRUE(fs::exists(Expand(c.makes, dir))) << c.makes;
        }
    }
}

}  // namespace
