/*
 * Reads a whole Standard MIDI File from memory into channel messages stamped in seconds. The
 * header gives the time division, then each track chunk is decoded separately into messages and
 * tempo changes that still carry ticks. Only when every track is read are both lists merged and
 * sorted, because a tempo change in one track affects the timing of the others. A final pass in
 * tick order converts ticks to seconds. An error at any stage abandons the whole take.
 */
#include "engine/midi/StandardMidiFile.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/platform/SafeFile.h"

namespace engine {

namespace {

// 120 beats per minute, the format's default until a tempo event says otherwise.
constexpr double kDefaultMicrosecondsPerQuarter = 500000;

// A message with its sort key: tick first, then track, then position within the track.
struct TickedMessage {
    std::uint64_t tick = 0;
    std::size_t track = 0;
    std::size_t sequence = 0;
    TimedMidiMessage message;
};

// Reads big-endian numbers and variable-length quantities over a bounded
// span, remembering the first failure.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}
    std::size_t position() const { return m_Pos; }
    std::size_t left() const { return m_Bytes.size() - m_Pos; }
    bool AtEnd() const { return m_Pos >= m_Bytes.size(); }

    std::optional<std::uint8_t> Byte() {
        if (AtEnd()) return std::nullopt;
        return m_Bytes[m_Pos++];
    }
    // Checks the length before reading, so a failure consumes nothing. A count above 4 would push
    // the first bytes out of the 32-bit result.
    std::optional<std::uint32_t> Big(int count) {
        if (left() < static_cast<std::size_t>(count)) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 8) | m_Bytes[m_Pos++];
        return v;
    }
    // At most four bytes, as the format allows (values below 2^28).
    std::optional<std::uint32_t> Variable() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            auto b = Byte();
            if (!b) return std::nullopt;
            // Seven bits per byte, highest group first; a set top bit means another byte follows.
            // 81 48 gives (1 << 7) | 72 = 200.
            v = (v << 7) | (*b & 0x7F);
            if (!(*b & 0x80)) return v;
        }
        return std::nullopt;
    }
    // Take and Skip do not check n themselves: callers compare it with left() first.
    std::span<const std::uint8_t> Take(std::size_t n) {
        auto s = m_Bytes.subspan(m_Pos, n);
        m_Pos += n;
        return s;
    }
    void Skip(std::size_t n) { m_Pos += n; }

private:
    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Pos = 0;
};

int ChannelDataBytes(std::uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

struct Tempo {
    std::uint64_t tick;
    double microsecondsPerQuarter;
};

struct TrackResult {
    std::vector<TickedMessage> messages;
    std::vector<Tempo> tempos;
    std::uint64_t endTick = 0;
};

// One track chunk's events. The error text says what and where, in the chunk.
Result<TrackResult> ReadTrack(std::span<const std::uint8_t> data, std::size_t track) {
    TrackResult out;
    Reader r(data);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    std::size_t sequence = 0;
    auto fail = [&](const std::string& what) {
        return Error{"track " + std::to_string(track + 1) + ": " + what + " at byte " + std::to_string(r.position())};
    };
    while (!r.AtEnd()) {
        auto delta = r.Variable();
        if (!delta) return fail("a delta time that is cut off or longer than four bytes");
        tick += *delta;
        auto first = r.Byte();
        if (!first) return fail("a delta time with no event after it");
        const std::uint8_t b = *first;
        if (b == 0xFF) {
            auto type = r.Byte();
            // A missing type leaves length empty too, so the one test below covers both and *type
            // can be read after it.
            auto length = type ? r.Variable() : std::nullopt;
            if (!length || *length > r.left()) return fail("a meta event longer than its track");
            auto body = r.Take(*length);
            if (*type == 0x2F) {
                out.endTick = tick;
                return out;  // end of track: what follows inside the chunk is not this track's
            }
            if (*type == 0x51) {
                if (*length != 3) return fail("a tempo event that is not three bytes");
                // Three bytes, highest first: 07 A1 20 is 500000 microseconds per quarter note, or
                // 120 beats per minute.
                const double us = (body[0] << 16) | (body[1] << 8) | body[2];
                if (us <= 0) return fail("a tempo of zero");
                out.tempos.push_back({tick, us});
            }
            running = 0;  // meta and system events cancel running status
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            auto length = r.Variable();
            if (!length || *length > r.left()) return fail("a system-exclusive event longer than its track");
            r.Skip(*length);
            running = 0;
            continue;
        }
        // F0, F7 and FF were handled above, so this refuses the remaining system bytes, F1 to F6
        // and F8 to FE.
        if (b > 0xF0) return fail("a system message that a file cannot hold");
        TimedMidiMessage m;
        std::uint8_t status = b;
        if (b & 0x80) {
            running = b;
        } else {
            if (!running) return fail("running status with no status before it");
            status = running;
        }
        m.bytes[0] = status;
        m.size = static_cast<std::uint8_t>(1 + ChannelDataBytes(status));
        int from = 1;
        // Under running status b is data, not a status. After a note-on status 90, the bytes 3C 64
        // store 3C here, and the loop then reads only 64.
        if (!(b & 0x80)) m.bytes[from++] = b;  // the first data byte was already read
        for (; from < m.size; ++from) {
            auto d = r.Byte();
            if (!d) return fail("a channel message cut off");
            if (*d & 0x80) return fail("a status byte where a data byte must be");
            m.bytes[static_cast<std::size_t>(from)] = *d;
        }
        out.messages.push_back({tick, track, sequence++, m});
    }
    // A track that ends with its chunk but without its end-of-track event:
    // common enough in files written by hand that refusing it would help nobody.
    out.endTick = tick;
    return out;
}

}  // namespace

