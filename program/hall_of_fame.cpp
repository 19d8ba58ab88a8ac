#include "program/hall_of_fame.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include <ctime>
#include <fstream>
#include <sstream>
#include <tuple>

#include "program/kept_file.hpp"
#include "session/whole_number.hpp"

namespace {

constexpr std::string_view kMagic = "talverines-scores 1";
constexpr std::uintmax_t kMaxHallBytes = 64u << 10;

template <typename T>
bool Number(std::string_view text, T& out) {
    return ParseWhole(text, out) && out >= 0;
}

// A date as the game writes it: "YYYY-MM-DDTHH:MM:SS".
bool IsDate(std::string_view text) {
    if (text.size() != 19) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
        if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected) return false;
    }
    return true;
}

// A run file's name as the game makes it: no folder, no spaces, ending in .rec.
bool IsRunFileName(std::string_view text) {
    return text.size() > 4 && text.ends_with(".rec") && text.find('/') == std::string_view::npos && text[0] != '.';
}

std::string ReadFile(const std::filesystem::path& path, bool& present) {
    std::error_code error;
    present = std::filesystem::exists(path, error);
    if (!present) return {};
    if (std::filesystem::file_size(path, error) > kMaxHallBytes)
        throw KeepError(path.string() + ": larger than a table can be");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw KeepError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An advisory lock on scores.lock for as long as it lives; other games wait for it.
class HallLock {
public:
    explicit HallLock(const std::filesystem::path& dataFolder) {
        const std::filesystem::path path = dataFolder / "scores.lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) throw KeepError(path.string() + ": cannot be created");
        ::flock(m_fd, LOCK_EX);
    }
    ~HallLock() { ::close(m_fd); }  // closing lets the lock go
    HallLock(const HallLock&) = delete;
    HallLock& operator=(const HallLock&) = delete;

private:
    int m_fd = -1;
};

// A temporary table ("scores.txt.Ab12Cd", as WriteFileAtomically names it) left by a writer killed
// before its rename. Called under the lock, when no writer is midway: any still there is litter.
void RemoveLeftTables(const std::filesystem::path& dataFolder) {
    const std::string prefix = std::string(kHallFileName) + ".";
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(dataFolder, error)) {
        const std::string name = item.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            }))
            std::filesystem::remove(item.path(), error);
    }
}

std::string LocalDate(std::time_t when, const char* format) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

}  // namespace

bool RanksAbove(const HallEntry& a, const HallEntry& b) {
    return std::tuple(-a.Frags, -a.Ticks, a.Date) < std::tuple(-b.Frags, -b.Ticks, b.Date);
}

std::vector<HallEntry> ParseHall(const std::string& text, const std::filesystem::path& path) {
    std::vector<HallEntry> entries;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& what) {
        throw KeepError(path.string() + ":" + std::to_string(number) + ": " + what);
    };
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1) {
            if (line != kMagic) fail("not a hall of fame (it should begin with '" + std::string(kMagic) + "')");
            continue;
        }
        if (line.empty()) continue;
        std::string_view rest = line;
        std::string_view field[6];
        for (std::string_view& f : field) {
            const std::size_t space = rest.find(' ');
            if (space == std::string_view::npos) fail("an entry needs seven fields");
            f = rest.substr(0, space);
            rest.remove_prefix(space + 1);
        }
        HallEntry e;
        if (!Number(field[0], e.Frags)) fail("'" + std::string(field[0]) + "' is not a number of frags");
        if (!Number(field[1], e.Ticks)) fail("'" + std::string(field[1]) + "' is not a number of ticks");
        if (!IsDate(field[2])) fail("'" + std::string(field[2]) + "' is not a date");
        e.Date = field[2];
        e.Version = field[3];
        if (!Number(field[4], e.EndTick) || e.EndTick < e.Ticks)
            fail("'" + std::string(field[4]) + "' is not the tick the game ended with");
        if (!IsRunFileName(field[5])) fail("'" + std::string(field[5]) + "' is not a run file's name");
        e.RunFile = field[5];
        if (rest.empty() || rest.size() > 64) fail("the name is empty or too long");
        e.Name = rest;
        entries.push_back(std::move(e));
    }
    if (number == 0) fail("not a hall of fame (it is empty)");
    if (entries.size() > kHallPlaces) fail("more than ten entries");
    std::stable_sort(entries.begin(), entries.end(), RanksAbove);
    return entries;
}

std::string HallText(const std::vector<HallEntry>& entries) {
    std::string text = std::string(kMagic) + "\n";
    for (const HallEntry& e : entries)
        text += std::to_string(e.Frags) + " " + std::to_string(e.Ticks) + " " + e.Date + " " + e.Version + " " +
                std::to_string(e.EndTick) + " " + e.RunFile + " " + e.Name + "\n";
    return text;
}

std::vector<HallEntry> ReadHall(const std::filesystem::path& dataFolder, std::vector<std::string>& messages) {
    const std::filesystem::path path = dataFolder / kHallFileName;
    try {
        bool present = false;
        const std::string text = ReadFile(path, present);
        return present ? ParseHall(text, path) : std::vector<HallEntry>{};
    } catch (const KeepError& e) {
        std::string message = e.what();
        try {
            message += "; moved aside to " + MoveAside(path).string() + ", the table starts afresh";
        } catch (const KeepError& moving) {
            message += std::string("; ") + moving.what();
        }
        messages.push_back(std::move(message));
        return {};
    }
}

int AdmitToHall(const std::filesystem::path& dataFolder, const HallEntry& entry, std::vector<std::string>& messages) {
    MakeFolder(dataFolder);
    const HallLock lock(dataFolder);
    RemoveLeftTables(dataFolder);
    std::vector<HallEntry> entries = ReadHall(dataFolder, messages);  // as another game may have left it
    if (std::find(entries.begin(), entries.end(), entry) != entries.end()) return -1;
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry, RanksAbove);
    const auto place = static_cast<std::size_t>(at - entries.begin());
    if (place >= kHallPlaces) return -1;
    entries.insert(at, entry);
    if (entries.size() > kHallPlaces) entries.resize(kHallPlaces);
    WriteFileAtomically(dataFolder / kHallFileName, HallText(entries));
    return static_cast<int>(place);
}

void PruneRuns(const std::filesystem::path& dataFolder, const std::vector<std::string>& keep,
               std::vector<std::string>& messages) {
    const std::filesystem::path runs = dataFolder / kRunsFolderName;
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(runs, error))
        if (item.is_regular_file() && IsRunFileName(item.path().filename().string()))
            names.push_back(item.path().filename().string());
    if (names.size() <= kRunsKept) return;
    std::vector<std::string> kept = keep;
    for (const HallEntry& e : ReadHall(dataFolder, messages)) kept.push_back(e.RunFile);
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i + kRunsKept < names.size(); ++i) {
        if (std::find(kept.begin(), kept.end(), names[i]) != kept.end()) continue;
        std::filesystem::remove(runs / names[i], error);
    }
}

std::string NewRunFileName(const std::filesystem::path& runsFolder) {
    // the process id too: two games started in the same second (two windows, a script) would
    // otherwise both pick the name, and the second could not move its recording into place
    const std::string stem = LocalDate(std::time(nullptr), "%Y-%m-%d_%H-%M-%S") + "_" + std::to_string(getpid());
    std::error_code error;
    for (int n = 1;; ++n) {
        std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".rec";
        if (!std::filesystem::exists(runsFolder / name, error)) return name;
    }
}

std::string HallDateNow() { return LocalDate(std::time(nullptr), "%Y-%m-%dT%H:%M:%S"); }
