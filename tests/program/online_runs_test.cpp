// The hall's rows sent as the menu sends them, to the real talverines-server on a loopback port
// (SQLite in a temporary folder): the verdict each row shows, and the player key kept between them.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "program/online_runs.hpp"
#include "tests/common/text_file.hpp"
#include "tests/program/kept_folder.hpp"

// Expected figures come from the simulator binary and the verdicts from a separate server process,
// so the two are compared across real process borders. A test starts a Server over a temporary
// folder, turns a recording into a hall row, hands both to OnlineRuns::Send and polls StatusOf
// until the row settles. The folder is declared before its Server, so the process has stopped
// before the folder object is destroyed. The last test needs no server: it works on the key file
// alone.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using State = OnlineRuns::Status::State;
using keptrig::TempFolder;

// The real server on port 0, its first line read for the port it took.
class Server {
public:
    // Failures here are recorded with EXPECT, because gtest's ASSERT cannot be used in a
    // constructor; a server that did not start shows up as port 0.
    explicit Server(const fs::path& data) {
        std::vector<std::string> args{TALV_SERVER_BIN, "--data", data.string(), "--port", "0"};
        // These pointers lead into the strings of args, so args must stay unchanged until the
        // spawn; the closing null is how the child finds the end of its arguments.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        EXPECT_EQ(::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = ::fdopen(out[0], "r");
        char line[512];
        std::smatch port;
        // Waits until the server prints a line or ends. The parent's copy of the write end is
        // closed by now; were it still open, a server that died at once would leave this read
        // waiting for ever instead of giving an empty line.
        const std::string first = std::fgets(line, sizeof line, m_out) ? line : "";
        if (std::regex_search(first, port, std::regex(R"(listening on (http://127\.0\.0\.1:([0-9]+))/)")))
            m_address = port[1], m_port = std::stoi(port[2]);
        EXPECT_GT(m_port, 0) << "the server did not say where it listens";
        // its later lines are read off, so it never blocks on a full pipe
        m_reader = std::thread([this] {
            char text[512];
            while (std::fgets(text, sizeof text, m_out)) {}
        });
    }
    ~Server() {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        // The order matters: the reader ends at end of file, which comes once the server has
        // exited, so a join before the kill would hang. The stream is closed last because the
        // thread reads it until then.
        m_reader.join();
        std::fclose(m_out);
    }
    const std::string& Address() const { return m_address; }
    // No answer, or a status other than 200, gives a null json, so an error page is not parsed as
    // a table.
    nlohmann::json Table() const {
        httplib::Client client("127.0.0.1", m_port);
        const auto answer = client.Get("/table");
        return answer && answer->status == 200 ? nlohmann::json::parse(answer->body) : nlohmann::json();
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_address;
    FILE* m_out = nullptr;
    std::thread m_reader;
};

struct SimGame {
    std::int64_t Frags, Ticks, EndTick;
};

// The simulator's last game of a corpus run that a table takes (a frag, or ten seconds).
SimGame LastGame(const fs::path& run) {
    const std::string command = std::string(TALV_SIM_BIN) + " --games " + run.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    // The -1 values remain if no line fits, which a caller can tell from a real game by EndTick
    // being below 0.
    SimGame last{-1, -1, -1};
    char line[256];
    // A line has to match as a whole, and fgets leaves the newline on it, hence the optional one
    // at the end. Lines of another shape are passed over.
    const std::regex game(R"(^game [0-9]+: ([0-9]+) frags, ([0-9]+) ticks .*tick ([0-9]+)\n?$)");
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::cmatch m;
        if (!std::regex_match(line, m, game)) continue;
        const SimGame g{std::stoll(m[1]), std::stoll(m[2]), std::stoll(m[3])};
        // At 60 ticks a second, 600 ticks are the ten seconds: a game with 0 frags and 599 ticks
        // is skipped, one with 0 frags and 600 ticks is taken.
        if (g.Frags > 0 || g.Ticks >= 600) last = g;
    }
    // pclose waits for the simulator and gives its exit status, so a run that failed halfway fails
    // the test even if some games were printed.
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << command;
    return last;
}

