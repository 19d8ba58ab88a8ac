/*
 * Holds both ends of a replay check. In the server, ReplayInOwnProcess spawns the program, feeds
 * the recording through one pipe while draining another, reaps the child and judges its exit
 * status and text. In the child, CheckRunCommand limits itself, collects standard input and hands
 * it to CheckRun; SayCheckedRun writes the result that ReadCheckedRun parses back in the server,
 * so those two must change together. A failed spawn, a killed child or malformed text ends as a
 * CheckedRun with Accepted false and a reason.
 */
#include "server/replay_check.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>

#include "program/hall_of_fame.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/verify.hpp"
#include "session/version.hpp"

extern char** environ;

namespace server {
namespace {

// Caps the child's whole address space at 1 GiB, so a recording that makes it allocate without end
// fails there and leaves the server's memory alone.
constexpr rlim_t kReplayMemoryBytes = rlim_t{1} << 30;
constexpr std::size_t kMaxVerdictBytes = 64u << 10;  // a verdict is a few lines

CheckedRun Refused(std::string why) {
    CheckedRun run;
    run.Reason = std::move(why);
    return run;
}

// The key of the game that ends at endTick, as the desktop's hall computes it for its entry: the
// recording cut there.
std::string KeyOfGameEndingAt(Replay& replay, std::int64_t endTick) {
    const std::int64_t whole = replay.Ticks;
    // Only Ticks changes, and it is put back below, so CheckRun can cut the same replay again for
    // the next game without copying it.
    replay.Ticks = endTick;
    std::string key = GameKey(replay);
    replay.Ticks = whole;
    return key;
}

// True only when the number fills the whole text: an empty word, "12x" or a value too large for T
// fails. value may be written even then ("12x" leaves 12), so callers drop it on false.
template <typename T>
bool Whole(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at single spaces into views of line, valid only while its text lives. Two spaces in a row
// give an empty word, which makes the word count wrong for ReadCheckedRun.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return words;
}

// A descriptor closed on every path out.
struct Fd {
    // -1 means closed, which makes Close harmless to repeat; the loop in ReplayInOwnProcess also
    // reads it as "this direction is finished". A copy would close the same descriptor twice.
    int Value = -1;
    ~Fd() { Close(); }
    void Close() {
        if (Value >= 0) ::close(Value);
        Value = -1;
    }
};

}  // namespace

CheckedRun CheckRun(std::string_view recording) {
    Replay replay;
    try {
        replay = Replay::Parse(recording, "the run");
    } catch (const ReplayError& e) {
        return Refused(e.what());
    }
    // These tests need only the parsed recording, so they come before the costly replay. A run of
    // exactly kMaxRunTicks, 432000, still passes.
    if (replay.Program != ProgramName())
        return Refused("the run was recorded by " + Printable(replay.Program) + "; this table ranks runs of " +
                       ProgramName());
    if (replay.CutShort) return Refused("the run is cut short: it has no end line");
    if (replay.Ticks > kMaxRunTicks)
        return Refused("the run is " + std::to_string(replay.Ticks) + " ticks long, more than two hours of play (" +
                       std::to_string(kMaxRunTicks) + " ticks)");
    std::vector<PlayedGame> games;
    // The verifier's words are caught in strings because the child's standard output carries the
    // verdict lines, and other text there would be refused as out of form.
    std::ostringstream said, err;
    try {
        const Verdict verdict = VerifyRecording(replay, nullptr, {}, &games);
        if (SayVerdict(verdict, Voice::Simulator, "the run", said, err) != kVerified) {
            std::string why = err.str();
            while (!why.empty() && why.back() == '\n') why.pop_back();
            return Refused(why);
        }
    } catch (const std::exception& e) {
        return Refused(std::string("the game could not start: ") + e.what());
    }
    CheckedRun run;
    run.Accepted = true;
    run.Seed = replay.Seed;
    run.Ticks = replay.Ticks;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const PlayedGame& game = games[i];
        // a game counts where it ended: its ship gone, or the run's own end while it went on
        const bool ended = game.ShipGone || i + 1 == games.size();
        if (!ended || !WorthEntering(game.Frags, game.Ticks)) continue;
        // Number is the place among all games played, not among those kept: if the second of three
        // is skipped, the numbers are 1 and 3.
        run.Games.push_back(
            {static_cast<int>(i + 1), game.EndTick, game.Frags, game.Ticks, KeyOfGameEndingAt(replay, game.EndTick)});
    }
    return run;
}

