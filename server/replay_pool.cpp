/*
 * Worker threads share one store and one queue. Each loops through requeueing abandoned runs,
 * claiming one, replaying it with the mutex free, storing the verdict and logging it under the
 * mutex. Store failures are logged and the loop goes on.
 */
#include "server/replay_pool.hpp"

#include <chrono>

namespace server {
namespace {

// How often an idle worker looks at the queue: runs another server took in come in only that way.
constexpr auto kIdlePoll = std::chrono::milliseconds(500);
constexpr auto kAfterFailure = std::chrono::seconds(1);

}  // namespace

ReplayPool::ReplayPool(Store& store, std::string program, int workers, ReplayBudget budget, std::ostream& log)
    : m_store(store), m_program(std::move(program)), m_budget(budget), m_log(log) {
    // Started in the body, when the members Work uses are all built.
    for (int i = 0; i < workers; ++i) m_workers.emplace_back([this] { Work(); });
}

ReplayPool::~ReplayPool() { Stop(); }

void ReplayPool::Wake() { m_wake.notify_one(); }

// Joining waits for a replay under way, whose verdict Work then drops. A second call, as from the
// destructor, finds nothing joinable.
void ReplayPool::Stop() {
    m_stopping = true;
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        if (worker.joinable()) worker.join();
}

void ReplayPool::Work() {
    while (!m_stopping) {
        std::optional<ClaimedRun> run;
        try {
            m_store.RequeueAbandoned();
            run = m_store.ClaimRun();
        } catch (const StoreError& e) {
            std::unique_lock lock(m_mutex);
            m_log << "talverines-server: " << e.what() << std::endl;
            // Only a stop cuts this pause short; a Wake does not, so a failing store is not asked
            // again at once.
            m_wake.wait_for(lock, kAfterFailure, [this] { return m_stopping.load(); });
            continue;
        }
        if (!run) {
            std::unique_lock lock(m_mutex);
            // No condition is needed: a spurious wake-up just looks at the queue again, and a
            // missed one costs 500 ms at most.
            m_wake.wait_for(lock, kIdlePoll);
            continue;
        }
        const CheckedRun verdict = ReplayInOwnProcess(m_program, run->Recording, m_budget);
        if (m_stopping) return;  // the replay may have been cut by the stop: the next start replays it
        try {
            // False means the claim was lost meanwhile, so nothing is logged for it.
            if (!m_store.FinishRun(*run, verdict)) continue;
        } catch (const StoreError& e) {
            std::lock_guard lock(m_mutex);
            m_log << "talverines-server: run " << run->Id << ": " << e.what() << std::endl;
            continue;
        }
        std::lock_guard lock(m_mutex);
        m_log << "run " << run->Id << (verdict.Accepted ? " accepted: " : " refused: ")
              << (verdict.Accepted ? std::to_string(verdict.Games.size()) + " games to rank" : verdict.Reason)
              << std::endl;
    }
}

}  // namespace server
