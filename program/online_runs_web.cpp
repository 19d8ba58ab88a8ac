// The page's game sends no runs from its menu: the browser has no libcurl here, and the page keeps
// and shows its runs itself. The browser build links this in place of online_runs.cpp, so a server
// set in its settings.ini makes a row asked to go say why it stays.
#include "program/online_runs.hpp"

OnlineRuns::OnlineRuns(std::string server, std::filesystem::path keysFile, std::chrono::milliseconds pollEvery)
    : m_server(std::move(server)), m_keys(std::move(keysFile)), m_pollEvery(pollEvery) {}

OnlineRuns::~OnlineRuns() = default;

void OnlineRuns::Send(const HallEntry& entry, const std::filesystem::path& /*runFile*/) {
    std::lock_guard lock(m_mutex);
    m_status[HallLine(entry)] = {Status::State::Failed, "не отправлена: страница игры записи не отправляет"};
    ++m_changes;
}

std::optional<OnlineRuns::Status> OnlineRuns::StatusOf(const HallEntry& entry) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_status.find(HallLine(entry));
    if (it == m_status.end()) return std::nullopt;
    return it->second;
}

unsigned OnlineRuns::Changes() const {
    std::lock_guard lock(m_mutex);
    return m_changes;
}
