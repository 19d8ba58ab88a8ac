/*
 * Reads recorded games from text, steps through them tick by tick, and writes new ones. Parser
 * takes the text in one pass and checks each line against what was read before it; the order it
 * enforces is what lets ReplayCursor walk the lists with indices that only move forward.
 * ReplayWriter gathers lags and input states into runs and writes them to a temporary file beside
 * the target, which gets its real name at the first flush or at Close. Both sides share the
 * format, so a change to a line's form has to be made in the writer and the parser together. After
 * a failed write the writer loads its own file back to learn how much of it still counts.
 */
#include "session/replay_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "media/input_names.hpp"
#include "session/input_span.hpp"
#include "session/printable.hpp"
#include "session/version.hpp"

namespace {

constexpr std::string_view kMagic = "talverines-replay";
// Every line but a lag line has a few words; these caps keep a line of a million words from
// becoming a million words in memory (a lag line's are read one at a time).
constexpr std::size_t kHeaderWords = 2;
// FROM, TO and one word for each input state. SplitWords keeps one word beyond the cap, which is
// how ReadInput notices a line with too many names.
constexpr std::size_t kSpanWords = 2 + static_cast<std::size_t>(kInputStateCount);
constexpr std::size_t kWriteBufferBytes = 64 * 1024;

// One use, one pass: Run drives the line readers, each of which adds to the Replay or throws
// ReplayError at the first fault. The text is held as a view and has to outlive the call to Run.
class Parser {
public:
    Parser(std::string_view text, const std::string& fileName) : m_text(text), m_file(Printable(fileName)) {}

    Replay Run() {
        Replay replay;
        std::string_view line;
        std::vector<std::string_view> words;
        // Moves on to the next line that is neither blank nor a comment and leaves it in line and
        // words for the checks that follow the call.
        const auto header = [&](std::string_view what) {
            do {
                if (!NextLine(line)) FailAfterLast("ends in its header, before the " + std::string(what) + " line");
                SplitWords(line, words, kHeaderWords);
            } while (words.empty() || words[0].starts_with('#'));
        };

        header("format");
        if (words.size() != 2 || words[0] != kMagic) Fail("not a recorded game (it must begin 'talverines-replay 1')");
        int version = 0;
        if (!ParseWhole(words[1], version)) Fail("format version " + Quoted(words[1]) + " is not a number");
        if (version != kReplayFormatVersion)
            Fail("format version " + std::to_string(version) + " is unknown (this program reads version " +
                 std::to_string(kReplayFormatVersion) + ")");
        header("program");
        if (words.size() < 2 || words[0] != "program") Fail("expected 'program NAME VERSION'");
        // The name may be followed by more words than were split, so the rest of the line is taken
        // by position. The words point into line, and the difference of the pointers is the
        // offset: 8 for "program a b", which gives "a b".
        replay.Program = std::string(line.substr(static_cast<std::size_t>(words[1].data() - line.data())));
        while (!replay.Program.empty() && (replay.Program.back() == ' ' || replay.Program.back() == '\r'))
            replay.Program.pop_back();
        header("seed");
        if (words.size() != 2 || words[0] != "seed") Fail("expected 'seed N'");
        if (!ParseWhole(words[1], replay.Seed))
            Fail("seed " + Quoted(words[1]) + " is not a number from 0 to 4294967295");

        bool ended = false;
        // From here on NextLine takes an unfinished last line as the place where the file was cut
        // short, no longer as a fault.
        m_headerRead = true;
        while (NextLine(line)) {
            std::string_view first;
            if (!LineWords(line).Next(first) || first.starts_with('#')) continue;
            // Blank lines and comments have been skipped by now, so they may still follow the end
            // line.
            if (ended) Fail("text after the 'end' line");
            // For a lag line the cap of 3 yields up to four words; the fourth marks where the lags
            // begin.
            SplitWords(line, words, first == "lag" ? 3 : kSpanWords);
            if (words[0] == "lag")
                ReadLag(line, words, replay);
            else if (words[0] == "newgame")
                ReadNewGame(words, replay);
            else if (words[0] == "digest")
                ReadDigest(words, replay);
            else if (words[0] == "end") {
                ReadEnd(words, replay);
                ended = true;
            } else
                ReadInput(words, replay);
        }
        if (!ended) ReadCutShort(replay);
        return replay;
    }

private:
    bool NextLine(std::string_view& line) {
        if (m_pos >= m_text.size()) return false;
        const std::size_t end = m_text.find('\n', m_pos);
        ++m_line;
        if (end == std::string_view::npos) {
            line = m_text.substr(m_pos);
            m_pos = m_text.size();
            // a write cut off in the middle of a line (the end line too): past the header, the
            // file was cut short there, and the line is no part of it
            if (m_headerRead) return false;
            Fail("the last line is cut short (no end of line)");
        }
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        if (line.find('\0') != std::string_view::npos) Fail("a NUL byte in the line");
        return true;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw ReplayError(m_file + ":" + std::to_string(m_line) + ": " + what);
    }
    [[noreturn]] void FailAfterLast(const std::string& what) const {  // where the missing line would be
        throw ReplayError(m_file + ":" + std::to_string(m_line + 1) + ": " + what);
    }

