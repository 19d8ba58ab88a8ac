/*
 * Sends the trace's text through a stdio stream whose write callback feeds a hash, so nothing is
 * stored or written out.
 */
#include "session/trace_digest.hpp"

#include <stdexcept>

namespace {
ssize_t HashWrite(void* cookie, const char* data, std::size_t size) {
    static_cast<Fnv1a64*>(cookie)->Add(data, size);
    return static_cast<ssize_t>(size);
}
}  // namespace

TraceDigest::TraceDigest() {
    cookie_io_functions_t functions{};
    functions.write = &HashWrite;
    m_stream = fopencookie(&m_hash, "w", functions);
    if (!m_stream) throw std::runtime_error("the state digest's stream cannot be made");
}

// Closing may still flush into m_hash, which outlives this body.
TraceDigest::~TraceDigest() { std::fclose(m_stream); }

std::uint64_t TraceDigest::Of(std::int64_t tick, const TSpriteEngine& engine, const TPictureCollection& images,
                              const std::vector<SoundCall>& calls) {
    // Without this, earlier ticks would leak into the digest.
    m_hash.Reset();
    WriteTrace(m_stream, tick, engine, images, calls);
    std::fflush(m_stream);  // every byte reaches the hash before it is read
    return m_hash.Value();
}
