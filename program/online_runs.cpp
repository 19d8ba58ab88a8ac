/*
 * Sends finished recordings to a server over HTTP from one worker thread and keeps, for each hall
 * line, a status the game can read at any time. Send marks a line as sending and queues a job;
 * Work takes jobs in order and Deliver reads the file, posts it, stores a player key if one comes
 * back, then polls for the verdict. The queue, the statuses, the change counter and the stop flag
 * are shared under one mutex, which is released before network or file work starts. Player keys
 * live in a small text file that is rewritten whole for each new key.
 */
#include "program/online_runs.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "program/kept_file.hpp"
#include "session/printable.hpp"

namespace {

using nlohmann::json;
using State = OnlineRuns::Status::State;

constexpr std::uintmax_t kMaxRunBytes = 8u << 20;     // the server takes no more
constexpr std::size_t kMaxAnswerBytes = 1u << 20;     // a verdict and a few games
constexpr std::size_t kMaxKeysFileBytes = 64u << 10;  // a key a line
constexpr long kConnectSeconds = 10;
// The limit for the whole request, connecting included, so a slow connection uses up part of these
// 60 seconds.
constexpr long kTransferSeconds = 60;
constexpr std::size_t kShownBytes = 90;
constexpr int kMaxPolls = 600;  // a verdict not come by then is left to the server's table

// The server's address without the slash a player may have ended it with.
std::string Trimmed(std::string server) {
    while (!server.empty() && server.back() == '/') server.pop_back();
    // Both the URLs and the key file use this form, so an address typed with and without the slash
    // finds the same key.
    return server;
}

// A request that fails midway keeps Status at 0 even if part of a body arrived, so callers must
// look at Status before Body.
struct Answer {
    long Status = 0;  // HTTP; 0 when no answer came
    std::string Body;
    std::string Failure;  // why no answer came
};

// What the two callbacks get through libcurl's user pointer. It owns nothing: the body and the
// stop test must outlive the transfer.
struct Transfer {
    std::string* Body;
    const std::function<bool()>* Stopping;
};

// libcurl takes a return smaller than the bytes it offered as an error and ends the transfer, so
// an answer over the limit comes back as a failure and not as a shortened body.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->Body->size() + size * count > kMaxAnswerBytes) return 0;  // cut: no server says this much
    transfer->Body->append(data, size * count);
    return size * count;
}

// A nonzero return makes libcurl abort the transfer; this is how the destructor's stop flag
// reaches a request under way.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return (*static_cast<Transfer*>(user)->Stopping)() ? 1 : 0;
}

// One request; mime set: a POST of that form.
Answer Request(const std::string& url, curl_mime* mime, const std::function<bool()>& stopping) {
    Answer answer;
    CURL* curl = curl_easy_init();
    if (!curl) return {0, {}, "libcurl could not start"};
    Transfer transfer{&answer.Body, &stopping};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl to web addresses: the server's address is a setting, and libcurl may
    // understand other schemes too, such as file.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // a thread of its own: no alarm for name lookups
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls the progress function only with this switched off; without it a stop would
    // have to wait for the timeout.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // libcurl writes into this buffer during the transfer, so it must live until the handle is
    // cleaned up. It may stay empty on a failure, and then the general text for the code is used.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    if (mime) curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    const CURLcode done = curl_easy_perform(curl);
    // An HTTP error such as 404 is still CURLE_OK here: the server did answer, and the caller
    // judges the status.
    if (done == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.Status);
    else
        answer.Failure = error[0] ? error : curl_easy_strerror(done);
    curl_easy_cleanup(curl);
    return answer;
}

void AddField(curl_mime* mime, const char* name, const std::string& value, const char* fileName = nullptr) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, name);
    // The length is passed because a recording is read as binary and may hold zero bytes; libcurl
    // copies the data, so value need not outlive the call.
    curl_mime_data(part, value.data(), value.size());
    // A file name turns the part into a file upload in the form; the other fields go as plain
    // values.
    if (fileName) curl_mime_filename(part, fileName);
}

std::optional<std::string> ReadRun(const std::filesystem::path& file, std::string& why) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        why = "запись не читается: " + error.message();
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is never loaded into memory.
    if (size > kMaxRunBytes) {
        why = "запись длиннее, чем берёт сервер";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened ends here too. An empty one passes as an empty text, which
    // Deliver turns down.
    if (!in && !in.eof()) {
        why = "запись не читается";
        return std::nullopt;
    }
    return text.str();
}

