// talverines-server as its users meet it: the real program on a loopback port, runs sent over
// HTTP, its verdicts read back. Against SQLite in a folder of its own, or, when
// TALV_TEST_POSTGRES holds a cluster's connection options (tests/server/with-postgres starts one),
// against a fresh PostgreSQL database per test.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/virtual_keys.hpp"
#include "rules/daily_seed.hpp"
#include "tests/session/session_rig.hpp"

// POSIX leaves it to the program to declare this; it is passed to posix_spawn so that the server
// inherits the test's environment.
extern char** environ;

namespace {

using nlohmann::json;
using namespace std::chrono;
namespace fs = std::filesystem;

// Read in binary, as the tests compare runs byte for byte with what the server gives back. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Corpus(const char* name) { return ReadFile(fs::path(TALV_CORPUS_DIR) / name); }

// Changes the first occurrence only. Text without the sought part fails the test, as otherwise an
// unedited run would be sent where an edited one is meant; it is then returned unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Where a test keeps its runs: a folder, and for PostgreSQL a database made for it.
struct Storage {
    fs::path Data;
    std::string Db;  // empty: SQLite in Data
};

// The folder is named after the process and the test and emptied first, so leftovers cannot leak
// into the results. For PostgreSQL the counter tells apart the databases one process makes:
// process 4242 makes t4242_1, then t4242_2.
Storage NewStorage() {
    static int made = 0;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Storage s;
    s.Data = fs::temp_directory_path() / ("talverines-server-test-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(s.Data);
    fs::create_directories(s.Data);
    const char* cluster = std::getenv("TALV_TEST_POSTGRES");
    if (!cluster || !*cluster) return s;
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    // CREATE DATABASE has to be sent over a connection to a database that exists already, hence
    // the one named postgres. The cluster's options go in as the query part of the address, and
    // again in the address handed to the server.
    PGconn* admin = PQconnectdb(("postgresql:///postgres?" + std::string(cluster)).c_str());
    EXPECT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    PGresult* r = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    s.Db = "postgresql:///" + name + "?" + cluster;
    return s;
}

// The real server, started and waited for: its first line says the port it listens on.
class Server {
public:
    // Port 0 lets the system pick a free port, so tests can run side by side; the real number is
    // then read from the server's output. The extra arguments come last, after the storage ones.
    explicit Server(const Storage& storage, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{TALV_SERVER_BIN, "--data", storage.Data.string(), "--port", "0"};
        if (!storage.Db.empty()) args.insert(args.end(), {"--db", storage.Db});
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers reach into the strings of args, which must not change or go away before
        // the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's standard output becomes the write end of the pipe. The parent closes its
        // own copy of that end after the spawn; if it stayed open, the reader would never see the
        // end of the output and Stop would hang in its join.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        EXPECT_EQ(::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = ::fdopen(out[0], "r");
        // Blocks until the server has written a line or has ended. In the second case there is no
        // line, m_port stays 0 and the expectation below reports it.
        char line[512];
        if (std::fgets(line, sizeof line, m_out)) {
            std::smatch port;
            const std::string first = line;
            if (std::regex_search(first, port, std::regex(R"(listening on http://127\.0\.0\.1:([0-9]+)/)")))
                m_port = std::stoi(port[1]);
        }
        EXPECT_GT(m_port, 0) << "the server did not say where it listens";
        // Keeps emptying the pipe for as long as the server runs, as a full pipe would block the
        // server in its own writes. It starts only after the first line has been read, so two
        // threads never read m_out together, and that first line is not in m_log.
        m_reader = std::thread([this] {
            char text[512];
            while (std::fgets(text, sizeof text, m_out)) {
                std::lock_guard lock(m_mutex);
                m_log.emplace_back(text);
            }
        });
    }
    ~Server() { Stop(SIGTERM); }
    // The order matters: the reader leaves its loop only at the end of the output, which comes
    // once the process is gone, and m_out may be closed only when the reader no longer uses it. A
    // second call returns at once, so the destructor may follow a Stop made by the test.
    void Stop(int signal) {
        if (m_pid <= 0) return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_reader.join();
        std::fclose(m_out);
    }
    // Makes a new client on each call. A read gives up after 30 seconds, so a server that hangs
    // fails the test instead of stalling it.
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", m_port);
        client.set_read_timeout(30, 0);
        return client;
    }
    // Returns a copy made under the lock, since the reader may be adding lines meanwhile. Only
    // after Stop is the log sure to be complete.
    std::vector<std::string> Log() {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

private:
    // Above 0 while there is a process to stop and wait for; -1 before the spawn and after Stop.
    pid_t m_pid = -1;
    int m_port = 0;
    FILE* m_out = nullptr;
    std::thread m_reader;
    // Guards m_log, the one member that the reader writes and the test's thread reads while both
    // run.
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

// Status 0 means that no HTTP answer came at all, and Body is then null. An answer that is not
// JSON keeps its status and has a discarded value as its Body, because the parser is told not to
// throw.
struct Answer {
    int Status = 0;
    json Body;
};

// Sends the form a player would. An empty key leaves the field out altogether, as for the first
// run under a new name.
Answer Send(const Server& server, const std::string& run, const std::string& name, const std::string& key = "") {
    httplib::MultipartFormDataItems items{{"run", run, "run.rec", "text/plain"}, {"name", name, "", ""}};
    if (!key.empty()) items.push_back({"key", key, "", ""});
    auto res = server.Client().Post("/runs", items);
    if (!res) return {};
    return {res->status, json::parse(res->body, nullptr, false)};
}

Answer Get(const Server& server, const std::string& path) {
    auto res = server.Client().Get(path);
    if (!res) return {};
    return {res->status, json::parse(res->body, nullptr, false)};
}

// The run once replayed: waits for its verdict, as long as the replay takes.
json Verdict(const Server& server, std::int64_t id) {
    // Asks again every 50 ms for up to two minutes. A run still waiting or being replayed has
    // neither of the two final states, so the loop goes on; after the deadline the caller gets a
    // null value along with the failure.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < giveUp) {
        const Answer a = Get(server, "/runs/" + std::to_string(id));
        if (a.Status == 200 && (a.Body["state"] == "accepted" || a.Body["state"] == "refused")) return a.Body;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "run " << id << " has no verdict after two minutes";
    return {};
}

// The simulator's games of a corpus run that the table takes: each that ended, its ship gone or
// at the run's end, worth entering (a frag, or ten seconds).
std::vector<std::array<std::int64_t, 4>> SimulatorGames(const char* corpusFile) {
    // Each row is game number, frags, ticks and end tick, the order in which the corpus test lays
    // out the server's own figures to compare them.
    const std::string command = std::string(TALV_SIM_BIN) + " --games " + TALV_CORPUS_DIR + "/" + corpusFile;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<std::array<std::int64_t, 4>> games;
    char line[256];
    // A line starting "game 2: 3 frags, 1200 ticks " and ending "tick 4000" gives the row {2, 3,
    // 1200, 4000}. Lines of another form are passed over.
    const std::regex game(R"(^game ([0-9]+): ([0-9]+) frags, ([0-9]+) ticks .*tick ([0-9]+)$)");
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        // The pattern has to match the whole line, so the newline that fgets keeps must go first.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::smatch m;
        if (!std::regex_match(text, m, game)) continue;
        const std::int64_t frags = std::stoll(m[2]), ticks = std::stoll(m[3]);
        // A game of 0 frags and 599 ticks is left out, one of 0 frags and 600 ticks is in, and a
        // single frag is enough at any length. This has to agree with the server's rule, or the
        // comparison fails.
        if (frags > 0 || ticks >= 600) games.push_back({std::stoll(m[1]), frags, ticks, std::stoll(m[4])});
    }
    // Closing the pipe waits for the simulator and gives its exit status, so a simulator that
    // failed midway is not taken for one with few games. A pipe that never opened counts as -1.
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << command;
    return games;
}

// A game of ticks ticks on seed, fire held, recorded by the play session as the game records one.
std::string RecordGame(std::uint32_t seed, int ticks) {
    // Declared outside the block below, so that it outlives the writer and the session and its
    // path still holds when the recording is read back.
    testrig::TempFile file("server_test.rec");
    {
        testrig::Rig rig(seed);
        ReplayWriter writer(file.Path, seed);
        // The session is handed the writer's address, so the writer is declared first and
        // destroyed after it.
        PlaySession session(*rig.Form, {&writer, rig.Sounds});
        rig.Input->SetKey(vk::kSpace, true);
        // Each call is meant to advance the game by one tick: the day's table test asks for 700
        // and expects a game of 700 ticks.
        for (int t = 0; t < ticks; ++t) session.Idle(16);
        writer.Close();
    }
    return ReadFile(file.Path);
}

// The framework builds a new fixture for each test, so no two share storage. A Server is a local
// of the test body and has stopped before this destructor removes its folder; the error code keeps
// a failed removal from throwing out of the destructor.
class ServerTest : public ::testing::Test {
protected:
    ~ServerTest() override {
        std::error_code error;
        fs::remove_all(m_storage.Data, error);
    }
    Storage m_storage = NewStorage();
};

TEST_F(ServerTest, CorpusRunsAreRankedWithTheSimulatorsFigures) {
    Server server(m_storage);
    const char* files[] = {"switches.rec", "marathon.rec"};
    // Filled from the first answer and sent with the second run, which would otherwise be turned
    // away because the name is taken.
    std::string key;
    std::size_t ranked = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // The name holds markup characters and a quote; the table must give back the very same
        // text.
        const Answer sent = Send(server, Corpus(file), "Ann <b>&\"", key);
        ASSERT_EQ(sent.Status, 201) << sent.Body;
        if (key.empty()) key = sent.Body.value("key", "");
        EXPECT_GE(key.size(), 32u) << "a new name's first answer carries its key";
        const json run = Verdict(server, sent.Body["id"]);
        ASSERT_EQ(run["state"], "accepted") << run;
        EXPECT_EQ(run["replays"], 1);
        std::vector<std::array<std::int64_t, 4>> got;
        for (const json& g : run["games"]) got.push_back({g["game"], g["frags"], g["ticks"], g["end_tick"]});
        const auto expected = SimulatorGames(file);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
        ranked += expected.size();
        auto file_ = server.Client().Get("/runs/" + std::to_string(run["id"].get<int>()) + "/file");
        ASSERT_TRUE(file_);
        EXPECT_EQ(file_->body, Corpus(file)) << "the run is given back as it was sent";
    }
    const Answer table = Get(server, "/table");
    ASSERT_EQ(table.Status, 200);
    ASSERT_EQ(table.Body["entries"].size(), ranked);
    // Starts above any frag count expected here, so the first entry passes; from then on each
    // entry may have at most the frags of the one before it.
    std::int64_t frags = 1 << 30;
    for (const json& e : table.Body["entries"]) {
        EXPECT_EQ(e["player"], "Ann <b>&\"");
        EXPECT_LE(e["frags"].get<std::int64_t>(), frags) << "best first";
        frags = e["frags"];
    }
}

TEST_F(ServerTest, TheDaysTableRanksTheGamesOnTheDaysSeed) {
    Server server(m_storage);
    // The day is asked of the server instead of the local clock, so that both mean the same day
    // whatever the time zone.
    const std::string today = Get(server, "/day").Body["day"];
    const std::uint32_t seed = DailySeed(*ParseDay(today));
    const Answer other = Send(server, Corpus("switches.rec"), "ann");
    // 700 ticks is past the 600 that make a game worth entering, so it ranks whether or not the
    // held fire hits anything.
    const Answer daily = Send(server, RecordGame(seed, 700), "ann", other.Body["key"]);
    ASSERT_EQ(daily.Status, 201) << daily.Body;
    // This verdict is waited for as well, since the all-time table is checked below and must
    // already hold this run's games.
    Verdict(server, other.Body["id"]);
    const json run = Verdict(server, daily.Body["id"]);
    ASSERT_EQ(run["state"], "accepted") << run;
    ASSERT_EQ(run["games"].size(), 1u);
    EXPECT_EQ(run["seed"], seed);
    const Answer day = Get(server, "/table?day=" + today);
    ASSERT_EQ(day.Body["entries"].size(), 1u) << day.Body;
    EXPECT_EQ(day.Body["entries"][0]["run"], daily.Body["id"]);
    EXPECT_EQ(day.Body["entries"][0]["ticks"], 700);
    EXPECT_GT(Get(server, "/table").Body["entries"].size(), 1u) << "all time holds the other run's games too";
    // Counting in days carries over month and year ends: the day before 2026-03-01 comes out as
    // 2026-02-28.
    const auto yesterday = year_month_day(sys_days(*ParseDay(today)) - days(1));
    char text[16];
    std::snprintf(text,
                  sizeof text,
                  "%04d-%02u-%02u",
                  int(yesterday.year()),
                  unsigned(yesterday.month()),
                  unsigned(yesterday.day()));
    EXPECT_TRUE(Get(server, std::string("/table?day=") + text).Body["entries"].empty());
}

TEST_F(ServerTest, ForgedCutEditedAndOtherRunsAreRefusedNamingWhy) {
    Server server(m_storage);
    const std::string run = Corpus("switches.rec");
    // At 60 ticks a second two hours are 432000 ticks, and 500000 are about 2 h 19 min. The digest
    // lines come every 60 ticks, the last at 499980. Their values are made up, yet the expected
    // reason is the length, so the server has to judge length before it compares the digest of
    // tick 60.
    std::string tooLong = "talverines-replay 1\nprogram talverines 1.0.0\nseed 5\nlag 1 500000 17\n";
    for (int tick = 60; tick <= 500000; tick += 60) tooLong += "digest " + std::to_string(tick) + " 0000000000000000\n";
    tooLong += "end 500000\n";
    struct Case {
        const char* what;
        std::string run;
        const char* why;
    };
    // The forged digest differs in its last digit only, and the refusal must name that very tick.
    // An edited seed shows at the first digest, tick 60.
    const Case cases[] = {
        {"a digest forged",
         Replace(run, "digest 2820 77d1a50ddd1f4f2d", "digest 2820 77d1a50ddd1f4f2e"),
         "tick 2820: the state digest differs"},
        {"cut before its end line", run.substr(0, run.rfind("end ")), "cut short"},
        {"its seed edited", Replace(run, "seed 37501943", "seed 37501944"), "tick 60: the state digest differs"},
        {"another version's",
         Replace(run, "program talverines 1.0.0", "program talverines 0.9.0"),
         "recorded by talverines 0.9.0"},
        {"not a recording", "GET / HTTP/1.0\n", "not a recorded game"},
        {"longer than two hours", tooLong, "more than two hours of play"},
    };
    std::string key;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer sent = Send(server, c.run, "forger", key);
        // Even a run that will be refused is taken in with 201, as the reason comes later with the
        // verdict. The first of them also earns the name its key, which the following cases need.
        ASSERT_EQ(sent.Status, 201) << sent.Body;
        if (key.empty()) key = sent.Body["key"];
        const json verdict = Verdict(server, sent.Body["id"]);
        EXPECT_EQ(verdict["state"], "refused");
        EXPECT_NE(verdict["verdict"].get<std::string>().find(c.why), std::string::npos) << verdict["verdict"];
        EXPECT_TRUE(verdict["games"].empty());
    }
    EXPECT_TRUE(Get(server, "/table").Body["entries"].empty());
}

