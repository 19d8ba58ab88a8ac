// The terminal closing (SIGHUP) and Ctrl+\ (SIGQUIT) end the game as SIGTERM and SIGINT do: SDL
// turns those into its quit request, so the loop ends and the recording is closed whole.
#pragma once

namespace platform {

// Call after SDL's start-up, which installs its handlers for SIGTERM and SIGINT.
void EndOnHangUpAndQuitSignals();

}  // namespace platform
