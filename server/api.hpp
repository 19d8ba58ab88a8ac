// The server's HTTP API, every answer JSON (names escaped there, never pasted into markup):
//   POST /runs              multipart/form-data: run (the recording), name, key (once the name is taken)
//                           201 {id, state, player[, key]}: queued; 200: the same run sent before
//   GET  /runs/ID           the run, its state (queued, replaying, accepted, refused), verdict and ranked games
//   GET  /runs/ID/file      the recording as it was sent
//   GET  /table[?day=YYYY-MM-DD]   best first: all time, or the games played on that day's seed
//   GET  /day               today's date (UTC) and its seed
// A bad request gets a 4xx and {"error": what was wrong}.
#pragma once

#include <httplib.h>

#include <functional>

#include "server/store.hpp"

namespace server {

struct ApiLimits {
    int RunsPerMinute = 30;  // from one address
    int TableRows = 100;
};

// Routes the API to store; queued is called after each run added to the queue.
void InstallApi(httplib::Server& http, Store& store, const ApiLimits& limits, std::function<void()> queued);

}  // namespace server
