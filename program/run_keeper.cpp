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
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        const HallEntry& e = m_table[i];
        const std::string line = HallLine(e);
        if (m_counts.contains(line)) continue;
        const auto queued = [&](const HallEntry& q) { return q == e; };
        if (std::any_of(m_toCheck.begin(), m_toCheck.end(), queued) ||
            std::any_of(m_entryChecks.begin(), m_entryChecks.end(), [&](const EntryCheck& c) { return c.Line == line; }))
            continue;
        if (e.Seal.empty())
            m_counts[line] = false;  // a line from before the seals: nothing binds it to a game
        else
            m_toCheck.push_back(e);  // best first, as the table is ordered
    }
    StartEntryChecks();
}

void RunKeeper::StartEntryChecks() {
    while (m_entryChecks.size() < kEntryChecksAtOnce && !m_toCheck.empty()) {
        const HallEntry entry = m_toCheck.front();
        m_toCheck.pop_front();
        m_entryChecks.push_back({HallLine(entry), RunCheck(RunCheck::ExistingEntry{}, m_data, entry, m_program)});
    }
}

void RunKeeper::Counts(const HallEntry& entry, bool counts) { m_counts[HallLine(entry)] = counts; }

void RunKeeper::UpdatePanel() {
    m_shown.clear();
    for (std::size_t i = 0; i < m_table.size() && m_shown.size() < kHallPlaces; ++i) {
        const auto verdict = m_counts.find(HallLine(m_table[i]));
        // a copy of a game shown already never shows, though its line may be that one's
        const bool copy = std::any_of(
            m_shown.begin(), m_shown.end(), [&](const HallEntry& shown) { return SameGame(shown, m_table[i]); });
        if (verdict != m_counts.end() && verdict->second && !copy) m_shown.push_back(m_table[i]);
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
    ReloadTable();
    // a game that cannot rank is not checked at all; what has not been checked yet may not count
    const bool allChecked = m_toCheck.empty() && m_entryChecks.empty();
    if (allChecked && m_shown.size() >= kHallPlaces && !RanksAbove(entry, m_shown.back())) {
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
    bool changed = false;
    for (auto it = m_entryChecks.begin(); it != m_entryChecks.end();) {
        if (const std::optional<int> status = it->Check.Poll()) {
            m_counts[it->Line] = *status == kVerified;
            it = m_entryChecks.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) {
        StartEntryChecks();
        UpdatePanel();
    }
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
    for (EntryCheck& c : m_entryChecks) c.Check.Stop();
    m_entryChecks.clear();
    m_toCheck.clear();
}

void RunKeeper::Checked(const HallEntry& entry, int status) {
    if (status == kNotKept) {
        Say("the run " + entry.RunFile + " verified, but the hall of fame cannot be written; it is not saved");
        // the table shown still has the game, marked as not saved
        m_table.push_back(entry);
        std::stable_sort(m_table.begin(), m_table.end(), RanksAbove);
        Counts(entry, true);
        m_new = entry;
        return;
    }
    if (status != kVerified) {
        Say("the run " + entry.RunFile + " did not re-verify (status " + std::to_string(status) +
            "); its game is not admitted to the hall of fame");
        return;
    }
    // the check has admitted it, unless better games took all ten places meanwhile; its line now
    // carries the seal the check made, and counts without another check
    std::vector<std::string> messages;
    for (const HallEntry& e : ReadHall(m_data, messages))
        if (e.RunFile == entry.RunFile && e.EndTick == entry.EndTick && e.Frags == entry.Frags && e.Ticks == entry.Ticks &&
            e.Name == entry.Name && e.Date == entry.Date)
            Counts(e, true);
    m_new = entry;
    ReloadTable();
}