    // Gives a tick from 1 to kMaxReplayTicks or throws. ReadNewGame narrows the result to 32 bits,
    // and lags and input spans are stored that way too, so kMaxReplayTicks has to stay within
    // std::int32_t.
    std::int64_t Tick(std::string_view word, const char* what) const {
        std::int64_t tick = 0;
        if (!ParseWhole(word, tick) || tick < 1 || tick > kMaxReplayTicks) FailTick(word, what);
        return tick;
    }
    [[noreturn]] void FailTick(std::string_view word, const char* what) const {
        Fail(std::string(what) + " " + Quoted(word) + " is not a tick from 1 to " + std::to_string(kMaxReplayTicks));
    }

    // words: the line's first four words at most; the lags are read from line one by one
    void ReadLag(std::string_view line, const std::vector<std::string_view>& words, Replay& replay) {
        if (words.size() < 4) Fail("expected 'lag FROM TO MS [MS ...]'");
        const std::int64_t from = Tick(words[1], "FROM"), to = Tick(words[2], "TO");
        // Lag lines leave no gap and no overlap: LaggedTicks counts the ticks covered so far, so
        // after "lag 1 30 ..." the next line has to begin at tick 31.
        const std::int64_t expected = replay.LaggedTicks + 1;
        if (from != expected)
            Fail("lags must go on from tick " + std::to_string(expected) + ", not " + std::to_string(from));
        if (to < from) Fail("TO " + std::to_string(to) + " lies before FROM " + std::to_string(from));
        std::int64_t values = 0;
        LineWords reader(line.substr(static_cast<std::size_t>(words[3].data() - line.data())));
        const auto count = [&] {  // the lags past the one read so far, with none kept
            std::string_view word;
            while (reader.Next(word)) ++values;
            return values;
        };
        std::string_view word;
        while (reader.Next(word)) {
            // A value too many fails before it is stored. For ticks 1..30 that is the 31st; count
            // then runs through the rest just to put the total into the message.
            if (++values > to - from + 1)
                Fail("ticks " + std::to_string(from) + ".." + std::to_string(to) + " need one lag or " +
                     std::to_string(to - from + 1) + ", not " + std::to_string(count()));
            std::int32_t lag = 0;
            if (!ParseWhole(word, lag) || lag < 1)
                Fail("lag " + Quoted(word) + " is not a whole number of milliseconds from 1");
            // An entry is stored where the lag changes and holds until the next one. "lag 1 4 16
            // 16 17 16" in an empty replay gives {1, 16}, {3, 17} and {4, 16}.
            if (replay.Lags.empty() || replay.Lags.back().Lag != lag)
                replay.Lags.push_back({static_cast<std::int32_t>(replay.LaggedTicks + 1), lag});
            ++replay.LaggedTicks;
        }
        if (values == 1) {
            // The loop has counted one tick for the single value, and this adds the others: for
            // 31..60, 30 + 1 + 29 makes 60.
            replay.LaggedTicks += to - from;  // one lag for the whole run
        } else if (values != to - from + 1) {
            Fail("ticks " + std::to_string(from) + ".." + std::to_string(to) + " need one lag or " +
                 std::to_string(to - from + 1) + ", not " + std::to_string(values));
        }
    }

