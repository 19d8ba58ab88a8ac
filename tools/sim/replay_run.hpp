// talverines-sim --replay FILE: a recorded game re-run headless, every digest checked.
// talverines-sim --games FILE: the same, and then one line for each game of the run, as
// PlayedGameLine says it.
#pragma once

#include <iosfwd>
#include <string>

namespace sim {
// "replay verified: N ticks" on out and 0 ("verified N ticks of a recording cut short" for a file
// without its end line, checked up to its last digest); 1 when that cannot be written; the first tick whose digest
// differs, with both values, on err and 1; a file that cannot be read as a recording: its name and line on err, 2,
// nothing run.
// games: a verified run's games are said after the verdict, one line each.
int RunReplay(const std::string& path, std::ostream& out, std::ostream& err, bool games = false);
// The whole command line when it holds --replay or --games: exactly "--replay FILE" or
// "--replay=FILE" (or --games), else a usage error (2).
int ReplayCommand(int argc, char** argv, std::ostream& out, std::ostream& err);
}  // namespace sim
