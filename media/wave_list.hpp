// DXWaveList1: the six sounds by index, each looped; Play restarts one from its first sample,
// Stop stops it. Without a sound device both do nothing.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio.hpp"

// A stored sound that is not a RIFF WAVE. what() is the game's own message, "Wave is invalid";
// Reason() says what was wrong with which wave.
class EWaveError : public std::runtime_error {
public:
    explicit EWaveError(std::string reason) : std::runtime_error("Wave is invalid"), m_reason(std::move(reason)) {}
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_reason;
};

// What the format chunk of a RIFF WAVE says and where its samples are.
struct WaveInfo {
    int Channels = 0;
    int RateHz = 0;
    int BitsPerSample = 0;
    std::size_t DataOffset = 0;  // from the start of the file
    std::size_t DataBytes = 0;
};

// Checks the RIFF/WAVE/fmt /data structure (PCM, 8 or 16 bits, every chunk inside the file) and
// throws EWaveError naming the fault otherwise. It holds with or without a sound device.
WaveInfo ParseRiffWave(std::span<const std::uint8_t> file);

class TWaveCollectionItem {
public:
    TWaveCollectionItem(platform::Audio& audio, int index) : m_audio(&audio), m_index(index) {}
    void Play(bool wait);  // the wait flag has no effect on a looped wave
    void Stop();

private:
    platform::Audio* m_audio;  // not owned; the silent device when there is none
    int m_index;
};

class TDXWaveList {
public:
    // Loads every wave of the catalogue into the device; "Wave is invalid" for one that is not RIFF WAVE.
    TDXWaveList(platform::Audio& audio, std::span<const std::span<const std::uint8_t>> waves);
    std::vector<TWaveCollectionItem> Items;
};

// The game's stored waves, in this order.
std::span<const std::span<const std::uint8_t>> GameWaves();
// The phrase the session plays over the music when the ship is gone for good: not a wave of the
// catalogue, so no tick starts or stops it.
std::span<const std::uint8_t> EndSting();
enum GameWave : int {
    kWaveShot,  // VistrelPl1: the player's volley and every enemy shot
    kWaveMusic,
    kWaveBlast,     // Взрыв1
    kWaveRicochet,  // Рикошет1
    kWavePowerUp,   // PowerUp1
    kWaveRocket,    // Выстрел рокета1
    kWaveCount
};
