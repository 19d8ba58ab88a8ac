// The simulator's input script: lines "FROM TO NAME [NAME ...]" that hold input states on in
// ticks FROM..TO (1-based, inclusive). Empty lines and lines starting with # are ignored.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "media/input.hpp"

namespace sim {

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InputSpan {
    std::int64_t From, To;
    TDXInputStates States;
};

class InputScript {
public:
    // Throws InputScriptError "<file>:<line>: <what is wrong>" for a malformed line or an unknown name.
    static InputScript Parse(std::string_view text, const std::string& fileName);
    static InputScript Load(const std::string& path);  // also throws for an unreadable file
    TDXInputStates StatesAt(std::int64_t tick) const;

private:
    std::vector<InputSpan> m_spans;
};

// "InputUp" ... "InputButton32" to its state; false for any other name.
bool InputStateByName(std::string_view name, TDXInputState& state);

}  // namespace sim