TEST_F(ServerTest, ARunSentTwiceIsOneEntryAndARenamedCopyIsRefused) {
    Server server(m_storage);
    const std::string run = Corpus("switches.rec");
    const Answer first = Send(server, run, "ann");
    ASSERT_EQ(first.Status, 201);
    // Waits until the run is judged, so that sending it again below can be expected to answer
    // "accepted" and not a state on the way there.
    const json verdict = Verdict(server, first.Body["id"]);
    const Answer again = Send(server, run, "ann", first.Body["key"]);
    // 200 with the old id, where a new run gets 201: the same bytes from the same player make no
    // second run.
    EXPECT_EQ(again.Status, 200);
    EXPECT_EQ(again.Body["id"], first.Body["id"]);
    EXPECT_EQ(again.Body["state"], "accepted");
    const Answer renamed = Send(server, run, "bob");
    EXPECT_EQ(renamed.Status, 409);
    EXPECT_NE(renamed.Body["error"].get<std::string>().find("sent already, by 'ann'"), std::string::npos)
        << renamed.Body;
    // bob's name was not kept by the refusal: his first run later still gets him a key
    EXPECT_EQ(Get(server, "/table").Body["entries"].size(), verdict["games"].size());
    // the same games in other bytes (its first lag line split in two, as a writer may) rank once
    const std::string otherBytes = Replace(run, "lag 1 30 573 40 ", "lag 1 1 573\nlag 2 30 40 ");
    // The changed bytes get past the check for a run sent already, so this becomes a run of its
    // own and is replayed. Its games are then found to be in the table: the run is accepted, adds
    // no entry and names the run that holds them.
    const Answer copy = Send(server, otherBytes, "ann", first.Body["key"]);
    ASSERT_EQ(copy.Status, 201) << copy.Body;
    const json copyVerdict = Verdict(server, copy.Body["id"]);
    EXPECT_EQ(copyVerdict["state"], "accepted");
    EXPECT_TRUE(copyVerdict["games"].empty());
    EXPECT_NE(copyVerdict["verdict"].get<std::string>().find("in the table already, from run " +
                                                             std::to_string(first.Body["id"].get<int>())),
              std::string::npos)
        << copyVerdict;
    EXPECT_EQ(Get(server, "/table").Body["entries"].size(), verdict["games"].size());
    // Expects a key, which only a new name is given; had the 409 above registered bob, this send
    // without a key would be refused.
    const Answer bobsFirst = Send(server, Corpus("focus.rec"), "bob");
    EXPECT_EQ(bobsFirst.Status, 201);
    EXPECT_TRUE(bobsFirst.Body.contains("key"));
}