    void ReadInput(const std::vector<std::string_view>& words, Replay& replay) {
        // This is also where a line with an unknown first word ends up. The count is tested first
        // because ReadInputSpan reads words[0] and words[1] without asking.
        if (words.size() < 3)
            Fail("unknown line " + Quoted(words[0]) + " (expected lag, FROM TO NAME..., newgame, digest or end)");
        if (words.size() > kSpanWords)
            Fail("more names than there are input states (" + std::to_string(kInputStateCount) + ")");
        InputSpan read;
        const InputSpanFault fault = ReadInputSpan(words, kMaxReplayTicks, read);
        const Replay::InputSpan span{
            static_cast<std::int32_t>(read.From), static_cast<std::int32_t>(read.To), read.States};
        // FailTick and Fail do not return, so no case runs into the next one, and the span
        // narrowed above is used only when there is no fault.
        switch (fault.What) {
            case InputSpanFault::Kind::None: break;
            case InputSpanFault::Kind::From: FailTick(fault.Word, "FROM");
            case InputSpanFault::Kind::To: FailTick(fault.Word, "TO");
            case InputSpanFault::Kind::Backwards:
                Fail("TO " + std::to_string(read.To) + " lies before FROM " + std::to_string(read.From));
            case InputSpanFault::Kind::UnknownState: Fail("unknown input state " + Quoted(fault.Word));
        }
        // Spans must be in order and apart, as the cursor looks at one span at a time. After 1..5
        // a span 6..9 is accepted and 5..9 is not.
        if (!replay.Inputs.empty() && span.From <= replay.Inputs.back().To)
            Fail("input spans must follow one another; this one begins at tick " + std::to_string(span.From) +
                 ", inside or before the previous one");
        replay.Inputs.push_back(span);
    }

    void ReadNewGame(const std::vector<std::string_view>& words, Replay& replay) {
        if (words.size() != 2) Fail("expected 'newgame TICK'");
        const auto tick = static_cast<std::int32_t>(Tick(words[1], "TICK"));
        // An equal tick is refused too: the cursor waits for an exact match, so a repeated tick
        // would hold it there and hide the new games after it.
        if (!replay.NewGames.empty() && tick <= replay.NewGames.back())
            Fail("new games must come in tick order; " + std::to_string(tick) + " does not follow " +
                 std::to_string(replay.NewGames.back()));
        replay.NewGames.push_back(tick);
    }

    void ReadDigest(const std::vector<std::string_view>& words, Replay& replay) {
        if (words.size() != 3) Fail("expected 'digest TICK HEX'");
        const std::int64_t tick = Tick(words[1], "TICK");
        // The nth digest belongs to tick n * kDigestEveryTicks. As none can be skipped or doubled,
        // ReadEnd can find a missing one by counting.
        const std::int64_t expected = (static_cast<std::int64_t>(replay.Digests.size()) + 1) * kDigestEveryTicks;
        if (tick != expected)
            Fail("expected the digest of tick " + std::to_string(expected) + ", not " + std::to_string(tick));
        std::uint64_t value = 0;
        const std::string_view hex = words[2];
        // The length is tested on its own since fewer digits could also form a number; the writer
        // pads to 16.
        if (hex.size() != 16 || !ParseWhole(hex, value, 16))
            Fail("digest " + Quoted(hex) + " is not 16 hexadecimal digits");
        replay.Digests.push_back({tick, value});
    }

