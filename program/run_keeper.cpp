#include "program/run_keeper.hpp"

#include <algorithm>
#include <cstdio>

#include "program/kept_file.hpp"
#include "program/settings.hpp"
#include "session/version.hpp"

RunKeeper::RunKeeper(std::filesystem::path dataFolder, std::string playerName, std::string program, HallService* hall)
    : m_data(std::move(dataFolder)), m_name(std::move(playerName)), m_program(std::move(program)), m_hall(hall) {
    // a login name longer than a settings name would make the table unreadable
    if (m_name.size() > kMaxNameBytes) m_name.resize(kMaxNameBytes);
    if (!m_hall) {
        m_ownHall = std::make_unique<HallService>(m_data, HallService::ProcessChecker(m_data, m_program));
        m_hall = m_ownHall.get();
    }
    m_hall->Reload();
    UpdatePanel();
}

void RunKeeper::UpdatePanel() {
    m_hallChanges = m_hall->Changes();
    m_shown = m_hall->Places();
    if (m_notSaved) {  // shown, though the table could not take it
        m_shown.insert(std::upper_bound(m_shown.begin(), m_shown.end(), *m_notSaved, RanksAbove), *m_notSaved);
        if (m_shown.size() > kHallPlaces) m_shown.resize(kHallPlaces);
    }
    m_newPlace = -1;
    m_panel.Rows.clear();
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const HallEntry& e = m_shown[i];
        const bool isNew = m_new && e.RunFile == m_new->RunFile && e.EndTick == m_new->EndTick;
        if (isNew) m_newPlace = static_cast<int>(i);
        m_panel.Rows.push_back({e.Name, e.Frags, e.Ticks, isNew});
    }
    m_panel.Note = !m_saved ? kHallNotSaved : Checking() ? kHallChecking : "";
}

void RunKeeper::Say(const std::string& message) {
    m_saved = false;
    UpdatePanel();
    if (m_said) return;  // once: a player does not need the same fault every game
    m_said = true;
    std::fprintf(stderr, "talverines: %s\n", message.c_str());
}

std::unique_ptr<ReplayWriter> RunKeeper::OpenRun(std::uint32_t seed) {
    if (m_data.empty()) {
        Say("no home folder: runs and the hall of fame are not kept");
        return nullptr;
    }
    const std::filesystem::path runs = m_data / kRunsFolderName;
    try {
        MakeFolder(runs);
        m_runFile = NewRunFileName(runs);
        auto writer = std::make_unique<ReplayWriter>((runs / m_runFile).string(), seed);
        std::vector<std::string> messages;
        PruneRuns(m_data, {m_runFile}, messages);
        return writer;
    } catch (const std::exception& e) {
        m_runFile.clear();
        Say(std::string(e.what()) + "; this run is not kept");
        return nullptr;
    }
}

void RunKeeper::GameEnded(ReplayWriter& writer, std::int32_t frags, std::int64_t ticks, bool closed) {
    m_new.reset();
    UpdatePanel();
    if (m_runFile.empty() || !WorthEntering(frags, ticks)) return;
    HallEntry entry{m_name, frags, ticks, HallDateNow(), VersionNumber(), writer.Ticks(), m_runFile, 0, ""};
    std::uintmax_t bytes = 0;
    if (!closed) {
        try {
            bytes = writer.Checkpoint();
        } catch (const ReplayError& e) {
            Say(std::string(e.what()) + "; the game is not offered to the hall of fame");
            return;
        }
        if (bytes == 0) return;
    }
    // as other games (one still being checked from an earlier run, another window) may have left it
    m_hall->Reload();
    UpdatePanel();
    // a game that cannot rank is not checked at all; what has not been checked yet may not count
    if (!m_hall->Checking() && m_shown.size() >= kHallPlaces && !RanksAbove(entry, m_shown.back())) {
        UpdatePanel();
        return;
    }
    m_checks.emplace_back(m_data, bytes, entry, m_program);
    UpdatePanel();
}

void RunKeeper::RunNotKept(const std::string& why) {
    if (m_runFile.empty()) return;
    m_runFile.clear();
    Say(why + "; this run is not kept further");
}

void RunKeeper::Poll() {
    m_hall->Poll();
    bool changed = m_hall->Changes() != m_hallChanges;
    for (auto it = m_checks.begin(); it != m_checks.end();) {
        if (const std::optional<int> status = it->Check.Poll()) {
            const HallEntry entry = it->Entry;
            it = m_checks.erase(it);
            Checked(entry, *status);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) UpdatePanel();
}

void RunKeeper::Leave() {
    Poll();
    for (Pending& p : m_checks) p.Check.Detach();
    m_checks.clear();
    m_hall->Leave();
}

void RunKeeper::Checked(const HallEntry& entry, int status) {
    if (status == kNotKept) {
        Say("the run " + entry.RunFile + " verified, but the hall of fame cannot be written; it is not saved");
        m_notSaved = entry;  // the table shown still has the game, marked as not saved
        m_new = entry;
        return;
    }
    if (status != kVerified) {
        Say("the run " + entry.RunFile + " did not re-verify (status " + std::to_string(status) +
            "); its game is not admitted to the hall of fame");
        return;
    }
    // the check has admitted it, unless better games took all ten places meanwhile; its line, with
    // the seal the check made, takes its place once the hall has checked it
    m_new = entry;
    m_hall->Reload();
}
