#pragma once
// MS-NRBF messages assembled by hand, byte by byte from the format's record
// tables, so tests compare the codec against the format and not against itself.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

class NrbfBytes {
public:
    NrbfBytes& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    NrbfBytes& Int32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    NrbfBytes& Single(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return Int32(static_cast<std::int32_t>(u));
    }
    // Length in 7-bit groups, low group first, high bit = more follow.
    NrbfBytes& String(const std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            Byte(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        Byte(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Record type 0: root id, header id, major, minor.
    NrbfBytes& Header(std::int32_t root = 1, std::int32_t headerId = -1, std::int32_t major = 1, std::int32_t minor = 0) {
        return Byte(0).Int32(root).Int32(headerId).Int32(major).Int32(minor);
    }
    // Record type 12.
    NrbfBytes& Library(std::int32_t id, const std::string& name) { return Byte(12).Int32(id).String(name); }
    // Record type 6.
    NrbfBytes& StringRecord(std::int32_t id, const std::string& s) { return Byte(6).Int32(id).String(s); }
    NrbfBytes& Null() { return Byte(10); }
    NrbfBytes& Reference(std::int32_t id) { return Byte(9).Int32(id); }
    NrbfBytes& End() { return Byte(11); }

    // Record type 5 for the track record: members trackName (string),
    // laps (primitive Int32), time (primitive Single), name (string).
    NrbfBytes& TrackRecordClass(std::int32_t objectId = 1, std::int32_t libraryId = 2,
                                const std::string& className = "KartGame.Track.TrackRecord") {
        Byte(5).Int32(objectId).String(className).Int32(4);
        String("trackName").String("laps").String("time").String("name");
        Byte(1).Byte(0).Byte(0).Byte(1);  // binary types: String, Primitive, Primitive, String
        Byte(8).Byte(11);                 // primitive types: Int32, Single
        return Int32(libraryId);
    }

    std::vector<std::uint8_t> bytes;
};

}  // namespace testing_support
