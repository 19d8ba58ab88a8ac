// The one hall of fame of a running program: the table as read, one queue of checks of its lines
// (at most kChecksAtOnce processes, none while no screen shows the table, no line checked twice),
// one verdict a line, and the places by CountPlaces. The ship-gone panel, the menu's hall and
// --scores all read it. Lines written before entries were sealed are sealed once, in the
// background, when their runs are kept and replay to their figures; the player is told once.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "program/hall_of_fame.hpp"

class HallService {
public:
    // A check under way: an existing line's (its seal and its run), or an unsealed line's sealing.
    class Check {
    public:
        virtual ~Check() = default;
        virtual std::optional<int> Poll() = 0;  // its ExitStatus once it has ended; never blocks
        virtual std::string Game() const = 0;   // the verified game's key (GameKey)
        virtual void Stop() = 0;                // ends a check no one needs any more
        virtual void Detach() = 0;              // left to finish alone (a sealing, at exit)
    };
    // What starts checks; a start that fails gives null. The program's own starts this program
    // again (RunCheck); tests give fakes.
    struct Checker {
        std::function<std::unique_ptr<Check>(const HallEntry&)> CheckEntry;  // --verify-entry
        std::function<std::unique_ptr<Check>(const HallEntry&)> SealEntry;   // --verify-run, admitting it sealed
        std::function<bool(const HallEntry&)> RunKept;                       // its run file is there
    };
    static Checker ProcessChecker(const std::filesystem::path& dataFolder, const std::string& program);

    // The screens that may show the table; with none showing it, no line is checked.
    enum Viewer : unsigned { kPanel = 1, kMenu = 2, kList = 4 };

    struct Row {
        HallEntry Entry;
        HallVerdict Verdict = HallVerdict::Checking;
        bool RunKept = false;
    };

    static constexpr std::size_t kChecksAtOnce = 2;  // the game runs on the same two cores

    // dataFolder empty: no table at all.
    HallService(std::filesystem::path dataFolder, Checker checker);
    ~HallService();  // stops the checks of lines; a sealing goes on alone
    HallService(const HallService&) = delete;
    HallService& operator=(const HallService&) = delete;

    void Show(Viewer viewer, bool shown);
    // The table as on disk now (a game's check may have admitted one meanwhile); lines not yet
    // checked are queued. What cannot be read is said on standard error.
    void Reload();
    // From the frame loop: collects the checks that ended and starts the next ones; never blocks.
    void Poll();
    // At exit: the checks of lines are stopped, sealings go on without the program.
    void Leave();

    // Every line as written (the places first, the others below), each with its verdict.
    const std::vector<Row>& Rows() const { return m_rows; }
    // The lines that count, best first, at most kHallPlaces.
    std::vector<HallEntry> Places() const;
    bool Checking() const;  // a verdict is still to come
    std::size_t RunningChecks() const { return m_running.size(); }
    unsigned Changes() const { return m_changes; }  // grows with every change of a verdict or line

private:
    struct Started {
        std::string Line;
        HallEntry Entry;
        bool Sealing = false;
        std::unique_ptr<Check> Process;
    };
    void Recount();
    void StartChecks();
    void StopChecks();  // of lines, back to the front of the queue: no screen shows them
    HallVerdict VerdictOf(const HallEntry& entry, bool runKept) const;

    std::filesystem::path m_data;
    Checker m_checker;
    unsigned m_viewers = 0;
    std::vector<Row> m_rows;
    std::vector<std::size_t> m_places;  // in m_rows
    std::deque<HallEntry> m_queue;      // lines to check or to seal, in the table's order
    std::list<Started> m_running;
    struct Found {
        HallVerdict Verdict;
        std::string Game;
    };
    std::map<std::string, Found> m_found;  // by the line as written: what its check found
    std::set<std::string> m_sealTried;     // unsealed lines sealed or tried once in this run
    bool m_toldOfUnsealed = false;
    unsigned m_changes = 0;
};