    void ReadEnd(const std::vector<std::string_view>& words, Replay& replay) {
        if (words.size() != 2) Fail("expected 'end TICKS'");
        std::int64_t ticks = 0;
        if (!ParseWhole(words[1], ticks) || ticks < 0 || ticks > kMaxReplayTicks)
            Fail("TICKS " + Quoted(words[1]) + " is not a count from 0 to " + std::to_string(kMaxReplayTicks));
        const std::int64_t lagged = replay.LaggedTicks;
        if (lagged != ticks)
            Fail("the lags cover " + std::to_string(lagged) + " ticks, the end line says " + std::to_string(ticks));
        // Spans and new games are in tick order, so looking at the last of each is enough.
        if (!replay.Inputs.empty() && replay.Inputs.back().To > ticks)
            Fail("an input span reaches tick " + std::to_string(replay.Inputs.back().To) + ", after the end");
        if (!replay.NewGames.empty() && replay.NewGames.back() > ticks)
            Fail("a new game before tick " + std::to_string(replay.NewGames.back()) + ", after the end");
        // Whole division gives the number of digests due by the end: if one came every 10 ticks,
        // 95 ticks would need 9.
        const std::int64_t digests = ticks / kDigestEveryTicks;
        const auto have = static_cast<std::int64_t>(replay.Digests.size());
        if (have < digests)
            Fail("the digest of tick " + std::to_string((have + 1) * kDigestEveryTicks) + " is missing");
        if (have > digests)
            Fail("the digest of tick " + std::to_string((digests + 1) * kDigestEveryTicks) + " lies after the end");
        replay.Ticks = ticks;
    }

    // What follows the last digest cannot be checked, so it is not played either.
    void ReadCutShort(Replay& replay) {
        replay.CutShort = true;
        // Without a digest the recording has 0 ticks to play. Lags, inputs and new games read
        // beyond the last digest stay in their lists, so Ticks is what marks the end for a player.
        replay.Ticks = replay.Digests.empty() ? 0 : replay.Digests.back().Tick;
        if (replay.LaggedTicks < replay.Ticks)
            FailAfterLast("the digest of tick " + std::to_string(replay.Ticks) + " lies after the lags (" +
                          std::to_string(replay.LaggedTicks) + " ticks)");
    }

    std::string_view m_text;
    // Already passed through Printable, so messages use it as it is.
    std::string m_file;
    std::size_t m_pos = 0;
    std::size_t m_line = 0;
    bool m_headerRead = false;
};

}  // namespace

Replay Replay::Parse(std::string_view text, const std::string& fileName) { return Parser(text, fileName).Run(); }

Replay Replay::Load(const std::string& path) {
    const std::string shown = Printable(path);
    // opened without waiting for a writer, so a FIFO is refused rather than waited on
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ReplayError(shown + ": cannot be read: " + std::strerror(errno));
    struct stat info {};
    std::string text;
    // Faults are collected here instead of thrown, so that the one close below serves every
    // outcome. The text of errno is taken at once, before close can change it.
    std::string problem;
    if (fstat(fd, &info) != 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = "cannot be read: not a plain file";
    } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxReplayBytes) {
        problem = std::to_string(info.st_size) + " bytes is more than a recording can hold (" +
                  std::to_string(kMaxReplayBytes) + ")";
    } else {
        // read whole into one string of the file's size: the parts parsed from it point into nothing
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            // A signal interrupted the read before it gave anything; it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) break;  // it shrank meanwhile: what is there is read
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    if (!problem.empty()) throw ReplayError(shown + ": " + problem);
    return Parse(text, path);
}

// Moves one tick on and works out what holds there. Each index moves forward only, relying on the
// order Parser enforces, so the cursor cannot step back and does not search the lists anew.
void ReplayCursor::Advance() {
    ++m_tick;
    const Replay& r = *m_replay;
    while (m_lagAt + 1 < r.Lags.size() && r.Lags[m_lagAt + 1].From <= m_tick) ++m_lagAt;
    // The last lag entry has no successor to end it, so LaggedTicks does, and later ticks get 0.
    // With entries {1, 16} and {3, 17}, tick 2 has lag 16 and tick 3 has 17.
    m_lag = m_tick <= r.LaggedTicks && m_lagAt < r.Lags.size() ? r.Lags[m_lagAt].Lag : 0;
    while (m_inputAt < r.Inputs.size() && r.Inputs[m_inputAt].To < m_tick) ++m_inputAt;
    // The span at the index has not ended yet but may still lie ahead; in such a gap no state is
    // on.
    m_states = m_inputAt < r.Inputs.size() && r.Inputs[m_inputAt].From <= m_tick ? r.Inputs[m_inputAt].States
                                                                                 : TDXInputStates{};
    m_newGame = m_newGameAt < r.NewGames.size() && r.NewGames[m_newGameAt] == m_tick;
    if (m_newGame) ++m_newGameAt;
    // Points into the replay's own list, so the replay has to stay alive and unchanged while the
    // pointer is used; null on a tick without a digest.
    m_digest =
        m_digestAt < r.Digests.size() && r.Digests[m_digestAt].Tick == m_tick ? &r.Digests[m_digestAt++] : nullptr;
}

