// talverines --scores: the hall of fame on standard output, each run re-verified and any that no
// longer verifies marked as such.
#pragma once

#include <filesystem>

int PrintScores(const std::filesystem::path& dataFolder);  // exit status: 0
