// A recorded game as plain text: a header, then for every tick its LagCount and its input states
// (the input spans are lines of an input script), the new games with the tick they came before,
// and every 60 ticks a digest of the game's state.
//
//   talverines-replay 1
//   program talverines 1.0.0
//   seed 3735928559
//   lag 1 30 17                   ticks 1..30 ran with LagCount 17
//   lag 31 34 16 17 17 250        ticks 31..34, one LagCount each
//   1 40 InputButton5             input states held in ticks 1..40, as in an input script
//   newgame 4130                  Enter started a new game just before tick 4130
//   digest 60 8c1f0e7d5a3b2c19    FNV-1a 64 of tick 60's trace lines, in hexadecimal
//   end 4200                      the game was closed after tick 4200
//
// A file without its end line was cut short (the program killed, the X server gone, the disk
// full): it is read up to its last digest, which is as far as it can be checked.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "media/input.hpp"
#include "session/input_span.hpp"

inline constexpr int kReplayFormatVersion = 1;
inline constexpr std::int64_t kDigestEveryTicks = 60;
inline constexpr std::int64_t kMaxReplayTicks = 60LL * 60 * 60 * 24;  // a day's play at 60 ticks a second
inline constexpr std::uintmax_t kMaxReplayBytes = 64u << 20;          // far above a day's recording (~20 MB)
inline constexpr std::size_t kLagsPerLine = 30;                       // half a second: the writer's flush

// "<file>:<line>: <what is wrong>", or "<file>: <what>" for the file as a whole.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ticks fit 32 bits (a day is 5,184,000), which keeps a file's parts in memory about as large as
// its text; deques grow without the copy a vector makes, so the peak stays near the end size.
struct Replay {
    struct LagRun {
        std::int32_t From;  // this lag from tick From up to the next run's From
        std::int32_t Lag;
    };
    struct InputSpan {  // as ::InputSpan, in half the room
        std::int32_t From, To;
        TDXInputStates States;
    };
    struct Digest {
        std::int64_t Tick;
        std::uint64_t Value;
    };
    std::string Program;  // the program and version that recorded it
    std::uint32_t Seed = 0;
    std::int64_t Ticks = 0;             // to play and check: all, or up to the last digest when cut short
    bool CutShort = false;              // the file has no end line
    std::deque<LagRun> Lags;            // covering ticks 1..Ticks at least, a run for each change of lag
    std::int64_t LaggedTicks = 0;       // how many ticks the lag lines cover
    std::deque<InputSpan> Inputs;       // in order, not overlapping; ticks outside hold nothing
    std::deque<std::int32_t> NewGames;  // ascending
    std::deque<Digest> Digests;         // at every 60th tick up to Ticks

    // Throws ReplayError for anything but a recording in the known format, whole or cut short
    // after its header. File names and words from the file appear in messages escaped.
    static Replay Parse(std::string_view text, const std::string& fileName);
    static Replay Load(const std::string& path);  // also throws for an unreadable or oversized file
};

// Walks a replay tick by tick, in order, without searching.
class ReplayCursor {
public:
    explicit ReplayCursor(const Replay& replay) : m_replay(&replay) {}
    bool Done() const { return m_tick >= m_replay->Ticks; }
    // Moves to the next tick (the first call gives tick 1) and reads what drives it.
    void Advance();
    std::int64_t Tick() const { return m_tick; }
    std::int32_t Lag() const { return m_lag; }
    const TDXInputStates& States() const { return m_states; }
    bool NewGameBefore() const { return m_newGame; }
    const Replay::Digest* DigestAfter() const { return m_digest; }  // null when this tick has none

private:
    const Replay* m_replay;
    std::int64_t m_tick = 0;
    std::size_t m_lagAt = 0, m_inputAt = 0, m_newGameAt = 0, m_digestAt = 0;
    std::int32_t m_lag = 0;
    TDXInputStates m_states;
    bool m_newGame = false;
    const Replay::Digest* m_digest = nullptr;
};

// Writes a recording as the game goes: buffered, with the lags and the open input run written
// out and the file flushed every half second of ticks (and after every digest), so a crash loses
// little. Nothing is allocated per tick.
//
// The recording is written to a new file beside the target, which is renamed into place at the
// first flush, once the game has run: a game that never starts leaves an existing file as it was,
// and a game killed later leaves at the target everything flushed so far.
class ReplayWriter {
public:
    enum class Existing { Keep, Replace };

    // Checks the target and makes the new file with the header. Throws ReplayError naming the
    // file when the target exists and is not to be replaced, is not a plain file (a FIFO would
    // block and a device take the game), or its folder cannot be written.
    ReplayWriter(const std::string& path, std::uint32_t seed, Existing existing = Existing::Keep);
    // Closes the file as Close does; a recording of no tick is removed, leaving the target as it was.
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    void NewGame();  // before the next tick
    // A failed write throws ReplayError once: the file then keeps what was flushed before it
    // (read as cut short) and nothing more is written.
    void Tick(std::int32_t lag, const TDXInputStates& states);
    bool DigestDue() const { return m_ticks > 0 && m_ticks % kDigestEveryTicks == 0; }  // for the tick just written
    void Digest(std::uint64_t value);                                                   // of the tick just written
    std::int64_t Ticks() const { return m_ticks; }
    bool Failed() const { return m_failed; }
    // Writes out everything up to the last tick and flushes; returns the file's length, so that
    // many bytes with "end <Ticks>" after them are a complete recording of the game so far.
    std::uintmax_t Checkpoint();
    // Writes the open runs and the end line and closes the file, in place; throws ReplayError
    // when the file could not be written completely.
    void Close();

private:
    void WriteLags();                     // the lags not yet written
    void WriteInputRun(std::int64_t to);  // the open input run, up to tick to
    void WriteRuns();                     // both, up to the last tick
    void Flush();
    int MoveIntoPlace();                // the new file takes the target's name; errno or 0
    [[noreturn]] void Fail(int error);  // closes the file with what reached it, and throws

    std::string m_path;
    std::string m_temporary;  // the new file while it is not yet in place
    bool m_replace = false;
    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer;
    std::int64_t m_ticks = 0;
    bool m_newGamePending = false;
    std::array<std::int32_t, kLagsPerLine> m_lags{};  // of the ticks since the last lag line
    std::size_t m_lagCount = 0;
    std::int64_t m_inputFrom = 1;
    TDXInputStates m_states;
    bool m_failed = false;
};

// A 64-bit FNV-1a hash, fed piece by piece.
class Fnv1a64 {
public:
    void Add(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            m_value ^= static_cast<unsigned char>(data[i]);
            m_value *= 1099511628211ULL;
        }
    }
    std::uint64_t Value() const { return m_value; }
    void Reset() { m_value = 14695981039346656037ULL; }

private:
    std::uint64_t m_value = 14695981039346656037ULL;
};
