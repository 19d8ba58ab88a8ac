// talverines-sim --replay FILE: a recorded game re-run headless, every digest checked.
#pragma once

#include <iosfwd>
#include <string>

namespace sim {
// "replay verified: N ticks" on out and 0 ("verified N ticks of a recording cut short" for a file
// without its end line, checked up to its last digest); 1 when that cannot be written; the first tick whose digest
// differs, with both values, on err and 1; a file that cannot be read as a recording: its name and line on err, 2,
// nothing run.
int RunReplay(const std::string& path, std::ostream& out, std::ostream& err);
// The whole command line when it holds --replay: exactly "--replay FILE" or "--replay=FILE", else
// a usage error (2).
int ReplayCommand(int argc, char** argv, std::ostream& out, std::ostream& err);
}  // namespace sim
