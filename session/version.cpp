/*
 * Builds both strings from TALV_VERSION, which must be a string literal.
 */
#include "session/version.hpp"

#ifndef TALV_VERSION
#error "TALV_VERSION is set by the build from the project's version"
#endif

std::string VersionNumber() { return TALV_VERSION; }
std::string ProgramName() { return "talverines " TALV_VERSION; }