std::string SayCheckedRun(const CheckedRun& run) {
    if (!run.Accepted) {
        std::string why = run.Reason;
        // The reader takes a refusal up to its first newline, so a reason of several lines is
        // joined into one.
        for (char& c : why)
            if (c == '\n') c = ' ';
        return "refused " + why + "\n";
    }
    std::string text = "run " + std::to_string(run.Seed) + " " + std::to_string(run.Ticks) + "\n";
    for (const RankedGame& g : run.Games)
        text += "game " + std::to_string(g.Number) + " " + std::to_string(g.EndTick) + " " + std::to_string(g.Frags) +
                " " + std::to_string(g.Ticks) + " " + g.Key + "\n";
    return text;
}

CheckedRun ReadCheckedRun(std::string_view output) {
    if (output.starts_with("refused ")) {
        const std::size_t end = output.find('\n');
        // 8 is the length of "refused " with its space: in "refused bad\n" the newline is at 11,
        // leaving 3 characters. Without a newline the rest of the output is the reason.
        return Refused(std::string(output.substr(8, end == std::string_view::npos ? end : end - 8)));
    }
    CheckedRun run;
    bool header = false;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        if (end == std::string_view::npos) return Refused("the replay's verdict was cut off");
        const std::vector<std::string_view> w = Words(output.substr(0, end));
        output.remove_prefix(end + 1);
        // The word count is tested before any word is indexed. The run line must come first and
        // once: a second one fits neither form and is refused.
        if (!header && w.size() == 3 && w[0] == "run" && Whole(w[1], run.Seed) && Whole(w[2], run.Ticks)) {
            header = true;
            continue;
        }
        RankedGame g;
        if (header && w.size() == 6 && w[0] == "game" && Whole(w[1], g.Number) && Whole(w[2], g.EndTick) &&
            Whole(w[3], g.Frags) && Whole(w[4], g.Ticks) && w[5].size() == 16) {
            g.Key = std::string(w[5]);
            run.Games.push_back(std::move(g));
            continue;
        }
        return Refused("the replay said something out of form");
    }
    if (!header) return Refused("the replay said nothing");
    // Set only after every line has parsed, so a malformed line never leaves a half-read run
    // accepted. A run line with no games is still an accepted run.
    run.Accepted = true;
    return run;
}

