/*
 * Turns a ghost lap into a little-endian byte string and back, and moves it to and from disk.
 * Saving creates the folder, encodes the lap and writes it atomically. Loading looks for the file,
 * reads it up to a size limit, decodes it, then checks that the lap belongs to this track and step
 * length. Decoding holds each count against its limit and the bytes left before it reads or
 * allocates by it. The writer and the decoder must agree field by field, so a change to one needs
 * the same change in the other.
 */
#include "game/ghost/GhostFile.h"

#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/platform/SafeFile.h"

namespace game {
namespace {

constexpr std::uint8_t kMagic[8] = {'N', 'K', 'G', 'H', 'O', 'S', 'T', 0x1A};
constexpr std::size_t kMaxNameBytes = 64;
// Three for the position and four for the rotation, so a pose takes 28 bytes.
constexpr std::size_t kPoseFloats = 7;

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void U16(std::uint16_t v) { Raw(v, 2); }
    void U32(std::uint32_t v) { Raw(v, 4); }
    // Copies the bit pattern rather than converting the value, so a float survives a save and load
    // exactly; LoadGhost's comparison of step lengths relies on that.
    void F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        Raw(v, 4);
    }

private:
    // Lowest byte first whatever the machine's own order: 0x0102 with n = 2 is written as 02 01.
    void Raw(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Reads forwards; every read checks the bytes are there first.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : m_Bytes(b) {}
    // Subtracts instead of adding n to the position, so a huge n cannot wrap round and pass. The
    // difference itself cannot wrap, because m_At moves only over bytes the caller has checked.
    bool Has(std::size_t n) const { return m_Bytes.size() - m_At >= n; }
    std::size_t left() const { return m_Bytes.size() - m_At; }
    // Does no check itself: call Has(n) first. n is at most 4, the width of the result.
    std::uint32_t U(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(m_Bytes[m_At + static_cast<std::size_t>(i)]) << (8 * i);
        m_At += static_cast<std::size_t>(n);
        return v;
    }
    float F32() {
        const std::uint32_t v = U(4);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::span<const std::uint8_t> Take(std::size_t n) {
        auto s = m_Bytes.subspan(m_At, n);
        m_At += n;
        return s;
    }

private:
    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_At = 0;
};

bool NameChar(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

engine::Error Cut(const char* what) { return {std::string("the file is cut short (in the ") + what + ")"}; }

}  // namespace

// Has to grow with the format: 8 + 2 + 2 + 64 + 4 + 4 + 2 + 1024 + 4 + 420000 = 421114 bytes. A
// field left out here would make DecodeGhost and LoadGhost refuse the longest laps.
std::size_t MaxGhostFileBytes() {
    return sizeof kMagic + 2 + 2 + kMaxNameBytes + 4 + 4 + 2 + 4 * kMaxGhostCheckpoints + 4 +
           4 * kPoseFloats * kMaxGhostPoses;
}

// Expects a lap within the format's limits: the name's length and the checkpoint count are
// narrowed to 16 bits here without a check.
std::vector<std::uint8_t> EncodeGhost(const GhostLap& lap) {
    Writer w;
    // The fixed fields take 26 bytes, so 64 covers them and the buffer does not grow while it is
    // filled.
    w.bytes.reserve(64 + lap.trackName.size() + 4 * lap.checkpointSteps.size() + 28 * lap.poses.size());
    w.bytes.insert(w.bytes.end(), std::begin(kMagic), std::end(kMagic));
    w.U16(kGhostFormatVersion);
    w.U16(static_cast<std::uint16_t>(lap.trackName.size()));
    w.bytes.insert(w.bytes.end(), lap.trackName.begin(), lap.trackName.end());
    w.F32(lap.stepSeconds);
    w.F32(lap.lapSeconds);
    w.U16(static_cast<std::uint16_t>(lap.checkpointSteps.size()));
    for (std::uint32_t s : lap.checkpointSteps) w.U32(s);
    w.U32(static_cast<std::uint32_t>(lap.poses.size()));
    // The rotation goes out with w first, the order in which DecodeGhost hands the floats to the
    // quaternion's constructor.
    for (const GhostPose& p : lap.poses)
        for (float f : {p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x, p.rotation.y,
                        p.rotation.z})
            w.F32(f);
    // The move is needed: returning a member of a local object would otherwise copy the whole
    // vector.
    return std::move(w.bytes);
}

engine::Result<GhostLap> DecodeGhost(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MaxGhostFileBytes()) return engine::Error{"the file is larger than a ghost file can be"};
    Reader r(bytes);
    if (!r.Has(sizeof kMagic) || std::memcmp(r.Take(sizeof kMagic).data(), kMagic, sizeof kMagic) != 0)
        return engine::Error{"not a ghost file"};
    if (!r.Has(2)) return Cut("header");
    if (const std::uint32_t version = r.U(2); version != kGhostFormatVersion)
        return engine::Error{"format version " + std::to_string(version) + ", this game reads version " +
                             std::to_string(kGhostFormatVersion)};
    GhostLap lap;
    if (!r.Has(2)) return Cut("header");
    const std::size_t nameLength = r.U(2);
    if (nameLength == 0 || nameLength > kMaxNameBytes) return engine::Error{"a track name of a bad length"};
    if (!r.Has(nameLength)) return Cut("track name");
    for (std::uint8_t c : r.Take(nameLength)) {
        if (!NameChar(c)) return engine::Error{"a track name with a character no track name has"};
        lap.trackName.push_back(static_cast<char>(c));
    }
    // Covers the two floats and the checkpoint count read below: 4 + 4 + 2 bytes.
    if (!r.Has(10)) return Cut("header");
    lap.stepSeconds = r.F32();
    lap.lapSeconds = r.F32();
    // Phrased as "not in range" so that NaN, for which each comparison is false, is refused too.
    if (!(lap.stepSeconds > 0 && lap.stepSeconds <= 1)) return engine::Error{"a step length that is no step"};
    // Infinity is above 0, hence the second test.
    if (!(lap.lapSeconds > 0) || !std::isfinite(lap.lapSeconds)) return engine::Error{"a lap time that is no time"};
    const std::size_t checkpoints = r.U(2);
    if (checkpoints > kMaxGhostCheckpoints) return engine::Error{"more checkpoints than a track has"};
    // The extra 4 bytes are the pose count that follows the checkpoints.
    if (!r.Has(4 * checkpoints + 4)) return Cut("checkpoints");
    lap.checkpointSteps.reserve(checkpoints);
    for (std::size_t i = 0; i < checkpoints; ++i) lap.checkpointSteps.push_back(r.U(4));
    const std::size_t poses = r.U(4);
    if (poses == 0 || poses > kMaxGhostPoses) return engine::Error{"a pose count out of range"};
    // Tested before the resize below, so a short file claiming 15000 poses costs no allocation for
    // them.
    if (!r.Has(4 * kPoseFloats * poses)) return Cut("poses");
    // Has to wait until the pose count is known. Two checkpoints may share a step; only a step
    // backwards is refused.
    for (std::size_t i = 0; i < checkpoints; ++i)
        if (lap.checkpointSteps[i] >= poses || (i > 0 && lap.checkpointSteps[i] < lap.checkpointSteps[i - 1]))
            return engine::Error{"checkpoint steps out of order or past the lap"};
    lap.poses.resize(poses);
    for (GhostPose& p : lap.poses) {
        float f[kPoseFloats];
        for (float& x : f) x = r.F32();
        // The first three floats are the position, the other four the rotation. A unit
        // quaternion's components lie within -1..1, and 1.01 leaves room for rounding.
        for (std::size_t i = 0; i < kPoseFloats; ++i)
            if (!std::isfinite(f[i]) || (i < 3 && std::abs(f[i]) > kMaxGhostCoordinate) || (i >= 3 && std::abs(f[i]) > 1.01f))
                return engine::Error{"a pose outside the world"};
        p.position = {f[0], f[1], f[2]};
        p.rotation = glm::quat(f[3], f[4], f[5], f[6]);
    }
    if (r.left() != 0) return engine::Error{"bytes after the last pose"};
    return lap;
}

std::filesystem::path GhostFilePath(const std::filesystem::path& dataFolder, const std::string& trackName) {
    return dataFolder / "BinaryTrackRecordData" / (trackName + ".ghost");
}

engine::Result<std::optional<GhostLap>> LoadGhost(const std::filesystem::path& path, const std::string& trackName,
                                                  float stepSeconds) {
    // Asks about the entry itself, not a link's target. A link to nothing therefore counts as
    // present and goes on to the read, which refuses links, instead of passing for "no ghost yet".
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return engine::Error{path.string() + ": " + ec.message()};
    if (!std::filesystem::exists(status)) return std::optional<GhostLap>{};
    auto bytes = engine::ReadFileBounded(path, MaxGhostFileBytes(), engine::Links::Refuse);
    if (!bytes) return engine::Error{bytes.error()};
    auto lap = DecodeGhost(*bytes);
    if (!lap) return engine::Error{path.string() + ": " + lap.error()};
    if (lap->trackName != trackName)
        return engine::Error{path.string() + ": the ghost of another track (" + lap->trackName + ")"};
    // The ghost advances one pose per fixed step, so a lap recorded at 0.02 s and replayed at 0.01
    // s would run twice as fast.
    if (lap->stepSeconds != stepSeconds)
        return engine::Error{path.string() + ": recorded at another step length (" + std::to_string(lap->stepSeconds) +
                             " s)"};
    return std::optional<GhostLap>(std::move(*lap));
}

engine::Status SaveGhost(const std::filesystem::path& path, const GhostLap& lap) {
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return engine::Error{path.parent_path().string() + ": " + ec.message()};
    const auto bytes = EncodeGhost(lap);
    return engine::WriteFileAtomically(path, bytes);
}

}  // namespace game