namespace {

// The folder a new file beside path goes into, and the name it gets there.
std::string TemporaryPattern(const std::filesystem::path& target) {
    // The same folder as the target, because rename cannot move a file to another file system.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // the name appended to the dot: a text put in front of a string makes GCC 12 at -O3 warn of an
    // overlap that cannot happen (-Wrestrict)
    std::string name(1, '.');
    // "games/a.rec" becomes "games/.a.rec.XXXXXX"; mkostemp replaces the six X's to make the name
    // unique.
    name.append(target.filename().string()).append(".XXXXXX");
    return (folder / name).string();
}

mode_t CreationMode() {  // as fopen would make it: 0666 less the umask
    // The mask can only be read by setting it, so the second call puts it back. A mask of 022
    // gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Checks the target, then opens a temporary file beside it and writes the header there. The target
// itself is not touched yet, so a recording dropped before its first tick leaves an older file as
// it was.
ReplayWriter::ReplayWriter(const std::string& path, std::uint32_t seed, Existing existing)
    : m_path(path), m_replace(existing == Existing::Replace), m_buffer(std::make_unique<char[]>(kWriteBufferBytes)) {
    const std::string shown = Printable(path);
    struct stat entry {};
    if (lstat(path.c_str(), &entry) == 0) {  // a link naming nothing is there too
        struct stat info {};
        // lstat looks at the entry itself and stat at what it leads to; they differ for a link
        // that names nothing, which exists but is not named.
        const bool named = stat(path.c_str(), &info) == 0;
        if (named && !S_ISREG(info.st_mode)) throw ReplayError(shown + ": cannot be written: not a plain file");
        if (!m_replace) throw ReplayError(shown + ": exists; --force replaces it");
        // a link is followed, so the file it names is replaced and the link stays
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(path, error);
        // A link that names nothing keeps its own path here, so the later rename replaces the link
        // itself.
        if (named && !error) m_path = real.string();
    }
    std::string pattern = TemporaryPattern(m_path);
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw ReplayError(shown + ": cannot be written: " + std::strerror(errno));
    m_temporary = pattern;
    // mkostemp creates the file for its owner alone; this gives it the mode of an ordinary new
    // file.
    fchmod(fd, CreationMode());
    m_file = fdopen(fd, "w");
    if (!m_file) {
        // Saved first, since close and unlink may change errno. The descriptor is closed by hand
        // because no stream has taken it over.
        const int error = errno;
        close(fd);
        unlink(m_temporary.c_str());
        throw ReplayError(shown + ": cannot be written: " + std::strerror(error));
    }
    // Has to come before the first output. The stream uses m_buffer until it is closed, so the
    // buffer must outlive it.
    std::setvbuf(m_file, m_buffer.get(), _IOFBF, kWriteBufferBytes);
    // The three header lines in the order Parser::Run asks for them.
    std::fprintf(m_file,
                 "%.*s %d\nprogram %s\nseed %" PRIu32 "\n",
                 static_cast<int>(kMagic.size()),
                 kMagic.data(),
                 kReplayFormatVersion,
                 ProgramName().c_str(),
                 seed);
}

ReplayWriter::~ReplayWriter() {
    if (!m_file) return;
    // Close would write an end line for 0 ticks and move the file over the target, so an unused
    // recording is dropped before that.
    if (m_ticks == 0 && !m_temporary.empty()) {  // no game ran: the target stays as it was
        std::fclose(m_file);
        unlink(m_temporary.c_str());
        return;
    }
    try {
        Close();
    } catch (const ReplayError&) {
        // a destructor cannot report it; Close is called on every ordinary way out
    }
}

// Only a mark: the next Tick writes the line, as the new game's first tick is not counted until
// then. Two calls with no tick between them give one line.
void ReplayWriter::NewGame() { m_newGamePending = true; }

void ReplayWriter::Tick(std::int32_t lag, const TDXInputStates& states) {
    if (!m_file) return;  // closed after a failed write
    // Counted first, so that the newgame line and the runs below carry the number of the tick
    // being recorded.
    ++m_ticks;
    if (m_newGamePending) {
        std::fprintf(m_file, "newgame %" PRId64 "\n", m_ticks);
        m_newGamePending = false;
    }
    assert(m_lagCount < m_lags.size());  // every 30th tick writes them out
    m_lags[m_lagCount++] = lag;
    // an input run open since an earlier tick ends when this tick differs
    if (m_ticks > m_inputFrom && !(states == m_states)) WriteInputRun(m_ticks - 1);
    // Must follow the write above, which still prints the states of the run that ended. If states
    // held from tick 5 change at tick 8, the line says 5 7 and the new run starts at 8.
    m_states = states;
    // The open input run is cut here as well, so that the file is complete up to this tick. With
    // 30 lags to a line, a key held from tick 20 to 40 is written as 20..30 and 31..40.
    if (m_ticks % static_cast<std::int64_t>(kLagsPerLine) == 0) {
        WriteRuns();
        Flush();
    }
}

void ReplayWriter::WriteLags() {
    if (m_lagCount == 0) return;
    const auto count = static_cast<std::int64_t>(m_lagCount);
    // The gathered lags end at the current tick, so 30 of them at tick 60 cover 31..60. After a
    // Checkpoint the next line is shorter.
    std::fprintf(m_file, "lag %" PRId64 " %" PRId64, m_ticks - count + 1, m_ticks);
    // Equal lags are written as a single value, which ReadLag spreads over the whole run again.
    bool same = true;
    for (std::size_t i = 1; i < m_lagCount; ++i) same = same && m_lags[i] == m_lags[0];
    for (std::size_t i = 0; i < (same ? 1 : m_lagCount); ++i) std::fprintf(m_file, " %" PRId32, m_lags[i]);
    std::fputc('\n', m_file);
    m_lagCount = 0;
}

void ReplayWriter::WriteInputRun(std::int64_t to) {
    if (!m_states.Empty()) {  // ticks outside every span hold nothing, as in an input script
        std::fprintf(m_file, "%" PRId64 " %" PRId64, m_inputFrom, to);
        for (int s = 0; s < kInputStateCount; ++s) {
            const auto state = static_cast<TDXInputState>(s);
            if (m_states.Contains(state)) std::fprintf(m_file, " %s", InputStateName(state));
        }
        std::fputc('\n', m_file);
    }
    // The run is closed even when it held nothing and no line was written; the next one starts
    // right after it.
    m_inputFrom = to + 1;
}

void ReplayWriter::WriteRuns() {
    WriteLags();
    // Nothing is open when the last run was closed at this very tick. After tick 30 has been
    // written out m_inputFrom is 31, and without the test a Close would write a span from 31 to
    // 30.
    if (m_ticks >= m_inputFrom) WriteInputRun(m_ticks);
}

// Stamps the value with the tick last passed to Tick. The lags up to that tick have to be in the
// file already, because ReadCutShort refuses a last digest beyond them; on a multiple of
// kLagsPerLine Tick has just written them.
void ReplayWriter::Digest(std::uint64_t value) {
    if (!m_file) return;
    std::fprintf(m_file, "digest %" PRId64 " %016" PRIx64 "\n", m_ticks, value);
    Flush();  // a cut-short file is checked up to its last digest: this one counts from now on
}

// Brings the file up to the current tick and returns its length in bytes so far, or 0 when the
// writer is closed or the position cannot be told. Recording may go on afterwards.
std::uintmax_t ReplayWriter::Checkpoint() {
    if (!m_file) return 0;
    WriteRuns();
    Flush();  // also moves a new file into place, where the check that follows reads it
    const long at = std::ftell(m_file);
    return at < 0 ? 0 : static_cast<std::uintmax_t>(at);
}

void ReplayWriter::Flush() {
    std::fflush(m_file);
    // The stream remembers an error until it is closed, so this also catches an earlier fprintf
    // that failed when the buffer spilled over.
    if (std::ferror(m_file)) Fail(errno);
    // The first flush that succeeds gives the file its real name. The stream stays open across the
    // rename, as it is tied to the file and not to its name.
    if (!m_temporary.empty()) {
        if (const int error = MoveIntoPlace()) Fail(error);
    }
}

int ReplayWriter::MoveIntoPlace() {
    // without --force, a file that appeared at the target meanwhile is not replaced either
    int moved = m_replace ? rename(m_temporary.c_str(), m_path.c_str())
                          : renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && !m_replace && (errno == EINVAL || errno == ENOSYS)) {
        // a file system without that kind of rename: a hard link cannot replace anything either
        moved = link(m_temporary.c_str(), m_path.c_str());
        // The link gave the file a second name, so the temporary one is taken away to leave just
        // the target.
        if (moved == 0) unlink(m_temporary.c_str());
    }
    if (moved != 0) return errno;
    // An empty m_temporary is the sign for the other methods that the file bears its final name.
    m_temporary.clear();
    return 0;
}

// Ends the recording and throws in every case. The error comes in as a value, so the calls below
// may change errno freely.
void ReplayWriter::Fail(int error) {
    m_failed = true;
    // The pointer is cleared before the stream is closed. Later calls to Tick, Digest and
    // Checkpoint then do nothing, and the destructor does not close it again.
    if (m_file) std::fclose(std::exchange(m_file, nullptr));
    // what reached the file before the failure stays, readable as a recording cut short up to its
    // last digest; a file that holds no tick checked (the disk full from the start) is not left
    const std::string written = m_temporary.empty() ? m_path : m_temporary;
    std::int64_t kept = 0;
    try {
        // Reading the file back counts the ticks up to its last digest; one that cannot be parsed
        // leaves kept at 0.
        kept = Replay::Load(written).Ticks;
    } catch (const ReplayError&) {}
    // The path in written was copied before MoveIntoPlace could clear m_temporary, so it names the
    // right file to delete: the temporary one if the move failed, the target if the file had been
    // moved earlier.
    if (kept == 0 || (!m_temporary.empty() && MoveIntoPlace() != 0)) {
        unlink(written.c_str());
        m_temporary.clear();
        kept = 0;
    }
    throw ReplayError(Printable(m_path) + ": cannot be written: " + std::strerror(error) +
                      (kept > 0
                           ? "; the recording is cut short: the file keeps the game up to tick " + std::to_string(kept)
                           : std::string("; nothing of the recording could be kept, and no file is left")));
}

void ReplayWriter::Close() {
    // A second Close after a good one does nothing, while after a failed write it throws again, so
    // the loss is reported even if the first error was caught elsewhere.
    if (!m_file) {
        if (m_failed) throw ReplayError(Printable(m_path) + ": the recording could not be written completely");
        return;
    }
    WriteRuns();
    std::fprintf(m_file, "end %" PRId64 "\n", m_ticks);
    std::fflush(m_file);
    if (std::ferror(m_file)) Fail(errno);
    // Closing can itself report a failed write, so its result counts too. Fail then finds m_file
    // already null and does not close twice.
    if (std::fclose(std::exchange(m_file, nullptr)) != 0) Fail(errno);
    // A recording that was never flushed gets its name here, once it is complete and closed. If
    // the move fails, the temporary file is removed and the target is left alone.
    if (!m_temporary.empty()) {
        if (const int error = MoveIntoPlace()) {
            unlink(m_temporary.c_str());
            m_temporary.clear();
            m_failed = true;
            throw ReplayError(Printable(m_path) + ": cannot be written: " + std::strerror(error));
        }
    }
}
