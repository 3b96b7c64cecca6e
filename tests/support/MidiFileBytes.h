#pragma once
// Standard MIDI Files written byte by byte, for tests: a track is a list of
// (delta ticks, event bytes); the chunks are laid out as the format says, so
// a test can also cut or bend them to make a malformed file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

inline void AppendBig(Bytes& out, std::uint32_t v, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The format's variable-length quantity: seven bits a byte, high bit "more".
inline void AppendVariable(Bytes& out, std::uint32_t v) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--) out.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

class MidiTrackBytes {
public:
    MidiTrackBytes& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        AppendVariable(m_Data, delta);
        m_Data.insert(m_Data.end(), bytes);
        return *this;
    }
    MidiTrackBytes& NoteOn(std::uint32_t delta, int note, int velocity = 100, int channel = 0) {
        return Event(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note),
                             static_cast<std::uint8_t>(velocity)});
    }
    MidiTrackBytes& NoteOff(std::uint32_t delta, int note, int channel = 0) {
        return Event(delta, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 0});
    }
    // Microseconds per quarter note.
    MidiTrackBytes& Tempo(std::uint32_t delta, std::uint32_t us) {
        return Event(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                             static_cast<std::uint8_t>(us)});
    }
    MidiTrackBytes& End(std::uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
    // The chunk: "MTrk", its length, its events.
    Bytes Chunk() const {
        Bytes out{'M', 'T', 'r', 'k'};
        AppendBig(out, static_cast<std::uint32_t>(m_Data.size()), 4);
        out.insert(out.end(), m_Data.begin(), m_Data.end());
        return out;
    }

private:
    Bytes m_Data;
};

inline Bytes MidiFile(int format, int ticksPerQuarter, const std::vector<MidiTrackBytes>& tracks) {
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    AppendBig(out, static_cast<std::uint32_t>(format), 2);
    AppendBig(out, static_cast<std::uint32_t>(tracks.size()), 2);
    AppendBig(out, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    for (const MidiTrackBytes& t : tracks) {
        const Bytes chunk = t.Chunk();
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
