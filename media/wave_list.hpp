// DXWaveList1: the six sounds by index, each looped; Play restarts one from its first sample,
// Stop stops it. Without a sound device both do nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio.hpp"

class TWaveCollectionItem {
public:
    TWaveCollectionItem(platform::Audio* audio, int index) : m_audio(audio), m_index(index) {}
    void Play(bool wait);  // the wait flag has no effect on a looped wave
    void Stop();
private:
    platform::Audio* m_audio;  // not owned; null when silent
    int m_index;
};

class TDXWaveList {
public:
    // Loads every wave of the catalogue into the device; "Wave is invalid" for one that is not RIFF WAVE.
    TDXWaveList(platform::Audio* audio, std::span<const std::span<const std::uint8_t>> waves);
    std::vector<TWaveCollectionItem> Items;
};

// The game's six stored waves, by index.
std::span<const std::span<const std::uint8_t>> GameWaves();
