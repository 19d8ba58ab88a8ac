/*
 * Puts the run store behind HTTP: players send recordings, then ask for a run's state, its file,
 * the table or the day's seed. Each handler checks its request step by step and leaves at the
 * first refusal, with the reason as JSON. Nothing is replayed here: a new run is stored as queued,
 * and the queued callback then tells whoever installed the API. The handlers hold the store by
 * reference, so it must outlive the server's use of them. What a handler throws and does not catch
 * becomes a 500 in the exception handler.
 */
#include "server/api.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>

#include "program/hall_of_fame.hpp"
#include "rules/daily_seed.hpp"
#include "server/player_key.hpp"
#include "session/printable.hpp"

namespace server {
namespace {

using nlohmann::json;

// Bytes, not letters: a Cyrillic name, at two bytes a letter, has room for 16.
constexpr std::size_t kMaxNameBytes = 32;
constexpr std::size_t kMaxKeyBytes = 128;

// dump throws on a string that is not valid UTF-8, so request text is checked or passed through
// Printable on its way here.
void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void Refuse(httplib::Response& res, int status, const std::string& why) { Answer(res, status, {{"error", why}}); }

// What is wrong with a player's name, or nothing: shown in tables, so printable UTF-8, short,
// and without spaces at its ends that would make two names look alike.
std::string NameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxNameBytes) return "the name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    // A name can be shown if Printable hands it back unchanged; a backslash is refused whatever
    // Printable makes of it.
    if (Printable(name, kMaxNameBytes) != name || name.find('\\') != std::string::npos)
        return "the name '" + Printable(name) + "' holds characters that cannot be shown";
    if (name.front() == ' ' || name.back() == ' ') return "the name begins or ends with a space";
    return {};
}

// Runs sent from one address in the current minute.
class RateLimit {
public:
    explicit RateLimit(int perMinute) : m_perMinute(perMinute) {}
    // Counts in fixed minutes of the steady clock, so setting the system's clock does not disturb
    // it. httplib runs handlers on several threads, so the minute and the counts change under one
    // lock.
    bool Allow(const std::string& address) {
        const auto minute =
            std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::lock_guard lock(m_mutex);
        if (minute != m_minute) {
            m_minute = minute;
            // Dropping every count at once also keeps the map to the addresses seen in a single
            // minute.
            m_sent.clear();
        }
        // A new address starts from 0, so with a limit of 2 its third call in a minute is refused.
        // Refused calls are counted as well.
        return ++m_sent[address] <= m_perMinute;
    }

private:
    int m_perMinute;
    std::mutex m_mutex;
    long long m_minute = -1;
    std::map<std::string, int> m_sent;
};

