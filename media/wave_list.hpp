// DXWaveList1: the six sounds by index, each looped; Play restarts one from its first sample,
// Stop stops it. Without a sound device both do nothing.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio.hpp"

// A stored sound that is not Ogg Vorbis. what() is the game's own message, "Wave is invalid";
// Reason() says what was wrong with which wave.
class EWaveError : public std::runtime_error {
public:
    explicit EWaveError(std::string reason) : std::runtime_error("Wave is invalid"), m_reason(std::move(reason)) {}
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_reason;
};

// What the identification header of an Ogg Vorbis stream says.
struct WaveInfo {
    int Channels = 0;
    int RateHz = 0;
};

// Checks that the file starts an Ogg Vorbis stream (the first page, whole, holding the Vorbis
// identification header: 1 or 2 channels at a sane rate) and throws EWaveError naming the fault
// otherwise. It holds with or without a sound device; the device's decoder reads the rest.
WaveInfo ParseOggVorbis(std::span<const std::uint8_t> file);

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
    // Loads every wave into the device, the music streamed; "Wave is invalid" for one that is not Ogg
    // Vorbis. With no waves at all (a program that carries no sounds), an item for every wave of the
    // catalogue that plays nothing.
    TDXWaveList(platform::Audio& audio, std::span<const std::span<const std::uint8_t>> waves);
    std::vector<TWaveCollectionItem> Items;
};

// The catalogue's waves, in this order (media/sounds.hpp has the game's own).
enum GameWave : int {
    kWaveShot,  // VistrelPl1: the player's volley and every enemy shot
    kWaveMusic,
    kWaveBlast,     // Взрыв1
    kWaveRicochet,  // Рикошет1
    kWavePowerUp,   // PowerUp1
    kWaveRocket,    // Выстрел рокета1
    kWaveCount
};
