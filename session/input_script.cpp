/*
 * Turns the text of an input script into a list of tick spans and answers which input states are
 * on at a tick. Load reads the file in chunks under a size limit and hands the text to Parse,
 * which cuts it into lines, has the words of each one read as a span and stops at the first fault
 * with the file name and line number. StatesAt just reads the finished list, so ticks may be asked
 * for in any order.
 */
#include "session/input_script.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "session/input_span.hpp"
#include "session/printable.hpp"

namespace {

std::string FaultMessage(const InputSpanFault& fault, const std::vector<std::string_view>& words) {
    switch (fault.What) {
        case InputSpanFault::Kind::From: return "FROM is not a tick number: '" + Printable(fault.Word) + "'";
        case InputSpanFault::Kind::To: return "TO is not a tick number: '" + Printable(fault.Word) + "'";
        case InputSpanFault::Kind::Backwards:
            return "TO " + std::string(words[1]) + " lies before FROM " + std::string(words[0]);
        case InputSpanFault::Kind::UnknownState: return "unknown input state '" + Printable(fault.Word) + "'";
        case InputSpanFault::Kind::None: break;
    }
    return {};
}

}  // namespace
InputScript InputScript::Parse(std::string_view text, const std::string& fileName) {
    InputScript script;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        // Without a further newline find gives npos, and min makes the end of the text close the
        // last line: in "a\nb" the second pass has pos 2 and end 3.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        const auto fail = [&](const std::string& what) {
            throw InputScriptError(Printable(fileName) + ":" + std::to_string(lineNumber) + ": " + what);
        };
        if (line.size() > kMaxLineBytes) fail("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF"))
            fail("starts with a byte-order mark (\\xef\\xbb\\xbf); the script is plain ASCII text");
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty() || words[0].starts_with('#')) {
            if (end == text.size()) break;
            continue;
        }
        if (words.size() < 3) fail("expected FROM TO NAME [NAME ...]");
        InputSpan span;
        // A script sets no last tick of its own, so the limit is the largest value the type holds.
        const InputSpanFault fault = ReadInputSpan(words, std::numeric_limits<std::int64_t>::max(), span);
        if (fault.What != InputSpanFault::Kind::None) fail(FaultMessage(fault, words));
        script.m_spans.push_back(span);
        if (end == text.size()) break;
    }
    return script;
}

InputScript InputScript::Load(const std::string& path) {
    const auto unreadable = [&](int error) {
        return InputScriptError(Printable(path) + ": cannot be read: " + std::strerror(error));
    };
    // A folder opens like a file and fails only on reading, so the read's error is what names it.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw unreadable(errno);
    std::string text;
    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Tested before the append, so text does not grow past the limit; a file of exactly
        // kMaxBytes still passes.
        if (text.size() + got > kMaxBytes)
            throw InputScriptError(Printable(path) + ": larger than " + std::to_string(kMaxBytes >> 20) +
                                   " MiB, too large for an input script");
        text.append(chunk, got);
    }
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart.
    if (std::ferror(file.get())) throw unreadable(errno);
    return Parse(text, path);
}

TDXInputStates InputScript::StatesAt(std::int64_t tick) const {
    TDXInputStates states;
    // Spans may overlap and stand in any order, so the whole list is scanned and the states are
    // joined: with spans 1..5 and 3..8, tick 4 has the states of both.
    for (const InputSpan& span : m_spans)
        if (tick >= span.From && tick <= span.To) states |= span.States;
    return states;
}