// A text of the server's as a row can show it: escaped, and cut to a line.
std::string Said(const json& body, const char* field) {
    // The caller must have made sure that body is an object. A field that is absent or not a
    // string gives an empty text, which matches none of the states Deliver looks for.
    const auto it = body.find(field);
    return it != body.end() && it->is_string() ? Printable(it->get<std::string>(), kShownBytes) : std::string();
}

// Sixty ticks make a second, and leftover ticks are dropped: 7500 ticks are 125 seconds, shown as
// 2:05.
std::string PlayTime(std::int64_t ticks) {
    const long long seconds = ticks / 60;
    return std::to_string(seconds / 60) + (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60);
}

// A file that does not exist yet gives no lines, so the first key needs no special case.
std::vector<std::string> KeyLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::size_t read = 0;
    while (std::getline(in, line) && (read += line.size() + 1) <= kMaxKeysFileBytes) lines.push_back(line);
    return lines;
}

}  // namespace

std::string KeptPlayerKey(const std::filesystem::path& keysFile, const std::string& server, const std::string& name) {
    // The closing tab belongs to the prefix, so a name that merely begins another one does not
    // match: Ann does not find the key of Anna.
    const std::string prefix = Trimmed(server) + '\t' + name + '\t';
    for (const std::string& line : KeyLines(keysFile))
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    return {};
}

void KeepPlayerKey(const std::filesystem::path& keysFile, const std::string& server, const std::string& name,
                   const std::string& key) {
    std::string text;
    const std::string prefix = Trimmed(server) + '\t' + name + '\t';
    // Leaves out the former line for this server and name, so the new key replaces the old one;
    // lines of other names and servers are copied as they are.
    for (const std::string& line : KeyLines(keysFile))
        if (!line.starts_with(prefix)) text += line + '\n';
    text += prefix + key + '\n';
    MakeFolder(keysFile.parent_path());
    // mkstemp's 0600 stays: the key is the name's password
    std::string temporary = keysFile.string() + ".XXXXXX";
    // The temporary file is made in the same folder as the real one, because rename replaces a
    // file in one step only within a file system.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw KeepError(keysFile.string() + ": cannot be written: " + std::strerror(errno));
    // The data is synced before the rename; otherwise a crash could leave the new name on a file
    // whose contents never reached the disk. A short write counts as a failure.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // Saved at once, since close may change errno.
    const int writeError = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), keysFile.c_str()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        throw KeepError(keysFile.string() + ": cannot be written: " + std::strerror(error));
    }
}

// The static makes libcurl's global setup run once per process, before the first worker can use
// it. The thread starts in the body, when the members Work reads are already built.
OnlineRuns::OnlineRuns(std::string server, std::filesystem::path keysFile, std::chrono::milliseconds pollEvery)
    : m_server(Trimmed(std::move(server))), m_keys(std::move(keysFile)), m_pollEvery(pollEvery) {
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)started;
    m_worker = std::thread([this] { Work(); });
}