TEST_F(ServerTest, ATakenNameNeedsItsKey) {
    Server server(m_storage);
    const Answer first = Send(server, Corpus("switches.rec"), "ann");
    ASSERT_EQ(first.Status, 201);
    const std::string key = first.Body["key"];
    // A missing key and a wrong key both answer 403 but with different texts, so a player can tell
    // which it was.
    const Answer noKey = Send(server, Corpus("focus.rec"), "ann");
    EXPECT_EQ(noKey.Status, 403);
    EXPECT_EQ(noKey.Body["error"], "the name 'ann' is taken: send its player key with the run");
    const Answer wrongKey = Send(server, Corpus("focus.rec"), "ann", std::string(32, '0'));
    EXPECT_EQ(wrongKey.Status, 403);
    EXPECT_EQ(wrongKey.Body["error"], "the key is not the player key of 'ann'");
    // The same run now answers 201 and not 200, which shows that the two refusals before it stored
    // nothing.
    const Answer withKey = Send(server, Corpus("focus.rec"), "ann", key);
    EXPECT_EQ(withKey.Status, 201) << withKey.Body;
    EXPECT_FALSE(withKey.Body.contains("key")) << "a key is given once, with the name";
}

// --site serves the page's files beside the API; nothing outside the folder is reached.
TEST_F(ServerTest, TheSiteFolderIsServedBesideTheApi) {
    const fs::path site = m_storage.Data / "site";
    fs::create_directories(site);
    std::ofstream(site / "index.html") << "<title>TALVERINES DM</title>";
    // Lies one level above the site folder, where the path asked for below would lead; the file
    // must exist for that check to mean anything.
    std::ofstream(m_storage.Data / "secret.txt") << "not the page's";
    Server server(m_storage, {"--site", site.string()});
    auto client = server.Client();
    const auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<title>TALVERINES DM</title>");
    // With a site folder given, the API's own paths must still answer as before and not be looked
    // up as files.
    const auto table = client.Get("/table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_TRUE(json::parse(table->body).contains("entries")) << table->body;
    const auto outside = client.Get("/../secret.txt");
    ASSERT_TRUE(outside);
    EXPECT_NE(outside->body, "not the page's");
    EXPECT_GE(outside->status, 400);
}

TEST_F(ServerTest, BadRequestsGetA4xxSayingWhatIsWrong) {
    Server server(m_storage, {"--runs-per-minute", "12"});
    auto client = server.Client();
    struct Case {
        const char* what;
        httplib::Result res;
        int status;
        // A part of the message that the answer's "error" field must contain, not the whole of it.
        const char* error;
    };
    const std::string run = Corpus("switches.rec");
    auto form = [&](httplib::MultipartFormDataItems items) { return client.Post("/runs", items); };
    // The requests are sent while this array is being filled, in the order written; the loop below
    // only looks at the answers. The long name is one character over its limit of 32.
    Case cases[] = {
        {"not a form", client.Post("/runs", run, "text/plain"), 400, "multipart/form-data"},
        {"no run", form({{"name", "ann", "", ""}}), 400, "'run'"},
        {"no name", form({{"run", run, "r.rec", ""}}), 400, "'name'"},
        {"an empty name", form({{"run", run, "r.rec", ""}, {"name", "", "", ""}}), 400, "the name is empty"},
        {"a control in the name",
         form({{"run", run, "r.rec", ""}, {"name", "a\x1b[2Jb", "", ""}}),
         400,
         "cannot be shown"},
        {"a long name",
         form({{"run", run, "r.rec", ""}, {"name", std::string(33, 'a'), "", ""}}),
         400,
         "longer than 32"},
        {"a run over the limit",
         form({{"run", std::string(9u << 20, 'x'), "r.rec", ""}, {"name", "ann", "", ""}}),
         413,
         "longer than"},
        {"a day that is no date", client.Get("/table?day=2026-02-30"), 400, "YYYY-MM-DD, not '2026-02-30'"},
        {"a run by a name", client.Get("/runs/abc"), 400, "by its number, not 'abc'"},
        {"a run not there", client.Get("/runs/999"), 404, "there is no run 999"},
        {"its file", client.Get("/runs/999/file"), 404, "there is no run 999"},
        {"no such place", client.Get("/scores"), 404, "nothing at /scores"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // False when no HTTP answer came at all, in which case there is no status to read.
        ASSERT_TRUE(c.res);
        EXPECT_EQ(c.res->status, c.status);
        const json body = json::parse(c.res->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << c.res->body;
        EXPECT_NE(body.value("error", "").find(c.error), std::string::npos) << body;
    }
    // the form cases above used 6 of the address's 12 runs a minute; its 13th waits
    int refused = 0;
    // With 6 used, six more make 12 and answer 400 for their empty name, and the seventh gets 429.
    // Forms that are refused therefore count against the limit too.
    for (int i = 0; i < 7; ++i)
        if (form({{"run", run, "r.rec", ""}, {"name", "", "", ""}})->status == 429) ++refused;
    EXPECT_EQ(refused, 1);
}

// Killed at once (SIGKILL) with runs still queued, the server loses none that it accepted and,
// started again, gives each exactly one verdict.
TEST_F(ServerTest, SigkillWithRunsQueuedLosesNoneAndReplaysEachOnce) {
    const std::string switches = Corpus("switches.rec");
    // The flag says whether the run should be accepted. The third is the first one's games in
    // other bytes: accepted, but with no games of its own, which the sum below allows for.
    const std::vector<std::pair<std::string, bool>> runs = {
        {switches, true},
        {Corpus("focus.rec"), true},
        {Replace(switches, "lag 1 30 573 40 ", "lag 1 1 573\nlag 2 30 40 "), true},
        {Replace(switches, "seed 37501943", "seed 1"), false},
        {Corpus("elsewhere.rec"), true},
        {switches.substr(0, switches.rfind("end ")), false},
    };
    std::map<std::int64_t, bool> sent;
    std::vector<std::string> log;
    {
        // A single worker takes the runs one after another, so that some are still waiting when
        // the kill comes.
        Server server(m_storage, {"--workers", "1"});
        std::string key;
        for (const auto& [run, good] : runs) {
            const Answer a = Send(server, run, "ann", key);
            ASSERT_EQ(a.Status, 201) << a.Body;
            if (key.empty()) key = a.Body["key"];
            sent[a.Body["id"]] = good;
        }
        server.Stop(SIGKILL);
        // Read after Stop, which has joined the reader, so each line the server got out before the
        // kill is in it.
        log = server.Log();
    }
    // The line naming the port is not in the log, so fewer lines than runs means that at least one
    // verdict was not yet printed.
    EXPECT_LT(log.size(), runs.size()) << "the kill came after every replay: nothing was left queued";
    Server again(m_storage, {"--workers", "1"});
    std::size_t games = 0;
    for (const auto& [id, good] : sent) {
        const json v = Verdict(again, id);
        EXPECT_EQ(v["state"], good ? "accepted" : "refused") << v;
        // A replay that the kill cut off must not be counted: such a run is replayed by the second
        // server and still says 1.
        EXPECT_EQ(v["replays"], 1) << v;
        games += v["games"].size();
    }
    EXPECT_EQ(Get(again, "/table").Body["entries"].size(), games);
    for (const std::string& line : again.Log()) log.push_back(line);
    // Verdict lines of both servers are counted together, so a run judged before the kill and
    // again after it would show as 2. A line beginning "run 3 accepted" adds one to run 3, and a
    // run never mentioned counts as 0.
    std::map<std::int64_t, int> said;
    const std::regex verdict(R"(^run ([0-9]+) (accepted|refused))");
    for (const std::string& line : log) {
        std::smatch m;
        if (std::regex_search(line, m, verdict)) ++said[std::stoll(m[1])];
    }
    for (const auto& [id, good] : sent) EXPECT_EQ(said[id], 1) << "run " << id;
}

}  // namespace

namespace {

// Servers on one PostgreSQL database share its queue, each run replayed by one of them; a SQLite
// data folder belongs to one server, and a second one says so and stops.
TEST_F(ServerTest, ServersShareAPostgresQueueAndNotASqliteFolder) {
    // Without a database address the storage is SQLite, and the test then checks only that a
    // second server is turned away from the folder.
    if (m_storage.Db.empty()) {
        Server first(m_storage);
        // The order of the redirections matters: standard error goes to the pipe first, then
        // standard output alone is thrown away, so the line read below is the complaint.
        const std::string command =
            std::string(TALV_SERVER_BIN) + " --data " + m_storage.Data.string() + " --port 0 2>&1 >/dev/null";
        FILE* second = ::popen(command.c_str(), "r");
        ASSERT_TRUE(second);
        char line[512] = {};
        const std::string said = std::fgets(line, sizeof line, second) ? line : "";
        // Waits for the second server to end; a status other than 0 shows that it stopped with a
        // failure.
        EXPECT_NE(::pclose(second), 0);
        EXPECT_NE(said.find("another server keeps its runs there"), std::string::npos) << said;
        return;
    }
    const std::string switches = Corpus("switches.rec");
    Server a(m_storage, {"--workers", "1"}), b(m_storage, {"--workers", "1"});
    std::vector<std::int64_t> ids;
    std::string key;
    for (const std::string& run : {switches,
                                   Corpus("focus.rec"),
                                   Replace(switches, "seed 37501943", "seed 2"),
                                   Replace(switches, "lag 1 30 573 40 ", "lag 1 1 573\nlag 2 30 40 "),
                                   Corpus("elsewhere.rec"),
                                   switches.substr(0, switches.rfind("end "))}) {
        // The runs go to the two servers in turn, the first, third and fifth to a and the others
        // to b. The key that a gave out must work at b too, since the names live in the shared
        // database.
        const Answer sent = Send(ids.size() % 2 ? b : a, run, "ann", key);
        ASSERT_EQ(sent.Status, 201) << sent.Body;
        if (key.empty()) key = sent.Body["key"];
        ids.push_back(sent.Body["id"]);
    }
    // Only a is asked, even for runs sent to b, so a verdict has to be visible through either
    // server.
    for (std::int64_t id : ids) EXPECT_EQ(Verdict(a, id)["replays"], 1);
    std::map<std::int64_t, int> said;
    const std::regex verdict(R"(^run ([0-9]+) (accepted|refused))");
    for (Server* server : {&a, &b})
        for (const std::string& line : server->Log()) {
            std::smatch m;
            if (std::regex_search(line, m, verdict)) ++said[std::stoll(m[1])];
        }
    // The sum over both logs must be 1: a count of 2 would mean the run was judged twice, 0 that
    // neither server said so.
    for (std::int64_t id : ids) EXPECT_EQ(said[id], 1) << "run " << id;
}

}  // namespace
