// The wave list: checks each stored wave, hands it to the sound device once, and plays it by index.
#include "media/wave_list.hpp"

#include <cstring>

namespace {

std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

constexpr std::size_t kPageHeaderBytes = 27;  // up to the segment table
constexpr std::size_t kIdentificationBytes = 30;
constexpr std::uint8_t kFirstPage = 0x02;

}  // namespace

WaveInfo ParseOggVorbis(std::span<const std::uint8_t> file) {
    if (file.size() < kPageHeaderBytes || std::memcmp(file.data(), "OggS", 4) != 0)
        throw EWaveError("no Ogg page at the start of its " + std::to_string(file.size()) + " bytes");
    if (file[4] != 0) throw EWaveError("Ogg version " + std::to_string(file[4]));
    if ((file[5] & kFirstPage) == 0) throw EWaveError("the first page does not start a stream");
    const std::size_t segments = file[26];
    const std::size_t packet = kPageHeaderBytes + segments;
    if (segments == 0) throw EWaveError("the first page is empty");
    if (packet > file.size())
        throw EWaveError("the first page's " + std::to_string(segments) + " segments run past the end");
    // the identification header is a packet of its own, in one segment of the first page
    if (file[kPageHeaderBytes] != kIdentificationBytes || packet + kIdentificationBytes > file.size())
        throw EWaveError("no Vorbis identification header on the first page");
    const auto header = file.subspan(packet, kIdentificationBytes);
    if (header[0] != 1 || std::memcmp(header.data() + 1, "vorbis", 6) != 0)
        throw EWaveError("the stream is not Vorbis");
    if (Read32(header, 7) != 0) throw EWaveError("Vorbis version " + std::to_string(Read32(header, 7)));
    if ((header[29] & 1) == 0) throw EWaveError("the identification header has no framing bit");
    WaveInfo info;
    info.Channels = header[11];
    const std::uint32_t rate = Read32(header, 12);
    if (info.Channels < 1 || info.Channels > 2) throw EWaveError(std::to_string(info.Channels) + " channels");
    if (rate < 1000 || rate > 192000) throw EWaveError("sample rate " + std::to_string(rate));
    info.RateHz = static_cast<int>(rate);
    return info;
}

void TWaveCollectionItem::Play(bool /*wait*/) { m_audio->Play(m_index); }

void TWaveCollectionItem::Stop() { m_audio->Stop(m_index); }

TDXWaveList::TDXWaveList(platform::Audio& audio, std::span<const std::span<const std::uint8_t>> waves) {
    if (waves.empty()) {
        for (int index = 0; index < kWaveCount; ++index) Items.emplace_back(audio, index);
        return;
    }
    Items.reserve(waves.size());
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const int index = static_cast<int>(i);
        try {
            ParseOggVorbis(waves[i]);
        } catch (const EWaveError& e) {
            throw EWaveError("wave " + std::to_string(index) + ": " + e.Reason());
        }
        // 55 s of music is 9.7 MB decoded: it is decoded as it plays; a cue must start at once
        if (index == kWaveMusic)
            audio.LoadStreamed(index, waves[i]);
        else
            audio.Load(index, waves[i]);
        Items.emplace_back(audio, index);
    }
}