// A hall line for a run in folder/runs, as the game writes one for its game.
HallEntry Row(const std::string& name, const fs::path& runFile, const SimGame& game) {
    HallEntry entry;
    entry.Name = name;
    entry.Frags = static_cast<std::int32_t>(game.Frags);
    entry.Ticks = game.Ticks;
    entry.Date = "2026-12-18T09:00:00Z";
    entry.Version = "1.0.0";
    entry.EndTick = game.EndTick;
    // The row holds the bare file name; the full path goes to Send separately.
    entry.RunFile = runFile.filename().string();
    return entry;
}

// Waits for the row's verdict: no longer being sent nor checked.
OnlineRuns::Status Verdict(const OnlineRuns& online, const HallEntry& entry) {
    // There is no deadline, and a row without a status is waited for too, so the entry must have
    // been given to Send first.
    for (;;) {
        const std::optional<OnlineRuns::Status> status = online.StatusOf(entry);
        if (status && status->Is != State::Sending && status->Is != State::Checking) return *status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

fs::path Corpus(const char* name) { return fs::path(TALV_CORPUS_DIR) / name; }

TEST(OnlineRuns, ARowSentIsRankedWithItsFiguresAndItsNameKeptByTheKeyTheServerGave) {
    TempFolder data, keys;
    Server server(data.Path());
    const fs::path keysFile = keys.Path() / kPlayerKeysFileName;
    // The address is given with a slash here and without one when the key is looked up below; both
    // have to mean the same server.
    OnlineRuns online(server.Address() + "/", keysFile, std::chrono::milliseconds(20));

    const SimGame focus = LastGame(Corpus("focus.rec"));
    ASSERT_GE(focus.EndTick, 0);
    const HallEntry first = Row("Ольга", Corpus("focus.rec"), focus);
    online.Send(first, Corpus("focus.rec"));
    const OnlineRuns::Status accepted = Verdict(online, first);
    ASSERT_EQ(accepted.Is, State::Accepted) << accepted.Text;
    // For example, 7530 ticks are 125 seconds, shown as "2:05".
    const long long seconds = focus.Ticks / 60;
    char time[32];
    std::snprintf(time, sizeof time, "%lld:%02lld", seconds / 60, seconds % 60);
    EXPECT_EQ(accepted.Text, "сервер: принята, фраги " + std::to_string(focus.Frags) + ", " + time);
    bool inTable = false;
    const nlohmann::json table = server.Table();
    for (const auto& row : table["entries"])
        inTable |= row["player"] == "Ольга" && row["frags"] == focus.Frags && row["ticks"] == focus.Ticks;
    EXPECT_TRUE(inTable) << table.dump();

    // the key is the name's password: its owner's alone, and never among the row's words
    struct stat info {};
    ASSERT_EQ(::stat(keysFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string key = KeptPlayerKey(keysFile, server.Address(), "Ольга");
    EXPECT_GE(key.size(), 32u);
    EXPECT_EQ(accepted.Text.find(key), std::string::npos);

    // a later run under the name goes with its key; without it the name is refused
    const SimGame switches = LastGame(Corpus("switches.rec"));
    const HallEntry second = Row("Ольга", Corpus("switches.rec"), switches);
    online.Send(second, Corpus("switches.rec"));
    EXPECT_EQ(Verdict(online, second).Is, State::Accepted) << Verdict(online, second).Text;
    fs::remove(keysFile);
    // A second OnlineRuns begins with no key file while the server still holds the name from the
    // runs before, so it has nothing to prove the name with.
    OnlineRuns withoutKey(server.Address(), keysFile, std::chrono::milliseconds(20));
    const SimGame marathon = LastGame(Corpus("marathon.rec"));
    const HallEntry third = Row("Ольга", Corpus("marathon.rec"), marathon);
    withoutKey.Send(third, Corpus("marathon.rec"));
    const OnlineRuns::Status taken = Verdict(withoutKey, third);
    EXPECT_EQ(taken.Is, State::Refused);
    EXPECT_NE(taken.Text.find("сервер отказал: the name 'Ольга' is taken"), std::string::npos) << taken.Text;
}

TEST(OnlineRuns, WhatCannotBeRankedIsSaidOnTheRow) {
    TempFolder data, keys, runs;
    Server server(data.Path());
    OnlineRuns online(server.Address(), keys.Path() / kPlayerKeysFileName, std::chrono::milliseconds(20));
    const SimGame focus = LastGame(Corpus("focus.rec"));
    std::string text = ReadText(Corpus("focus.rec"));
    const fs::path cut = runs.Path() / "cut.rec";
    // Written before text is edited below, so the missing half is this file's one difference from
    // the recording.
    WriteText(cut, text.substr(0, text.size() / 2));
    // one digest changed, the end line kept: only the server's replay can tell
    const fs::path edited = runs.Path() / "edited.rec";
    const std::size_t digest = text.find("\ndigest ");
    ASSERT_NE(digest, std::string::npos);
    // The search starts one past the newline that opened the match; from digest itself it would
    // find that same newline.
    const std::size_t lineEnd = text.find('\n', digest + 1);
    // A '0' becomes '1' and anything else becomes '0', so the character surely changes while the
    // file keeps its length and its lines.
    text[lineEnd - 1] = text[lineEnd - 1] == '0' ? '1' : '0';
    WriteText(edited, text);
    struct Case {
        const char* what;
        HallEntry Entry;
        fs::path File;
        State Is;
        const char* Said;
    };
    const Case cases[] = {
        {"a run cut short, or still being recorded",
         Row("Ann", cut, focus),
         cut,
         State::Failed,
         "не отправлена: запись не закончена"},
        {"a run edited", Row("Ann", edited, focus), edited, State::Refused, "сервер отказал: "},
        {"a run no longer kept",
         Row("Ann", runs.Path() / "gone.rec", focus),
         runs.Path() / "gone.rec",
         State::Failed,
         "не отправлена: запись не читается"},
        {"a name the server cannot show",
         Row("Ann\tB", Corpus("focus.rec"), focus),
         Corpus("focus.rec"),
         State::Refused,
         "сервер отказал: the name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        online.Send(c.Entry, c.File);
        const OnlineRuns::Status status = Verdict(online, c.Entry);
        EXPECT_EQ(status.Is, c.Is);
        EXPECT_TRUE(status.Text.starts_with(c.Said)) << status.Text;
        // The prefix alone would pass the check above; the text must go on after it.
        EXPECT_GT(status.Text.size(), std::string(c.Said).size()) << "the reason is said";
    }
}

TEST(OnlineRuns, AServerThatDoesNotAnswerIsSaidAndTheRowCanBeSentAgain) {
    TempFolder keys;
    // a port just freed: nothing listens there
    std::string address;
    {
        // Leaving this block stops the server and waits for its exit, so the port is closed before
        // the address is used.
        TempFolder data;
        Server gone(data.Path());
        address = gone.Address();
    }
    OnlineRuns online(address, keys.Path() / kPlayerKeysFileName, std::chrono::milliseconds(20));
    const HallEntry entry = Row("Ann", Corpus("focus.rec"), LastGame(Corpus("focus.rec")));
    online.Send(entry, Corpus("focus.rec"));
    const OnlineRuns::Status status = Verdict(online, entry);
    EXPECT_EQ(status.Is, State::Failed);
    EXPECT_TRUE(status.Text.starts_with("не отправлена: сервер не ответил (")) << status.Text;
    EXPECT_FALSE(fs::exists(keys.Path() / kPlayerKeysFileName));
    // Taken after the first verdict, so a rise can only come from the second Send.
    const unsigned before = online.Changes();
    online.Send(entry, Corpus("focus.rec"));
    EXPECT_GT(online.Changes(), before) << "a failed send is tried again on the player's word";
    // Lets the second send settle before online and the folder are destroyed.
    Verdict(online, entry);
}

TEST(OnlineRuns, AKeyKeptReplacesOnlyItsOwnNamesLine) {
    TempFolder keys;
    // The folder "sub" does not exist yet; keeping the first key has to make it.
    const fs::path file = keys.Path() / "sub" / kPlayerKeysFileName;
    KeepPlayerKey(file, "http://a", "Ann", "11");
    KeepPlayerKey(file, "http://b", "Ann", "22");
    KeepPlayerKey(file, "http://a/", "Ann", "33");  // the same server, written with a slash
    EXPECT_EQ(KeptPlayerKey(file, "http://a", "Ann"), "33");
    EXPECT_EQ(KeptPlayerKey(file, "http://b", "Ann"), "22");
    EXPECT_EQ(KeptPlayerKey(file, "http://a", "Bob"), "");
    // The replaced line moves to the end, and the address is stored without its slash. Server,
    // name and key are parted by tabs.
    EXPECT_EQ(ReadText(file), "http://b\tAnn\t22\nhttp://a\tAnn\t33\n");
}

}  // namespace
