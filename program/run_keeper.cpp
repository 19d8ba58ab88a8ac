#include "program/run_keeper.hpp"

#include <algorithm>
#include <cstdio>

#include "program/kept_file.hpp"
#include "program/settings.hpp"
#include "session/version.hpp"

RunKeeper::RunKeeper(std::filesystem::path dataFolder, std::string playerName, std::string program)
    : m_data(std::move(dataFolder)), m_name(std::move(playerName)), m_program(std::move(program)) {
    // a login name longer than a settings name would make the table unreadable
    if (m_name.size() > kMaxNameBytes) m_name.resize(kMaxNameBytes);
    if (m_data.empty()) return;
    ReloadTable();
    UpdatePanel();
}

void RunKeeper::ReloadTable() {
    std::vector<std::string> messages;
    m_table = ReadHall(m_data, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
}

void RunKeeper::UpdatePanel() {
    m_panel.Rows.clear();
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        const HallEntry& e = m_table[i];
        m_panel.Rows.push_back({e.Name, e.Frags, e.Ticks, static_cast<int>(i) == m_newPlace});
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
    m_newPlace = -1;
    if (m_runFile.empty()) return;
    HallEntry entry{m_name, frags, ticks, HallDateNow(), VersionNumber(), writer.Ticks(), m_runFile};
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
    ReloadTable();
    // a game that cannot rank is not checked at all
    if (m_table.size() >= kHallPlaces && !RanksAbove(entry, m_table.back())) {
        UpdatePanel();
        return;
    }
    m_checks.emplace_back(m_data, bytes, entry, m_program);
    UpdatePanel();
}

void RunKeeper::Poll() {
    for (auto it = m_checks.begin(); it != m_checks.end();) {
        if (const std::optional<int> status = it->Check.Poll()) {
            const HallEntry entry = it->Entry;
            it = m_checks.erase(it);
            Checked(entry, *status);
            UpdatePanel();
        } else {
            ++it;
        }
    }
}

void RunKeeper::Leave() {
    Poll();
    for (Pending& p : m_checks) p.Check.Detach();
    m_checks.clear();
}

void RunKeeper::Checked(const HallEntry& entry, int status) {
    if (status == kNotKept) {
        Say("the run " + entry.RunFile + " verified, but the hall of fame cannot be written; it is not saved");
        // the table shown still has the game, marked as not saved
        m_table.push_back(entry);
        std::stable_sort(m_table.begin(), m_table.end(), RanksAbove);
        if (m_table.size() > kHallPlaces) m_table.resize(kHallPlaces);
        const auto at = std::find(m_table.begin(), m_table.end(), entry);
        m_newPlace = at == m_table.end() ? -1 : static_cast<int>(at - m_table.begin());
        return;
    }
    if (status != kVerified) {
        Say("the run " + entry.RunFile + " did not re-verify (status " + std::to_string(status) +
            "); its game is not admitted to the hall of fame");
        return;
    }
    ReloadTable();
    // the check has admitted it, unless better games took all ten places meanwhile
    const auto at = std::find(m_table.begin(), m_table.end(), entry);
    m_newPlace = at == m_table.end() ? -1 : static_cast<int>(at - m_table.begin());
}
