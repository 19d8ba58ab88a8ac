// The workers that replay queued runs: at most the machine's cores, each replay in a process of
// its own. A run taken from the queue is finished by the worker that took it or, should this
// server die first, put back in the queue and replayed again from the start.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "server/replay_check.hpp"
#include "server/store.hpp"

namespace server {

class ReplayPool {
public:
    // log: one line per verdict written, "run N accepted: ..." or "run N refused: ...".
    ReplayPool(Store& store, std::string program, int workers, ReplayBudget budget, std::ostream& log);
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;
    void Wake();  // a run was queued here
    // Stops taking runs; a replay under way is left to the next start (it stays claimed).
    void Stop();

private:
    void Work();
    Store& m_store;
    std::string m_program;
    ReplayBudget m_budget;
    std::ostream& m_log;
    std::mutex m_mutex;  // the wake-up and the log
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_workers;
};

}  // namespace server
