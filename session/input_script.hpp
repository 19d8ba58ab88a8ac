// The simulator's input script: lines "FROM TO NAME [NAME ...]" that hold input states on in
// ticks FROM..TO (1-based, inclusive). Empty lines and lines starting with # are ignored. The
// script is plain ASCII and bounded, so a wrong file given by mistake fails at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "media/input.hpp"
#include "session/input_span.hpp"

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputScript {
public:
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;  // a million-tick soak script is about 1 MB
    static constexpr std::size_t kMaxLineBytes = 4096;               // a line naming every input state is ~500

    // Throws InputScriptError "<file>:<line>: <what is wrong>" for a malformed line, an unknown name
    // or a line too long; the file name and the script's words appear in it escaped (Printable).
    static InputScript Parse(std::string_view text, const std::string& fileName);
    // Also throws for a file that cannot be read (a folder among them) or is larger than kMaxBytes.
    static InputScript Load(const std::string& path);
    TDXInputStates StatesAt(std::int64_t tick) const;

private:
    std::vector<InputSpan> m_spans;
};
