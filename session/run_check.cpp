/*
 * Spawns the program again as a child that verifies a recording, and turns the way it ended into
 * one cached status. The constructor starts the child; Poll and Wait both collect it through
 * waitpid, and whichever sees the end first stores the result in m_status, which later calls
 * return without asking the system again.
 */
#include "session/run_check.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// Exit codes 0 to 3 pass through; a larger one, say 9, becomes kDiverges.
int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        const int code = WEXITSTATUS(waitStatus);
        return code <= kOtherVersionDiverges ? code : kDiverges;
    }
    return kDiverges;  // killed or crashed: nothing verified
}

}  // namespace

RunCheck::RunCheck(const std::string& file, std::uintmax_t bytes, std::int64_t endTick, std::int32_t frags,
                   std::int64_t gameTicks) {
    // Named strings, because args keeps pointers into them until posix_spawn returns.
    const std::string bytesText = std::to_string(bytes), ticksText = std::to_string(endTick),
                      fragsText = std::to_string(frags), gameTicksText = std::to_string(gameTicks);
    std::vector<char*> args{const_cast<char*>("talverines"),  // posix_spawn's API only
                            const_cast<char*>(kVerifyRunOption),
                            const_cast<char*>(file.c_str()),
                            const_cast<char*>(bytesText.c_str()),
                            const_cast<char*>(ticksText.c_str()),
                            const_cast<char*>(fragsText.c_str()),
                            const_cast<char*>(gameTicksText.c_str()),
                            nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // the check speaks through its exit status; the player's terminal stays quiet
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&m_pid, "/proc/self/exe", &actions, nullptr, args.data(), environ) != 0) {
        m_pid = -1;
        m_status = kNotStarted;
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The source is left with pid -1, so its destructor cannot wait for a child this object now owns.
RunCheck::RunCheck(RunCheck&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)), m_status(other.m_status) {}

RunCheck::~RunCheck() {
    if (m_pid > 0 && !m_status) Wait();
}

std::optional<int> RunCheck::Poll() {
    if (m_status || m_pid <= 0) return m_status;
    int status = 0;
    // With WNOHANG a child still running gives 0, which leaves m_status empty.
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) m_status = StatusOf(status);
    if (done < 0) m_status = kNotStarted;
    return m_status;
}

int RunCheck::Wait() {
    while (!m_status && m_pid > 0) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, 0);
        if (done == m_pid) m_status = StatusOf(status);
        // A signal that interrupts the wait only repeats the loop; another error ends it as
        // kNotStarted.
        if (done < 0 && errno != EINTR) m_status = kNotStarted;
    }
    return m_status.value_or(kNotStarted);
}
