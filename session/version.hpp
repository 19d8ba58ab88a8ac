// The version this build is, as --version prints it and recordings and the hall of fame name it.
#pragma once

#include <string>

std::string VersionNumber();  // "1.0.0"
std::string ProgramName();    // "talverines 1.0.0", a recording's program line