// At most 18 digits: the largest such number, 10^18 - 1, fits in 64 signed bits, so the sum below
// needs no overflow check. Leading zeros are accepted: "007" is run 7.
std::optional<std::int64_t> RunId(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

// Padded with zeros to the form ParseDay reads, so the day that /day gives can be sent back to
// /table as it stands.
std::string DayText(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text,
                  sizeof text,
                  "%04d-%02u-%02u",
                  static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

json GameJson(const RankedGame& g) {
    return {{"game", g.Number}, {"frags", g.Frags}, {"ticks", g.Ticks}, {"end_tick", g.EndTick}, {"key", g.Key}};
}

}  // namespace

void InstallApi(httplib::Server& http, Store& store, const ApiLimits& limits, std::function<void()> queued) {
    // httplib keeps a handler as a std::function, which must be copyable. RateLimit holds a mutex
    // and is not, so the handler carries a shared pointer, which also keeps the counts alive after
    // this function returns.
    auto rate = std::make_shared<RateLimit>(limits.RunsPerMinute);

    http.Post("/runs", [&store, rate, queued](const httplib::Request& req, httplib::Response& res) {
        // Comes before any look at the form, so a malformed request uses up the address's
        // allowance too.
        if (!rate->Allow(req.remote_addr))
            return Refuse(res, 429, "too many runs from " + req.remote_addr + " this minute: wait a little");
        if (!req.is_multipart_form_data())
            return Refuse(res,
                          400,
                          "a run is sent as multipart/form-data with the fields run (the recording), name and, "
                          "for a name already taken, key");
        if (!req.has_file("run")) return Refuse(res, 400, "the field 'run' (the recording) is missing");
        if (!req.has_file("name")) return Refuse(res, 400, "the field 'name' (the player's name) is missing");
        const std::string name = req.get_file_value("name").content;
        if (const std::string problem = NameProblem(name); !problem.empty()) return Refuse(res, 400, problem);
        const std::string key = req.has_file("key") ? req.get_file_value("key").content : "";
        if (key.size() > kMaxKeyBytes) return Refuse(res, 400, "the key is longer than a player key can be");
        const std::string& recording = req.get_file_value("run").content;
        if (recording.empty()) return Refuse(res, 400, "the run is empty");
        if (recording.size() > kMaxRunBytes)
            return Refuse(res, 413, "the run is longer than " + std::to_string(kMaxRunBytes) + " bytes");
        NewRun run;
        run.Player = name;
        // A missing key field and an empty one count alike: both leave the hash empty, instead of
        // the digest of an empty string.
        run.KeyHash = key.empty() ? "" : Sha256Hex(key);
        // Made for every run, before it is known whether the name is new. The store gets only the
        // hash; the key itself is dropped unless AddRun reports a new player.
        const std::string newKey = NewPlayerKey();
        run.NewKeyHash = Sha256Hex(newKey);
        run.RunHash = Sha256Hex(recording);
        run.Received = HallDateNow();
        run.Recording = recording;
        AddedRun added;
        try {
            added = store.AddRun(run);
        } catch (const StoreError& e) {
            return Refuse(res, 503, std::string("the run could not be kept: ") + e.what());
        }
        // Every outcome but Queued answers and returns inside the switch, so the callback below it
        // runs only for a run newly added.
        switch (added.Outcome) {
            case AddedRun::What::NameTaken:
                return Refuse(res,
                              403,
                              key.empty() ? "the name '" + name + "' is taken: send its player key with the run"
                                          : "the key is not the player key of '" + name + "'");
            case AddedRun::What::SentByAnother:
                return Refuse(
                    res,
                    409,
                    "this run was sent already, by '" + added.Player + "' (run " + std::to_string(added.Id) + ")");
            // Sending the same run again is no error: the answer is 200 with the run's present
            // state, not 201, so a client that lost the first answer can simply repeat the
            // request.
            case AddedRun::What::SentBefore: {
                const std::optional<RunInfo> info = store.Run(added.Id);
                return Answer(res,
                              200,
                              {{"id", added.Id},
                               {"state", info ? info->State : "queued"},
                               {"player", name},
                               {"sent_before", true}});
            }
            case AddedRun::What::Queued: break;
        }
        // Called after AddRun has returned and on the request's own thread, so a slow callback
        // delays the answer.
        queued();
        json body = {{"id", added.Id}, {"state", "queued"}, {"player", name}};
        // The one time the player sees this key: only its hash was stored, so it cannot be given
        // out later.
        if (added.NewPlayer) body["key"] = newKey;
        res.set_header("Location", "/runs/" + std::to_string(added.Id));
        Answer(res, 201, body);
    });

    http.Get(R"(/runs/([^/]+))", [&store](const httplib::Request& req, httplib::Response& res) {
        // The route takes any text without a slash, so that a wrong name gets a 400 with words
        // instead of a plain 404.
        const std::optional<std::int64_t> id = RunId(req.matches[1]);
        if (!id) return Refuse(res, 400, "a run is named by its number, not '" + Printable(req.matches[1].str()) + "'");
        const std::optional<RunInfo> run = store.Run(*id);
        if (!run) return Refuse(res, 404, "there is no run " + std::to_string(*id));
        json games = json::array();
        for (const RankedGame& g : run->Games) games.push_back(GameJson(g));
        json body = {{"id", run->Id},
                     {"player", run->Player},
                     {"received", run->Received},
                     {"state", run->State},
                     {"verdict", run->Verdict},
                     {"bytes", run->Bytes},
                     {"replays", run->Replays},
                     {"games", games}};
        // The comma puts both fields under the if: a run in any other state is answered without
        // seed or ticks.
        if (run->State == "accepted") body["seed"] = run->Seed, body["ticks"] = run->Ticks;
        Answer(res, 200, body);
    });

    http.Get(R"(/runs/([^/]+)/file)", [&store](const httplib::Request& req, httplib::Response& res) {
        const std::optional<std::int64_t> id = RunId(req.matches[1]);
        if (!id) return Refuse(res, 400, "a run is named by its number, not '" + Printable(req.matches[1].str()) + "'");
        const std::optional<std::string> file = store.RunFile(*id);
        if (!file) return Refuse(res, 404, "there is no run " + std::to_string(*id));
        // Written from the parsed number and not from the request's text, so only digits can enter
        // the quoted file name.
        res.set_header("Content-Disposition", "attachment; filename=\"run-" + std::to_string(*id) + ".rec\"");
        res.set_content(*file, "text/plain; charset=utf-8");
    });

    http.Get("/table", [&store, limits](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::uint32_t> seed;
        json body = json::object();
        if (req.has_param("day")) {
            const std::string day = req.get_param_value("day");
            const auto date = ParseDay(day);
            if (!date) return Refuse(res, 400, "day is a date as YYYY-MM-DD, not '" + Printable(day) + "'");
            seed = DailySeed(*date);
            // Can be echoed as sent: ParseDay has let through nothing but digits and dashes.
            body["day"] = day;
            body["seed"] = *seed;
        }
        json rows = json::array();
        // Places follow the order of the store's rows, from 1; rows with equal figures still get
        // different places.
        int place = 0;
        for (const TableRow& row : store.Table(seed, limits.TableRows))
            rows.push_back({{"place", ++place},
                            {"player", row.Player},
                            {"frags", row.Frags},
                            {"ticks", row.Ticks},
                            {"run", row.Run},
                            {"game", row.Game},
                            {"seed", row.Seed},
                            {"received", row.Received}});
        body["entries"] = rows;
        Answer(res, 200, body);
    });

    http.Get("/day", [](const httplib::Request&, httplib::Response& res) {
        // Read once, so that day and seed belong together even if midnight passes while the answer
        // is made.
        const auto today = UtcToday();
        Answer(res, 200, {{"day", DayText(today)}, {"seed", DailySeed(today)}});
    });

    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string what = "the server failed";
        try {
            // An exception_ptr can only be looked into by throwing it again. What is not a
            // std::exception keeps the bare sentence.
            std::rethrow_exception(e);
        } catch (const std::exception& failure) {
            what += std::string(": ") + failure.what();
        } catch (...) {}
        Refuse(res, 500, what);
    });
    // httplib's own refusals (a body over the limit before it is read, no such route) get words too
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // httplib calls this for the handlers' own refusals too; a body already there holds their
        // reason and must not be replaced.
        if (!res.body.empty()) return;
        if (res.status == 413)
            Refuse(res,
                   413,
                   "the request is longer than the server takes (" + std::to_string(kMaxRunBytes) +
                       " bytes of run and its fields)");
        else if (res.status == 404)
            Refuse(res, 404, "there is nothing at " + Printable(req.path));
        else
            Refuse(res, res.status, "the request was refused (HTTP " + std::to_string(res.status) + ")");
    });
}

}  // namespace server
