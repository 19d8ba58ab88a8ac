// What recorded games and the simulator's input scripts read alike: the words of a line, whole
// numbers, and the input span "FROM TO NAME [NAME ...]" that holds states on in ticks FROM..TO.
// Each reader words its own messages.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "media/input.hpp"
#include "media/input_names.hpp"
#include "session/whole_number.hpp"

struct InputSpan {
    std::int64_t From, To;  // 1-based, inclusive
    TDXInputStates States;
};

// The words of one line, one at a time: runs of anything but blanks, where a carriage return counts
// as a blank so that files written on Windows read the same. Nothing is kept per word, so a line of
// a million words takes no more room than its text.
class LineWords {
public:
    explicit LineWords(std::string_view line) : m_rest(line) {}
    bool Next(std::string_view& word) {
        std::size_t i = 0;
        while (i < m_rest.size() && IsBlank(m_rest[i])) ++i;
        const std::size_t start = i;
        while (i < m_rest.size() && !IsBlank(m_rest[i])) ++i;
        word = m_rest.substr(start, i - start);
        m_rest.remove_prefix(i);
        return !word.empty();
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
    std::string_view m_rest;
};

// The words of one line, at most maxWords + 1 of them into words (so a caller can tell there are
// more than it reads).
inline void SplitWords(std::string_view line, std::vector<std::string_view>& words,
                       std::size_t maxWords = static_cast<std::size_t>(-2)) {
    words.clear();
    LineWords reader(line);
    std::string_view word;
    while (words.size() <= maxWords && reader.Next(word)) words.push_back(word);
}
inline std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    SplitWords(line, words);
    return words;
}

// The one thing wrong with a span's words, and the word it lies in.
struct InputSpanFault {
    enum class Kind { None, From, To, Backwards, UnknownState };
    Kind What = Kind::None;
    std::string_view Word;  // the tick or the name at fault; empty for Backwards
};

// Reads words[0..] as "FROM TO NAME [NAME ...]" (the caller checks there are at least three):
// the ticks whole numbers from 1 to lastTick, TO not before FROM, every name an input state's.
inline InputSpanFault ReadInputSpan(const std::vector<std::string_view>& words, std::int64_t lastTick,
                                    InputSpan& span) {
    using Kind = InputSpanFault::Kind;
    const auto tick = [&](std::string_view word, std::int64_t& value) {
        return ParseWhole(word, value) && value >= 1 && value <= lastTick;
    };
    span = {};
    if (!tick(words[0], span.From)) return {Kind::From, words[0]};
    if (!tick(words[1], span.To)) return {Kind::To, words[1]};
    if (span.To < span.From) return {Kind::Backwards, {}};
    for (std::size_t i = 2; i < words.size(); ++i) {
        TDXInputState state{};
        if (!InputStateFromName(words[i], state)) return {Kind::UnknownState, words[i]};
        span.States.Include(state);
    }
    return {};
}
