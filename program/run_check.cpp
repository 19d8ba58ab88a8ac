/*
 * Runs the game's own program as a child process to verify a recording or a table entry, and
 * reports the result from its exit status. The constructors build the arguments and hand them to
 * Spawn, which starts the child through StartGame. Poll or Wait then reaps it, and Ended stores
 * the status and picks out the game's key if a pipe was set up for it. Once m_status is set the
 * child is neither waited for nor killed again. An owner that does neither Detach nor Stop waits
 * in the destructor.
 */
#include "program/run_check.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "program/hall_of_fame.hpp"

extern char** environ;

namespace {

// Exit codes up to kBroken pass through unchanged; a higher one is none of the known results and
// counts as a failure.
int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        const int code = WEXITSTATUS(waitStatus);
        return code <= kBroken ? code : kFailed;
    }
    return kFailed;  // killed or crashed: nothing verified
}

}  // namespace

// The arguments go by position, in the order VerifyRunCommand expects. Without a date and a name
// the child only checks.
RunCheck::RunCheck(const std::string& file, std::uintmax_t bytes, std::int64_t endTick, std::int32_t frags,
                   std::int64_t gameTicks, const std::string& program) {
    Spawn(program,
          kVerifyRunOption,
          {file, std::to_string(bytes), std::to_string(endTick), std::to_string(frags), std::to_string(gameTicks)},
          false);
}

// The date and name at the end are what ask the child to admit the game. It gets a session of its
// own because it may have to outlive this process.
RunCheck::RunCheck(const std::filesystem::path& dataFolder, std::uintmax_t bytes, const HallEntry& entry,
                   const std::string& program) {
    Spawn(program,
          kVerifyRunOption,
          {(dataFolder / kRunsFolderName / entry.RunFile).string(),
           std::to_string(bytes),
           std::to_string(entry.EndTick),
           std::to_string(entry.Frags),
           std::to_string(entry.Ticks),
           entry.Date,
           entry.Name},
          true);
}

RunCheck::RunCheck(ExistingEntry, const std::filesystem::path& dataFolder, const HallEntry& entry,
                   const std::string& program) {
    Spawn(program, kVerifyEntryOption, {dataFolder.string(), HallLine(entry)}, false, true);
}

pid_t StartGame(const std::string& program, const std::vector<std::string>& args, Started how) {
    // The pointers lead into args, which must stay unchanged until posix_spawn returns.
    std::vector<char*> argv{const_cast<char*>("talverines")};  // posix_spawn's API only
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (how.Quiet) {  // it speaks through its exit status; the player's terminal stays quiet
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // File actions run in the order they were added: this replaces the /dev/null just opened as
    // standard output, and it must precede the closing of descriptors from 3 up, which would take
    // the pipe's end away.
    if (how.Output >= 0) posix_spawn_file_actions_adddup2(&actions, how.Output, 1);
    // it holds nothing of the game's open: a window's connection, a recording, a test's pipe
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A child inherits the signal mask of the thread that starts it, so it is emptied here.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);  // what SDL ignored here is not ignored there
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (how.OwnSession) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    // posix_spawn returns its error and leaves pid unspecified then, so pid is set back to -1.
    if (::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void RunCheck::Spawn(const std::string& program, const char* option, const std::vector<std::string>& args,
                     bool ownSession, bool keyWanted) {
    std::vector<std::string> all{option};
    all.insert(all.end(), args.begin(), args.end());
    // the game's key comes through a pipe read as it goes: a few lines, never enough to fill the
    // pipe and stall the check. Not for a check that may be left to finish alone: a pipe no one
    // reads would end it as it writes.
    int pipeEnds[2] = {-1, -1};
    // Non-blocking, so that Poll can read without stalling a frame. If no pipe can be had the
    // check still runs, but Game stays empty.
    if (!keyWanted || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) pipeEnds[0] = pipeEnds[1] = -1;
    m_pid = StartGame(program, all, {.Quiet = true, .OwnSession = ownSession, .Output = pipeEnds[1]});
    // While this process held a writing end, the reader would never see the end of the output.
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
    // A status is set at once, so that Poll and Wait answer without calling waitpid on -1, which
    // would mean any child at all.
    if (m_pid < 0) m_status = kNotStarted;
}

// The source gives up the pid and the descriptor, so its destructor neither waits for the child
// nor closes the pipe.
RunCheck::RunCheck(RunCheck&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_status(other.m_status),
      m_output(std::exchange(other.m_output, -1)),
      m_said(std::move(other.m_said)),
      m_game(std::move(other.m_game)) {}

RunCheck::~RunCheck() {
    if (m_pid > 0 && !m_status) Wait();
    if (m_output >= 0) ::close(m_output);
}

// Reads until the pipe is empty, closed or failing. The size is tested before a piece is added, so
// at most 4095 + 256 = 4351 bytes are kept; the rest is read and dropped to keep the pipe from
// filling.
void RunCheck::ReadOutput() {
    if (m_output < 0) return;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(m_output, buffer, sizeof buffer);
        if (got > 0 && m_said.size() < 4096) m_said.append(buffer, static_cast<std::size_t>(got));
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        break;
    }
}

void RunCheck::Ended(int waitStatus) {
    m_status = StatusOf(waitStatus);
    // The child may have written after the last poll, so the pipe is drained once more before it
    // is closed.
    ReadOutput();
    if (m_output >= 0) ::close(m_output);
    m_output = -1;
    const std::size_t at = m_said.find(kGameLinePrefix);
    if (*m_status == kVerified && at != std::string::npos) {
        const std::size_t from = at + kGameLinePrefix.size();
        // If no newline follows, the length comes out larger than what is left, and substr takes
        // everything to the end.
        m_game = m_said.substr(from, m_said.find('\n', from) - from);
    }
}

std::optional<int> RunCheck::Poll() {
    if (m_status || m_pid <= 0) return m_status;
    ReadOutput();
    int status = 0;
    // WNOHANG gives 0 while the child still runs, and the status stays empty. An error means there
    // is no such child to wait for, and a status is set so that the caller does not poll for ever.
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) Ended(status);
    if (done < 0) m_status = kNotStarted;
    return m_status;
}

int RunCheck::Wait() {
    while (!m_status && m_pid > 0) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, 0);
        if (done == m_pid) Ended(status);
        // A signal may interrupt the wait; that is no result, and the loop waits again.
        if (done < 0 && errno != EINTR) m_status = kNotStarted;
    }
    return m_status.value_or(kNotStarted);
}

void RunCheck::Detach() {
    // Without a pid, Poll, Wait, Stop and the destructor leave the child alone. Poll then stays
    // empty, unless a status was already known.
    m_pid = -1;
    if (m_output >= 0) ::close(m_output);  // what it says goes nowhere
    m_output = -1;
}

void RunCheck::Stop() {
    // A reaped child's pid may already belong to another process, so nothing is killed once the
    // status is known.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
}

bool ChecksRunning(const std::filesystem::path& dataFolder) {
    const int fd = ::open((dataFolder / kChecksLockName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no check has ever run here
    // An exclusive lock cannot be had while a check holds its shared one. If it is granted, no
    // check is running, and closing the descriptor gives it back.
    const bool running = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return running;
}
