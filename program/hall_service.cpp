/*
 * Finds out in the background which lines of the hall's table count, and keeps the result for the
 * screens. Reload turns the table into rows and queues what needs work, StartChecks moves queued
 * lines into running checks, Poll collects those that ended, and Recount derives verdicts and
 * places from the findings. Findings are keyed by the text of the line, so they outlive a Reload
 * while an edited line counts as a new one. An ended check is noticed only in Poll, which
 * therefore has to be called again and again.
 */
#include "program/hall_service.hpp"

#include <algorithm>
#include <cstdio>

#include "program/run_check.hpp"
#include "session/verify.hpp"

namespace {

class ProcessCheck final : public HallService::Check {
public:
    explicit ProcessCheck(RunCheck check) : m_check(std::move(check)) {}
    std::optional<int> Poll() override { return m_check.Poll(); }
    std::string Game() const override { return m_check.Game(); }
    void Stop() override { m_check.Stop(); }
    void Detach() override { m_check.Detach(); }

private:
    RunCheck m_check;
};

}  // namespace

HallService::Checker HallService::ProcessChecker(const std::filesystem::path& dataFolder, const std::string& program) {
    Checker checker;
    // Folder and program are captured by value, since the service keeps these functions after the
    // references passed in may be gone.
    checker.CheckEntry = [dataFolder, program](const HallEntry& entry) -> std::unique_ptr<Check> {
        return std::make_unique<ProcessCheck>(RunCheck(RunCheck::ExistingEntry{}, dataFolder, entry, program));
    };
    checker.SealEntry = [dataFolder, program](const HallEntry& entry) -> std::unique_ptr<Check> {
        // the game's own admitting check, as a game just played gets: it seals the line it admits,
        // and the unsealed line of the same game gives way to it
        return std::make_unique<ProcessCheck>(RunCheck(dataFolder, 0, entry, program));
    };
    checker.RunKept = [dataFolder](const HallEntry& entry) {
        // With an error code passed, a folder that cannot be read gives false instead of an
        // exception.
        std::error_code error;
        return std::filesystem::is_regular_file(dataFolder / kRunsFolderName / entry.RunFile, error);
    };
    return checker;
}

HallService::HallService(std::filesystem::path dataFolder, Checker checker)
    : m_data(std::move(dataFolder)), m_checker(std::move(checker)) {}

HallService::~HallService() { Leave(); }

void HallService::Show(Viewer viewer, bool shown) {
    const unsigned before = m_viewers;
    // Each screen owns one bit: with panel and menu shown the mask is 3, hiding the panel leaves 2
    // and the checks go on, hiding the menu too leaves 0 and stops them.
    m_viewers = shown ? m_viewers | viewer : m_viewers & ~static_cast<unsigned>(viewer);
    if (before != 0 && m_viewers == 0) StopChecks();
    if (m_viewers != 0) StartChecks();
}

void HallService::Reload() {
    m_rows.clear();
    if (m_data.empty()) return;
    std::vector<std::string> messages;
    // The written order matters, as CountPlaces lets the first line of a game keep it; ranked
    // lines could make another one the Copy.
    const std::vector<HallEntry> lines = ReadHall(m_data, messages, HallOrder::AsWritten);
    for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
    std::set<std::string> written;
    std::size_t unsealed = 0;
    for (const HallEntry& e : lines) {
        const std::string line = HallLine(e);
        written.insert(line);
        const bool kept = m_checker.RunKept(e);
        if (Unsealed(e)) ++unsealed;
        const bool waiting =
            std::any_of(m_queue.begin(), m_queue.end(), [&](const HallEntry& q) { return HallLine(q) == line; }) ||
            std::any_of(m_running.begin(), m_running.end(), [&](const Started& r) { return r.Line == line; });
        // A repeated line is queued once and its rows share the finding. An unsealed line already
        // tried stays out: Poll reloads after each sealing, so a failed one would otherwise be
        // started again without end.
        if (kept && !waiting && !m_found.contains(line) && !(Unsealed(e) && m_sealTried.contains(line)))
            m_queue.push_back(e);
        m_rows.push_back({e, HallVerdict::Checking, kept});
    }
    // a line gone from the table (another game's admission moved it out) is checked no more
    std::erase_if(m_queue, [&](const HallEntry& q) { return !written.contains(HallLine(q)); });
    if (unsealed > 0 && !m_toldOfUnsealed) {
        m_toldOfUnsealed = true;
        std::fprintf(stderr,
                     "talverines: the hall of fame holds lines written before entries were sealed (%zu): each "
                     "whose run is kept and replays to its figures is sealed now and counts again; the others stay "
                     "in %s, marked, and do not count\n",
                     unsealed,
                     (m_data / kHallFileName).string().c_str());
    }
    Recount();
    StartChecks();
}

