// A replay runs in a process of its own, and whatever that process does (hangs, crashes, says
// nonsense, says too much) comes back as a refusal naming it: stand-in programs play the replay.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "server/replay_check.hpp"

namespace {

namespace fs = std::filesystem;

// A shell script standing where the server's own program would.
struct StandIn {
    explicit StandIn(const std::string& body)
        : Path(fs::path(::testing::TempDir()) / ("replay-stand-in-" + std::to_string(::getpid()) + ".sh")) {
        std::ofstream(Path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(Path, fs::perms::owner_all);
    }
    ~StandIn() { fs::remove(Path); }
    fs::path Path;
};

TEST(ReplayInOwnProcess, WhatTheProcessDoesBecomesAVerdict) {
    ::signal(SIGPIPE, SIG_IGN);  // as the server does: a replay may leave before reading its run
    struct Case {
        const char* what;
        std::string script;
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        {"a verdict", "cat >/dev/null; echo 'run 42 3000'; echo 'game 1 3000 7 3000 0123456789abcdef'", ""},
        {"a refusal",
         "cat >/dev/null; echo 'refused the run: tick 60: the state digest differs'",
         "the run: tick 60: the state digest differs"},
        {"a crash", "kill -SEGV $$", "the replay crashed (signal 11)"},
        {"a failure", "exit 3", "the replay failed (exit status 3)"},
        {"nonsense", "echo 'run 42 3000'; echo 'game one'", "the replay said something out of form"},
        {"nothing", "cat >/dev/null", "the replay said nothing"},
        {"a line cut off", "printf 'run 42 3000'", "the replay's verdict was cut off"},
        {"too much", "yes 'game 1 3000 7 3000 0123456789abcdef'", "the replay said too much"},
        {"left without reading its run", "echo 'run 1 1'", ""},
    };
    const std::string run(1u << 20, 'x');  // more than a pipe holds: the writer must not block
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StandIn program(c.script);
        const server::CheckedRun verdict = server::ReplayInOwnProcess(program.Path, run, {});
        EXPECT_EQ(verdict.Accepted, std::string(c.reason).empty()) << verdict.Reason;
        EXPECT_EQ(verdict.Reason, c.reason);
    }
}

TEST(ReplayInOwnProcess, AReplayOverItsTimeIsKilled) {
    ::signal(SIGPIPE, SIG_IGN);
    const StandIn program("exec sleep 600");
    const auto start = std::chrono::steady_clock::now();
    const server::CheckedRun verdict = server::ReplayInOwnProcess(program.Path, "run", {1, 1});
    EXPECT_FALSE(verdict.Accepted);
    EXPECT_EQ(verdict.Reason, "the replay took longer than 1 s");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "it was not killed";
}

TEST(CheckRun, RefusesWhatIsNoWholeRunOfThisVersion) {
    EXPECT_EQ(server::CheckRun("").Reason.rfind("the run", 0), 0u);
    const server::CheckedRun other = server::CheckRun("talverines-replay 1\nprogram talverines 0.1\nseed 1\nend 0\n");
    EXPECT_FALSE(other.Accepted);
    EXPECT_NE(other.Reason.find("recorded by talverines 0.1"), std::string::npos) << other.Reason;
}

}  // namespace
