// Every game kept: the program's run is recorded to $XDG_DATA_HOME/talverines/runs/ as it is
// played, and each game that ends (the ship gone, or the program closed while playing) is
// offered to the hall of fame by a process of its own, which re-verifies the recording and then
// admits the game itself: the program may end meanwhile, and the check finishes without it.
// The entries already in the table are the hall of fame's (HallService): the table on screen shows
// only the places, those whose seal holds and whose run replays to their figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/hall_panel.hpp"
#include "program/hall_of_fame.hpp"
#include "program/hall_service.hpp"
#include "program/run_check.hpp"
#include "session/replay_file.hpp"

class RunKeeper {
public:
    // dataFolder empty: there is nowhere to keep anything (said once when a game is offered).
    // program: what runs the checks (this program, but for tests). hall: the program's hall of
    // fame, which outlives a run; null: one of its own.
    RunKeeper(std::filesystem::path dataFolder, std::string playerName, std::string program = kThisProgram,
              HallService* hall = nullptr);

    // The recording of this run in runs/, or null (with one line on standard error) when it
    // cannot be made; the game plays on either way.
    std::unique_ptr<ReplayWriter> OpenRun(std::uint32_t seed);

    // A game ended with the recording at writer's last tick; closed: the file is complete.
    // Starts its check and returns at once; a game not worth entering (WorthEntering) is not offered.
    void GameEnded(ReplayWriter& writer, std::int32_t frags, std::int64_t ticks, bool closed);
    // The run's recording could not be written on (the disk full): said once, with the mark on the
    // table; the game going on is not offered, nor any later one of this run.
    void RunNotKept(const std::string& why);
    void Poll();  // from the frame loop: shows what the checks admitted, never blocks
    // At exit: the checks still running are left to finish and admit on their own; the checks of
    // entries already in the table only informed the screen, and are stopped.
    void Leave();

    // The entries that count, as far as they have been checked: best first, at most ten.
    const std::vector<HallEntry>& Table() const { return m_shown; }
    int NewPlace() const { return m_newPlace; }  // of the last game admitted in Table(), -1 for none
    bool Saved() const { return m_saved; }       // false once anything could not be kept
    bool Checking() const { return !m_checks.empty() || m_hall->Checking(); }
    HallService& Hall() { return *m_hall; }
    const HallPanel& Panel() const { return m_panel; }  // the table as the screen shows it

private:
    struct Pending {
        Pending(const std::filesystem::path& data, std::uintmax_t bytes, const HallEntry& entry,
                const std::string& program)
            : Entry(entry), Check(data, bytes, entry, program) {}
        HallEntry Entry;
        RunCheck Check;
    };
    void Checked(const HallEntry& entry, int status);
    void Say(const std::string& message);
    void UpdatePanel();

    std::filesystem::path m_data;
    std::string m_name;
    std::string m_program;
    std::string m_runFile;        // this run's name in runs/, empty when it is not kept
    std::list<Pending> m_checks;  // a check is a running process: never moved
    std::unique_ptr<HallService> m_ownHall;
    HallService* m_hall;
    std::vector<HallEntry> m_shown;       // those that count
    std::optional<HallEntry> m_notSaved;  // a game verified that the table could not take
    unsigned m_hallChanges = 0;
    std::optional<HallEntry> m_new;  // the last game admitted
    int m_newPlace = -1;
    bool m_saved = true;
    bool m_said = false;
    HallPanel m_panel;
};
