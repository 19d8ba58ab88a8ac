// The digest a recorded game keeps every 60 ticks: a 64-bit FNV-1a hash over exactly the lines
// the simulator's trace prints for that tick, made without writing them anywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "session/replay_file.hpp"
#include "session/trace.hpp"

class TraceDigest {
public:
    TraceDigest();  // throws std::runtime_error when the hashing stream cannot be made
    ~TraceDigest();
    TraceDigest(const TraceDigest&) = delete;
    TraceDigest& operator=(const TraceDigest&) = delete;

    std::uint64_t Of(std::int64_t tick, const TSpriteEngine& engine, const TPictureCollection& images,
                     const std::vector<SoundCall>& calls);

private:
    Fnv1a64 m_hash;
    std::FILE* m_stream;  // writes into m_hash; its buffer is made once
};