CheckedRun ReplayInOwnProcess(const std::string& program, std::string_view recording, const ReplayBudget& budget) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return Refused("the replay could not be started: no pipe");
    Fd inRead{in[0]}, inWrite{in[1]};
    if (::pipe2(out, O_CLOEXEC) != 0) return Refused("the replay could not be started: no pipe");
    Fd outRead{out[0]}, outWrite{out[1]};

    // posix_spawn, not fork: the server has threads, and the child must start clean
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so the child keeps descriptors 0 and 1 although the
    // pipes were made with O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, inRead.Value, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.Value, STDOUT_FILENO);
    // nothing else of the server's: a client's socket held by a replay would stay open after the server closed it
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // and none of its signal set-up: the server blocks its stop signals for one thread to take
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    // An ignored signal stays ignored across exec, so SIGPIPE needs its default action restored
    // explicitly.
    posix_spawnattr_setsigdefault(&attributes, &pipe);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string parent = std::to_string(::getpid());
    std::string option(kCheckRunOption);
    char* argv[] = {const_cast<char*>(program.c_str()), option.data(), const_cast<char*>(parent.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return Refused(std::string("the replay could not be started: ") + std::strerror(spawned));
    // The server must drop its copies of the child's ends: holding outWrite would keep outRead
    // from ever reaching its end, and holding inRead would hide from the writer that the child has
    // gone.
    inRead.Close();
    outWrite.Close();
    ::fcntl(inWrite.Value, F_SETFL, O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(budget.WallSeconds);
    std::string said;
    std::size_t sent = 0;
    bool overflow = false, late = false;
    while (outRead.Value >= 0) {
        pollfd fds[2] = {{outRead.Value, POLLIN, 0}, {inWrite.Value, POLLOUT, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            late = true;
            break;
        }
        // Once the input is sent only the output is polled. The wait is a second at most, and the
        // deadline is tested again on each turn.
        const int ready = ::poll(fds, inWrite.Value >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (inWrite.Value >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // POLLOUT promises some room, not enough for the whole rest. The descriptor is
            // non-blocking, so a large recording goes out in pieces and cannot hold the loop past
            // its deadline.
            const ssize_t n = ::write(inWrite.Value, recording.data() + sent, recording.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR) inWrite.Close();  // the child left early
            // Closing is what tells the child that the recording is complete: it reads to the end
            // of input before it starts to replay.
            if (sent == recording.size()) inWrite.Close();
        }
        // POLLHUP counts too: a child that exits without output may raise it alone, and the read
        // then returns 0 and ends the loop.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::read(outRead.Value, buffer, sizeof buffer);
            if (n > 0) {
                said.append(buffer, static_cast<std::size_t>(n));
                if (said.size() > kMaxVerdictBytes) {
                    overflow = true;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                outRead.Close();
            }
        }
    }
    if (late || overflow) ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child, so none is left a zombie. The kill comes first, or this would wait for a
    // replay that has already overrun.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // Tested before the status: a child killed above would otherwise be reported as a crash by
    // signal.
    if (late) return Refused("the replay took longer than " + std::to_string(budget.WallSeconds) + " s");
    if (overflow) return Refused("the replay said too much");
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return Refused(signal == SIGXCPU ? "the replay ran out of its " + std::to_string(budget.CpuSeconds) + " s"
                                         : "the replay crashed (signal " + std::to_string(signal) + ")");
    }
    // A refused run also exits with 0, so another status means that the check itself failed and
    // its text is not read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Refused("the replay failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")");
    return ReadCheckedRun(said);
}

int CheckRunCommand(int argc, char** argv) {
    // dies with the server, and never outlives a server that died before it got here
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Asked after prctl: if the server died before that call no signal comes, but getppid then
    // names the process that adopted the child, not the pid passed in argv[2].
    if (argc != 3 || std::to_string(::getppid()) != argv[2]) return 1;
    const ReplayBudget budget;
    // The soft limit raises SIGXCPU, which ends the child and lets the server name the cause; the
    // hard limit a second later kills it outright.
    const rlimit cpu{static_cast<rlim_t>(budget.CpuSeconds), static_cast<rlim_t>(budget.CpuSeconds) + 1};
    const rlimit memory{kReplayMemoryBytes, kReplayMemoryBytes};
    ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer's shadow alone reserves terabytes of address space
    ::setrlimit(RLIMIT_AS, &memory);
#else
    (void)memory;
#endif
    std::string recording;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        recording.append(buffer, static_cast<std::size_t>(n));
        // Tested after each piece, so at most one buffer beyond kMaxRunBytes is ever held.
        if (recording.size() > kMaxRunBytes) {
            std::cout << SayCheckedRun(Refused("the run is longer than " + std::to_string(kMaxRunBytes) + " bytes"));
            return 0;
        }
    }
    // Flushed before the stream is tested, so a verdict that could not be written gives status 1.
    std::cout << SayCheckedRun(CheckRun(recording)) << std::flush;
    return std::cout ? 0 : 1;
}

}  // namespace server
