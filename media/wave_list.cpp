// The wave list: checks each stored wave, hands it to the sound device once, and plays it by index.
#include "media/wave_list.hpp"

#include <cstring>

namespace {

std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool TagIs(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

WaveInfo ParseRiffWave(std::span<const std::uint8_t> file) {
    if (file.size() < 12 || !TagIs(file, 0, "RIFF") || !TagIs(file, 8, "WAVE"))
        throw EWaveError("no RIFF WAVE header in " + std::to_string(file.size()) + " bytes");
    const std::uint64_t riffEnd = std::uint64_t{8} + Read32(file, 4);
    if (riffEnd > file.size())
        throw EWaveError("RIFF size " + std::to_string(riffEnd - 8) + " runs past the file's " +
                         std::to_string(file.size()) + " bytes");
    WaveInfo info;
    bool haveFormat = false, haveData = false;
    std::uint64_t at = 12;
    while (at + 8 <= riffEnd && !(haveFormat && haveData)) {
        const std::size_t header = static_cast<std::size_t>(at);
        const std::uint64_t size = Read32(file, header + 4);
        const std::uint64_t body = at + 8;
        if (body + size > riffEnd)
            throw EWaveError("chunk at byte " + std::to_string(at) + " of " + std::to_string(size) +
                             " bytes runs past the end");
        if (TagIs(file, header, "fmt ")) {
            if (size < 16) throw EWaveError("format chunk of " + std::to_string(size) + " bytes");
            const auto b = static_cast<std::size_t>(body);
            const std::uint16_t tag = Read16(file, b);
            info.Channels = Read16(file, b + 2);
            info.RateHz = static_cast<int>(Read32(file, b + 4));
            info.BitsPerSample = Read16(file, b + 14);
            if (tag != 1) throw EWaveError("format " + std::to_string(tag) + " is not PCM");
            if (info.Channels < 1 || info.Channels > 2) throw EWaveError(std::to_string(info.Channels) + " channels");
            if (info.RateHz < 1000 || info.RateHz > 192000)
                throw EWaveError("sample rate " + std::to_string(info.RateHz));
            if (info.BitsPerSample != 8 && info.BitsPerSample != 16)
                throw EWaveError(std::to_string(info.BitsPerSample) + " bits per sample");
            haveFormat = true;
        } else if (TagIs(file, header, "data")) {
            if (!haveFormat) throw EWaveError("data chunk before the format chunk");
            info.DataOffset = static_cast<std::size_t>(body);
            info.DataBytes = static_cast<std::size_t>(size);
            haveData = true;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    if (!haveFormat) throw EWaveError("no format chunk");
    if (!haveData) throw EWaveError("no data chunk");
    return info;
}

void TWaveCollectionItem::Play(bool /*wait*/) { m_audio->Play(m_index); }

void TWaveCollectionItem::Stop() { m_audio->Stop(m_index); }

TDXWaveList::TDXWaveList(platform::Audio& audio, std::span<const std::span<const std::uint8_t>> waves) {
    Items.reserve(waves.size());
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const int index = static_cast<int>(i);
        try {
            ParseRiffWave(waves[i]);
        } catch (const EWaveError& e) {
            throw EWaveError("wave " + std::to_string(index) + ": " + e.Reason());
        }
        audio.Load(index, waves[i]);
        Items.emplace_back(audio, index);
    }
}
