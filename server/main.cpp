// talverines-server: a shared hall of fame where every entry has been replayed. Runs come in over
// HTTP, are kept at once, and enter the table only as the game's own verifier replays them.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "server/api.hpp"
#include "server/replay_check.hpp"
#include "server/replay_pool.hpp"
#include "server/store.hpp"

namespace {

constexpr const char* kUsage =
    "usage: talverines-server --data DIR [--port N] [--host ADDRESS] [--db postgresql://...]\n"
    "                         [--workers N] [--runs-per-minute N] [--replay-seconds N] [--site DIR]\n"
    "Keeps runs in DIR/talverines.sqlite, or in the PostgreSQL database --db names (shared by several\n"
    "servers); listens on ADDRESS (127.0.0.1) port N (8080; 0: any free one, said on the first line).\n"
    "--workers: replays at once, at most the cores (all of them); --runs-per-minute: runs taken from\n"
    "one address a minute (30); --replay-seconds: a replay's time before it is refused (300).\n"
    "--site: the page's files (the browser build's site folder), served from /.\n";

struct Options {
    std::filesystem::path Data;
    std::string Host = "127.0.0.1";
    int Port = 8080;
    std::string Db;
    int Workers = 0;
    int RunsPerMinute = 30;
    int ReplaySeconds = 300;
    std::filesystem::path Site;
};

struct UsageError {
    std::string What;
};

int Number(std::string_view option, std::string_view text, int least, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
        throw UsageError{std::string(option) + " takes a number from " + std::to_string(least) + " to " +
                         std::to_string(most) + ", not '" + std::string(text) + "'"};
    return value;
}

Options Parse(int argc, char** argv) {
    Options o;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    o.Workers = cores;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help") throw UsageError{};
        if (i + 1 >= argc) throw UsageError{std::string(option) + " needs a value, or is no option"};
        const std::string_view value = argv[++i];
        if (option == "--data")
            o.Data = std::string(value);
        else if (option == "--host")
            o.Host = std::string(value);
        else if (option == "--port")
            o.Port = Number(option, value, 0, 65535);
        else if (option == "--db")
            o.Db = std::string(value);
        else if (option == "--workers")
            o.Workers = Number(option, value, 1, cores);
        else if (option == "--runs-per-minute")
            o.RunsPerMinute = Number(option, value, 1, 1'000'000);
        else if (option == "--site")
            o.Site = std::string(value);
        else if (option == "--replay-seconds")
            o.ReplaySeconds = Number(option, value, 1, 86'400);
        else
            throw UsageError{"unknown option '" + std::string(option) + "'"};
    }
    if (o.Data.empty()) throw UsageError{"--data DIR is required"};
    if (!o.Db.empty() && !o.Db.starts_with("postgresql://") && !o.Db.starts_with("postgres://"))
        throw UsageError{"--db takes a postgresql:// URL"};
    return o;
}

std::string ThisProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && argv[1] == server::kCheckRunOption) return server::CheckRunCommand(argc, argv);
    Options options;
    try {
        options = Parse(argc, argv);
    } catch (const UsageError& e) {
        if (!e.What.empty()) std::cerr << "talverines-server: " << e.What << "\n";
        (e.What.empty() ? std::cout : std::cerr) << kUsage;
        return e.What.empty() ? 0 : 2;
    }
    // a client gone mid-answer, or a replay gone before reading its run, is no reason to stop
    ::signal(SIGPIPE, SIG_IGN);
    // SIGTERM and SIGINT are taken by one thread, so the others never run a handler
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::string program = ThisProgram();
    if (program.empty()) {
        std::cerr << "talverines-server: cannot find its own program to replay runs with\n";
        return 1;
    }
    std::unique_ptr<server::Store> store;
    try {
        std::error_code error;
        std::filesystem::create_directories(options.Data, error);
        if (error) throw server::StoreError(options.Data.string() + ": " + error.message());
        store = options.Db.empty() ? server::OpenSqliteStore(options.Data) : server::OpenPostgresStore(options.Db);
        store->RequeueAbandoned();
    } catch (const server::StoreError& e) {
        std::cerr << "talverines-server: " << e.what() << "\n";
        return 1;
    }

    httplib::Server http;
    // a body over this is refused from its Content-Length, before it is read
    http.set_payload_max_length(server::kMaxRunBytes + (64u << 10));
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    server::ReplayPool pool(*store, program, options.Workers, {120, options.ReplaySeconds}, std::cout);
    server::InstallApi(http, *store, {options.RunsPerMinute, 100}, [&pool] { pool.Wake(); });
    // the page's files under / (httplib looks for a file before the routes, so a file named as a
    // route would hide it: the site folder holds none; a path climbing out of it is refused)
    if (!options.Site.empty() && !http.set_mount_point("/", options.Site.string())) {
        std::cerr << "talverines-server: --site " << options.Site.string() << ": not a folder\n";
        return 2;
    }

    const int port = options.Port == 0 ? http.bind_to_any_port(options.Host) : options.Port;
    if (port < 0 || (options.Port != 0 && !http.bind_to_port(options.Host, options.Port))) {
        std::cerr << "talverines-server: cannot listen on " << options.Host << " port " << options.Port << "\n";
        return 1;
    }
    std::cout << "talverines-server: listening on http://" << options.Host << ":" << port << "/ with "
              << options.Workers << (options.Workers == 1 ? " replay" : " replays") << " at once, runs kept "
              << (options.Db.empty() ? "in " + (options.Data / "talverines.sqlite").string() : "in PostgreSQL")
              << std::endl;
    std::atomic<bool> listenEnded = false;
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // httplib's stop does nothing before listening has begun: a signal sent as soon as the
        // first line is read would be lost
        while (!http.is_running() && !listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        http.stop();
    });
    const bool listened = http.listen_after_bind();
    listenEnded = true;
    pool.Stop();
    if (listened) {
        stopper.join();
    } else {
        stopper.detach();
        std::cerr << "talverines-server: the server stopped listening\n";
        return 1;
    }
    return 0;
}