HallVerdict HallService::VerdictOf(const HallEntry& entry, bool runKept) const {
    const std::string line = HallLine(entry);
    // A finding comes before the test for the run file, so a line checked earlier keeps its
    // verdict even if its run has since been pruned.
    if (const auto found = m_found.find(line); found != m_found.end()) return found->second.Verdict;
    if (!runKept) return HallVerdict::RunMissing;
    // An unsealed line still in the table after its sealing ended was not admitted; while the
    // sealing runs, it shows as Checking.
    if (Unsealed(entry) && m_sealTried.contains(line) &&
        std::none_of(m_running.begin(), m_running.end(), [&](const Started& r) { return r.Line == line; }))
        return HallVerdict::NotSealed;
    return HallVerdict::Checking;
}

void HallService::Recount() {
    std::vector<HallEntry> lines;
    std::vector<CheckedLine> checked;
    for (const Row& row : m_rows) {
        lines.push_back(row.Entry);
        const std::string line = HallLine(row.Entry);
        const auto found = m_found.find(line);
        // a key never said cannot match another's: the line stands for itself
        std::string game = found != m_found.end() && !found->second.Game.empty() ? found->second.Game : "line " + line;
        checked.push_back({VerdictOf(row.Entry, row.RunKept), std::move(game)});
    }
    m_places = CountPlaces(lines, checked);
    // Only the rows receive a Copy verdict. m_found keeps what the check itself found, so a copy
    // can take the place once the earlier line leaves the table.
    for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i].Verdict = checked[i].Verdict;
    ++m_changes;
}

std::vector<HallEntry> HallService::Places() const {
    std::vector<HallEntry> places;
    for (const std::size_t i : m_places) places.push_back(m_rows[i].Entry);
    return places;
}

bool HallService::Checking() const {
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.Verdict == HallVerdict::Checking; });
}

void HallService::StartChecks() {
    bool changed = false;
    for (auto it = m_queue.begin(); it != m_queue.end() && m_running.size() < kChecksAtOnce;) {
        const bool sealing = Unsealed(*it);
        // a line's check is for a screen; a sealing is once, for the table itself
        if (!sealing && m_viewers == 0) {
            // Passed over but left in the queue, so an unsealed line further back can still start
            // and this one waits for a screen.
            ++it;
            continue;
        }
        const HallEntry entry = *it;
        it = m_queue.erase(it);
        const std::string line = HallLine(entry);
        // Marked before the start, so a sealing that cannot even start is not queued again by the
        // next Reload.
        if (sealing) m_sealTried.insert(line);
        std::unique_ptr<Check> process = sealing ? m_checker.SealEntry(entry) : m_checker.CheckEntry(entry);
        if (!process) {
            m_found[line] = {sealing ? HallVerdict::NotSealed : HallVerdict::DoesNotReplay, ""};
            changed = true;
            continue;
        }
        m_running.push_back({line, entry, sealing, std::move(process)});
    }
    if (changed) Recount();
}

void HallService::StopChecks() {
    // Walking backwards while pushing to the front keeps the order: with A and B running and C
    // queued, B goes in first, then A, giving A, B, C.
    for (auto it = m_running.rbegin(); it != m_running.rend(); ++it)
        if (!it->Sealing) {
            it->Process->Stop();
            m_queue.push_front(it->Entry);  // checked when a screen shows the table again
        }
    m_running.remove_if([](const Started& r) { return !r.Sealing; });
}

void HallService::Poll() {
    bool changed = false, sealed = false;
    for (auto it = m_running.begin(); it != m_running.end();) {
        const std::optional<int> status = it->Process->Poll();
        if (!status) {
            ++it;
            continue;
        }
        if (it->Sealing) {
            sealed = true;  // the table has the line sealed now, or keeps it as it was
        } else {
            // Only a broken seal gets a verdict of its own; an ending other than kVerified or
            // kBroken counts as not replaying.
            const HallVerdict verdict = *status == kVerified ? HallVerdict::Verified
                                        : *status == kBroken ? HallVerdict::NotSealed
                                                             : HallVerdict::DoesNotReplay;
            m_found[it->Line] = {verdict, it->Process->Game()};
        }
        it = m_running.erase(it);
        changed = true;
    }
    if (sealed) {
        // The sealing may have changed the file, so it is read again. A line that now bears a seal
        // has a new text and is queued for a check like any other. Reload also recounts and starts
        // checks, which covers the findings collected in this pass.
        Reload();
    } else if (changed) {
        Recount();
        StartChecks();
    }
}

void HallService::Leave() {
    // StopChecks leaves only sealings running, which are then detached, and puts the stopped lines
    // back in the queue, so the queue is cleared last. A second call, from the destructor after an
    // explicit Leave, finds both lists empty.
    StopChecks();
    for (Started& r : m_running) r.Process->Detach();
    m_running.clear();
    m_queue.clear();
}