Result<MidiTake> ParseStandardMidiFile(std::span<const std::uint8_t> bytes, const std::string& name) {
    auto error = [&](const std::string& what) { return Error{name + ": " + what}; };
    Reader r(bytes);
    auto id = r.Big(4);
    auto headerLength = id ? r.Big(4) : std::nullopt;
    if (!id || *id != 0x4D546864) return error("not a MIDI file (no MThd header)");
    if (!headerLength || *headerLength < 6 || *headerLength > r.left()) return error("a header cut off");
    // The header length test above guarantees these six bytes, so the results are dereferenced
    // unchecked. Each declarator is evaluated fully before the next, which keeps the reads in file
    // order.
    const std::uint32_t format = *r.Big(2), tracks = *r.Big(2), division = *r.Big(2);
    // A header may be longer than six bytes; the extra is stepped over so that the first chunk
    // starts in the right place.
    r.Skip(*headerLength - 6);
    if (format > 1) return error("format " + std::to_string(format) + " (only formats 0 and 1 are played)");
    if (format == 0 && tracks != 1) return error("format 0 with " + std::to_string(tracks) + " tracks");
    if (tracks == 0) return error("no tracks");
    if (division == 0) return error("a time division of zero");

    // Ticks to seconds: ticks per quarter note with the tempo map, or SMPTE
    // frames (the high byte a negative frame rate) with ticks per frame.
    double secondsPerTickSmpte = 0;
    if (division & 0x8000) {
        // Division E728 has the high byte E7, which is -25 as a signed byte: 25 frames per second
        // with 40 ticks each, so a tick lasts 0.001 s.
        const int fps = -static_cast<std::int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return error("an SMPTE time division of zero");
        secondsPerTickSmpte = 1.0 / (fps == 29 ? 29.97 : fps) / perFrame;
    }

    std::vector<TickedMessage> all;
    std::vector<Tempo> tempos;
    std::uint64_t endTick = 0;
    std::size_t found = 0;
    // Counts only track chunks against the header's number. A skipped chunk still consumes at
    // least its eight header bytes, so the loop ends even when tracks are missing.
    while (found < tracks) {
        if (r.left() < 8) return error("track " + std::to_string(found + 1) + " of " + std::to_string(tracks) + " missing");
        const std::uint32_t chunk = *r.Big(4), length = *r.Big(4);
        if (length > r.left())
            return error("a chunk of " + std::to_string(length) + " bytes where " + std::to_string(r.left()) +
                         " are left");
        auto data = r.Take(length);
        if (chunk != 0x4D54726B) continue;  // not MTrk: skipped, as the format allows
        auto track = ReadTrack(data, found);
        if (!track) return error(track.error());
        all.insert(all.end(), track->messages.begin(), track->messages.end());
        tempos.insert(tempos.end(), track->tempos.begin(), track->tempos.end());
        endTick = std::max(endTick, track->endTick);
        ++found;
    }

    // Stable, so of several tempo changes at one tick the one read last takes effect.
    std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    // Track and sequence together are unique, so no two messages compare equal and the order is
    // fully determined without a stable sort.
    std::sort(all.begin(), all.end(), [](const TickedMessage& a, const TickedMessage& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.track != b.track) return a.track < b.track;
        return a.sequence < b.sequence;
    });
    const double ticksPerQuarter = division & 0x7FFF;
    std::size_t nextTempo = 0;
    std::uint64_t tempoTick = 0;
    double tempoSeconds = 0, usPerQuarter = kDefaultMicrosecondsPerQuarter;
    // Must be called with ticks that never decrease: nextTempo only moves forward, and the
    // unsigned tick - tempoTick would wrap for an earlier tick. tempoSeconds holds the time up to
    // the last tempo change passed. With 480 ticks per quarter and a change to 250000 at tick 960,
    // tick 960 falls at 1.0 s and tick 1440 at 1.0 + 0.25 = 1.25 s.
    auto secondsAt = [&](std::uint64_t tick) {
        if (secondsPerTickSmpte > 0) return static_cast<double>(tick) * secondsPerTickSmpte;
        while (nextTempo < tempos.size() && tempos[nextTempo].tick <= tick) {
            tempoSeconds += static_cast<double>(tempos[nextTempo].tick - tempoTick) * usPerQuarter / 1e6 / ticksPerQuarter;
            tempoTick = tempos[nextTempo].tick;
            usPerQuarter = tempos[nextTempo].microsecondsPerQuarter;
            ++nextTempo;
        }
        return tempoSeconds + static_cast<double>(tick - tempoTick) * usPerQuarter / 1e6 / ticksPerQuarter;
    };
    MidiTake take;
    take.messages.reserve(all.size());
    for (TickedMessage& m : all) {
        m.message.seconds = secondsAt(m.tick);
        take.messages.push_back(m.message);
    }
    // Comes after the loop because endTick is at or past every message's tick, which keeps the
    // calls to secondsAt in order.
    take.lengthSeconds = secondsAt(endTick);
    return take;
}

Result<MidiTake> ReadStandardMidiFile(const std::string& path) {
    auto bytes = ReadFileBounded(path, kMaxMidiFileBytes);
    if (!bytes) return Error{bytes.error()};
    if (bytes->size() > kMaxMidiFileBytes)
        return Error{path + ": larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MiB, not a take to play"};
    return ParseStandardMidiFile(*bytes, path);
}

}  // namespace engine