OnlineRuns::~OnlineRuns() {
    {
        // The flag is set under the mutex so that the worker cannot test it, miss the notification
        // and then sleep for good. Jobs still queued are dropped.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

// The test, the new status and the queueing happen under one lock, so two quick calls for the same
// line queue it once.
void OnlineRuns::Send(const HallEntry& entry, const std::filesystem::path& runFile) {
    const std::string line = HallLine(entry);
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_status.find(line);
        // a refusal or a lost connection may be tried again; anything else is under way or done
        if (it != m_status.end() && it->second.Is != State::Failed && it->second.Is != State::Refused) return;
        m_status[line] = {State::Sending, "отправляется…"};
        ++m_changes;
        m_queue.push_back({line, entry, runFile});
    }
    m_wake.notify_all();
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

// Takes the mutex itself, as Set does, so neither may be called with it held.
bool OnlineRuns::Stopping() const {
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void OnlineRuns::Set(const std::string& line, Status::State is, std::string text) {
    std::lock_guard lock(m_mutex);
    m_status[line] = {is, std::move(text)};
    ++m_changes;
}

void OnlineRuns::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // Tested before the queue is touched: on leaving, waiting jobs are not started.
            if (m_stop) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs with the lock released, so the game's thread can read statuses and queue more while
        // the network is slow.
        Deliver(job);
    }
}

// Every way out records a status first, except a stop during the polling, when nobody is left to
// read it.
void OnlineRuns::Deliver(const Job& job) {
    const std::function<bool()> stopping = [this] { return Stopping(); };
    std::string why;
    const std::optional<std::string> run = ReadRun(job.RunFile, why);
    if (!run) return Set(job.Line, State::Failed, "не отправлена: " + why);
    // a run still being recorded (or cut by a crash) has no end line: the server could only refuse it
    const std::size_t last = run->rfind('\n', run->size() >= 2 ? run->size() - 2 : 0);
    // The search for the previous newline skips the final one. In an 8-byte text "a\nend 7\n" it
    // starts at index 6, finds the newline at 1 and compares the four characters from 2 on.
    if (run->empty() || run->back() != '\n' || run->compare(last == std::string::npos ? 0 : last + 1, 4, "end ") != 0)
        return Set(job.Line, State::Failed, "не отправлена: запись не закончена (пока игра идёт, её не отправить)");
    const std::string& name = job.Entry.Name;
    const std::string key = KeptPlayerKey(m_keys, m_server, name);

    curl_mime* mime = nullptr;
    {
        CURL* owner = curl_easy_init();  // a mime belongs to a handle only for its allocator
        mime = curl_mime_init(owner);
        AddField(mime, "run", *run, job.RunFile.filename().c_str());
        AddField(mime, "name", name);
        // A name without a kept key is sent without the field; the answer may then bring a key to
        // keep.
        if (!key.empty()) AddField(mime, "key", key);
        curl_easy_cleanup(owner);
    }
    // The form is read while the request runs, so it is freed only afterwards.
    const Answer sent = Request(m_server + "/runs", mime, stopping);
    curl_mime_free(mime);
    if (sent.Status == 0)
        return Set(job.Line, State::Failed, "не отправлена: сервер не ответил (" + Printable(sent.Failure) + ")");
    // With exceptions turned off, bad JSON yields a discarded value. Anything but an object is
    // turned away as well, because the fields are looked up by name below.
    const json body = json::parse(sent.Body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return Set(job.Line,
                   State::Failed,
                   "не отправлена: сервер ответил не по-своему (HTTP " + std::to_string(sent.Status) + ")");
    if (sent.Status != 200 && sent.Status != 201)
        return Set(job.Line, State::Refused, "сервер отказал: " + Said(body, "error"));
    const auto given = body.find("key");
    if (given != body.end() && given->is_string()) {
        // Hexadecimal digits only: a tab or a newline in the key would break the line format of
        // the key file. The key is stored before the id is examined, so it is kept even if the id
        // is missing.
        const std::string newKey = given->get<std::string>();
        if (newKey.empty() || newKey.size() > 128 ||
            newKey.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return Set(job.Line, State::Failed, "сервер прислал ключ игрока не по-своему");
        try {
            KeepPlayerKey(m_keys, m_server, name, newKey);
        } catch (const KeepError& e) {
            // the name is the player's on the server only with its key: said, and the run stays sent
            std::fprintf(
                stderr, "talverines: the player key for '%s' is lost: %s\n", Printable(name).c_str(), e.what());
        }
    }
    const auto id = body.find("id");
    if (id == body.end() || !id->is_number_integer())
        return Set(job.Line, State::Failed, "не отправлена: сервер не назвал номер записи");
    const std::string runUrl = m_server + "/runs/" + std::to_string(id->get<std::int64_t>());
    Set(job.Line, State::Checking, "сервер проверяет…");

    // With the default pause of one second, 600 polls take at least ten minutes.
    for (int poll = 0; poll < kMaxPolls; ++poll) {
        const Answer asked = Request(runUrl, nullptr, stopping);
        const json answer = json::parse(asked.Body, nullptr, false);
        // A poll that fails or gets another status is no verdict: the loop just asks again after
        // the pause.
        if (asked.Status == 200 && answer.is_object()) {
            const std::string state = Said(answer, "state");
            if (state == "refused") return Set(job.Line, State::Refused, "сервер отказал: " + Said(answer, "verdict"));
            if (state == "accepted") {
                // the row's own game among those the server ranked, by where the recording ends it
                const auto games = answer.find("games");
                if (games != answer.end() && games->is_array())
                    for (const json& game : *games)
                        if (game.value("end_tick", std::int64_t{-1}) == job.Entry.EndTick)
                            return Set(job.Line,
                                       State::Accepted,
                                       "сервер: принята, фраги " + std::to_string(game.value("frags", 0)) + ", " +
                                           PlayTime(game.value("ticks", std::int64_t{0})));
                return Set(job.Line, State::Accepted, "сервер: принята, игра не в его таблице");
            }
        }
        std::unique_lock lock(m_mutex);
        // Waits on the condition and does not sleep, so the destructor ends the pause at once.
        // Send's notification wakes it too, but the predicate then sends it back to wait out the
        // rest.
        if (m_wake.wait_for(lock, m_pollEvery, [this] { return m_stop; })) return;
    }
    // The status stays at checking, so Send will not queue this line again.
    Set(job.Line, State::Checking, "сервер ещё проверяет: смотрите его таблицу");
}
