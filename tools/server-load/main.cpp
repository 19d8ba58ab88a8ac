// talverines-server-load: starts a talverines-server of its own on loopback (SQLite in a temporary
// folder, or the PostgreSQL database --db names), sends it RUNS distinct runs from CLIENTS clients
// at once while READERS clients read the table without pause, waits for every verdict, and prints
// runs accepted and replayed per second and the table reads' percentiles while replays ran. Every
// run it sent must come back with one verdict, the one it expects; else it fails.
//
// The runs are the corpus's, each made distinct by splitting one of its lag lines in two, as a
// writer may: other bytes, the same games, so each is replayed in full and ranks nothing new.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Builds a pool of distinct runs in memory, spawns the server as a child process whose standard
// output comes back through a pipe, and learns the port from its first line. Client threads then
// take runs off a shared counter and post them, while reader threads time table requests until the
// last verdict is in. The main thread polls each returned id in turn, stops the readers and the
// server, and prints the figures. Latencies and failure counts are shared under one mutex, and the
// ids filled by the clients are read only after those threads are joined.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Options {
    std::string Server = "./talverines-server";
    std::string Corpus = "tests/corpus";
    std::string Db;
    int Runs = 40;
    int Clients = 8;
    int Readers = 2;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// count variants of text, each with one lag line "lag A B v..." split after its k-th value.
std::vector<std::string> Variants(const std::string& text, std::size_t count) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size() && out.size() < count; ++i) {
        std::istringstream words(lines[i]);
        std::string word;
        long from = 0, to = 0;
        if (!(words >> word) || word != "lag" || !(words >> from >> to)) continue;
        std::vector<std::string> values;
        while (words >> word) values.push_back(word);
        for (long k = 1; from + k <= to && out.size() < count; ++k) {
            std::string first = "lag " + std::to_string(from) + " " + std::to_string(from + k - 1);
            std::string second = "lag " + std::to_string(from + k) + " " + std::to_string(to);
            for (std::size_t v = 0; v < values.size(); ++v)
                (static_cast<long>(v) < k ? first : second) += " " + values[v];
            std::string variant;
            for (std::size_t j = 0; j < lines.size(); ++j)
                variant += (j == i ? first + "\n" + second : lines[j]) + (j + 1 < lines.size() ? "\n" : "");
            // Lines() drops the final newline, so it is put back to keep the rest of the text as
            // it was.
            if (text.ends_with('\n')) variant += "\n";
            out.push_back(std::move(variant));
        }
    }
    return out;
}

// Sorts its own copy, so the caller's order stays. With 40 values, p 50 picks index 20 and p 99
// picks index 39 (39.6 cut down); p 100 would give 40 and is held to 39, the maximum. An empty
// list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p / 100.0 * values.size()));
    return values[at];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void Usage(const std::string& why) {
    std::cerr << "talverines-server-load: " << why << "\n"
              << "usage: talverines-server-load [--server BIN] [--corpus DIR] [--db postgresql://...] [--runs N]\n"
              << "                              [--clients N] [--readers N]\n";
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Options come in pairs, so each step takes a name and its value; a name left without one ends
    // the program.
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) Usage(option + " needs a value");
        const std::string value = argv[i + 1];
        if (option == "--server")
            o.Server = value;
        else if (option == "--corpus")
            o.Corpus = value;
        else if (option == "--db")
            o.Db = value;
        else if (option == "--runs")
            o.Runs = std::atoi(value.c_str());
        else if (option == "--clients")
            o.Clients = std::atoi(value.c_str());
        else if (option == "--readers")
            o.Readers = std::atoi(value.c_str());
        else
            Usage("unknown option " + option);
    }
    // Zero readers is allowed and measures posting and replaying alone. atoi gives 0 for text that
    // is no number, so such a value for --runs or --clients stops here too.
    if (o.Runs < 1 || o.Clients < 1 || o.Readers < 0) Usage("--runs and --clients take 1 or more");

    std::vector<std::string> corpus;
    for (const char* name : {"switches.rec", "focus.rec", "elsewhere.rec", "marathon.rec"}) {
        std::ifstream in(fs::path(o.Corpus) / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in || text.str().empty()) Usage("cannot read " + (fs::path(o.Corpus) / name).string());
        corpus.push_back(text.str());
    }
    // the runs in turn from each corpus file, so the mix of short and long runs is the corpus's own
    std::vector<std::string> runs;
    std::vector<std::vector<std::string>> variants;
    for (const std::string& text : corpus) variants.push_back(Variants(text, static_cast<std::size_t>(o.Runs)));
    // i % 4 picks the file and i / 4 the variant within it, so i = 5 takes the second variant of
    // focus.rec. Forty runs need ten variants from each file, and one file running short ends the
    // program even if the others have more.
    for (std::size_t i = 0; runs.size() < static_cast<std::size_t>(o.Runs); ++i) {
        const std::vector<std::string>& pool = variants[i % variants.size()];
        if (i / variants.size() >= pool.size()) Usage("the corpus gives too few distinct runs");
        runs.push_back(pool[i / variants.size()]);
    }

    // the server, on a free port, said on its first line
    const fs::path data = fs::temp_directory_path() / ("talverines-server-load-" + std::to_string(::getpid()));
    fs::create_directories(data);
    std::vector<std::string> args{o.Server, "--data", data.string(), "--port", "0", "--runs-per-minute", "1000000"};
    if (!o.Db.empty()) args.insert(args.end(), {"--db", o.Db});
    // posix_spawn wants a null-ended array of char pointers. These point into the strings of args,
    // so args must be complete, --db included, before this loop and stay unchanged until the
    // spawn.
    std::vector<char*> argv2;
    for (std::string& a : args) argv2.push_back(a.data());
    argv2.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the child drops the read end,
    // which belongs to this process alone.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t server = -1;
    if (::posix_spawn(&server, argv2[0], &actions, nullptr, argv2.data(), environ) != 0)
        Usage("cannot start " + o.Server);
    ::close(out[1]);
    // The parent's own write end is closed by now; were it still open, reading here would never
    // reach end of file after the server exits, and the drain thread could not finish.
    FILE* said = ::fdopen(out[0], "r");
    char first[512] = {};
    int port = 0;
    // Blocks until the server prints a line or closes its output. Port stays 0 if there is no line
    // or it holds no loopback address.
    if (std::fgets(first, sizeof first, said)) {
        std::cout << first;
        std::cmatch m;
        if (std::regex_search(first, m, std::regex(R"(127\.0\.0\.1:([0-9]+)/)"))) port = std::stoi(m[1]);
    }
    if (port == 0) Usage("the server did not start");
    // Keeps reading what the server prints later, since a full pipe would block the server in its
    // writes and spoil the measurement.
    std::thread drain([said] {
        char line[512];
        while (std::fgets(line, sizeof line, said)) {}
    });

    // -1 marks a run whose post has not succeeded; any left at the end count as lost.
    std::vector<long long> ids(runs.size(), -1);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> replaying{true};
    // Guards postMs, tableMs and failures, which both kinds of thread change.
    std::mutex mutex;
    std::vector<double> postMs, tableMs;
    int failures = 0;

    const auto start = Clock::now();
    std::vector<std::thread> readers;
    for (int r = 0; r < o.Readers; ++r)
        readers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            while (replaying) {
                const auto t0 = Clock::now();
                auto res = client.Get("/table");
                // Taken before the lock, so waiting for the mutex does not count as the server's
                // time.
                const double ms = Ms(Clock::now() - t0);
                std::lock_guard lock(mutex);
                if (!res || res->status != 200)
                    ++failures;
                else
                    tableMs.push_back(ms);
            }
        });
    std::vector<std::thread> clients;
    for (int c = 0; c < o.Clients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            std::string key;
            // next++ is atomic, so each index goes to exactly one client, and a client stops at
            // the first index past the end.
            for (std::size_t i; (i = next++) < runs.size();) {
                httplib::MultipartFormDataItems items{{"run", runs[i], "run.rec", "text/plain"},
                                                      {"name", "load " + std::to_string(c), "", ""}};
                // The first post goes without a key; the key found in an answer is sent with this
                // client's later posts.
                if (!key.empty()) items.push_back({"key", key, "", ""});
                const auto t0 = Clock::now();
                auto res = client.Post("/runs", items);
                const double ms = Ms(Clock::now() - t0);
                // With exceptions off, a malformed body parses to a discarded value, which is not
                // an object, so the check below catches it like a missing answer.
                const nlohmann::json body = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
                std::lock_guard lock(mutex);
                if (!res || res->status != 201 || !body.is_object()) {
                    // The id stays -1, so the run shows up both as a failed request and as lost.
                    ++failures;
                    continue;
                }
                postMs.push_back(ms);
                ids[i] = body["id"];
                if (key.empty() && body.contains("key")) key = body["key"];
            }
        });
    // Only the clients are joined here; the readers go on through the replays still pending.
    for (std::thread& t : clients) t.join();
    const auto posted = Clock::now();

    // every verdict, in order: a run is done once it is accepted or refused
    httplib::Client client("127.0.0.1", port);
    int accepted = 0, lost = 0, twice = 0;
    for (long long id : ids) {
        if (id < 0) {
            ++lost;
            continue;
        }
        while (true) {
            auto res = client.Get("/runs/" + std::to_string(id));
            const nlohmann::json run = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
            if (!run.is_object() || !run.contains("state")) {
                ++lost;
                break;
            }
            if (run["state"] == "accepted" || run["state"] == "refused") {
                accepted += run["state"] == "accepted";
                // Counts a finished run whose replay count is anything but one, zero included.
                twice += run["replays"] != 1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const auto replayed = Clock::now();
    // Must come before the join, as the readers loop until they see it; each finishes the request
    // it is in.
    replaying = false;
    for (std::thread& t : readers) t.join();
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    // The server has exited by now, so the pipe reaches end of file and the thread returns. The
    // stream may be closed only after that, since the thread reads from it.
    drain.join();
    std::fclose(said);
    std::error_code error;
    // The error_code form does not throw, so a folder that cannot be removed leaves the result
    // unchanged.
    fs::remove_all(data, error);

    const double postSeconds = std::chrono::duration<double>(posted - start).count();
    // Measured from the same start as the posting, so 40 runs with the last verdict after 20
    // seconds print as 2.00 runs/s.
    const double allSeconds = std::chrono::duration<double>(replayed - start).count();
    std::printf("%zu runs from %d clients, %d table readers, %u cores\n",
                runs.size(),
                o.Clients,
                o.Readers,
                std::thread::hardware_concurrency());
    std::printf("accepted (kept and answered): %.1f runs/s, answer p50 %.1f ms, p99 %.1f ms\n",
                static_cast<double>(postMs.size()) / postSeconds,
                Percentile(postMs, 50),
                Percentile(postMs, 99));
    std::printf("replayed (verdict written):   %.2f runs/s (%d accepted by the verifier)\n",
                static_cast<double>(runs.size()) / allSeconds,
                accepted);
    std::printf("table reads while replaying:  %zu, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                tableMs.size(),
                Percentile(tableMs, 50),
                Percentile(tableMs, 99),
                Percentile(tableMs, 100));
    std::printf("lost %d, replayed other than once %d, failed requests %d\n", lost, twice, failures);
    // A refused run fails the whole load too, since accepted must equal the number of runs. Exit
    // code 1 means a failed load, while Usage exits with 2.
    return lost == 0 && twice == 0 && failures == 0 && accepted == static_cast<int>(runs.size()) ? 0 : 1;
}
