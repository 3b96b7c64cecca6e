#pragma once
// MS-NRBF, the binary format of .NET remoting, for the one shape of message
// this game stores: a single object of one class whose members are strings,
// 32-bit ints and single floats.
//
//   header (0) · binary library (12) · class with members and types (5)
//   · one value per member · message end (11)
//
// A string member is a string record (6), an object-null record (10), or a
// member reference (9) to a string record of the same message (before or
// after it; other writers share one string between members that way).
//
// The reader treats its input as hostile: every length is checked against the
// bytes that remain before anything is allocated, the input is capped at
// kMaxMessageBytes, and anything outside the shape above (another record type,
// member type, version, a dangling reference, a string that is not UTF-8) is an
// error, never a crash. Bytes after the message end are ignored: earlier
// writers that did not truncate their files left them there.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Result.h"

namespace engine::nrbf {

inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

enum class MemberKind { String, Int32, Single };

struct Member {
    std::string name;
    MemberKind kind;
    bool operator==(const Member&) const = default;
};

// A null string, a string, an Int32 or a Single.
struct Null {
    bool operator==(const Null&) const = default;
};
using Value = std::variant<Null, std::string, std::int32_t, float>;

struct ClassMessage {
    std::string libraryName;
    std::string className;
    std::vector<Member> members;
    std::vector<Value> values;  // one per member, in member order
};

// The message for `message`, with root object id 1, library id 2 and string
// object ids from 3 in order of appearance (a null takes no id). Each value
// must match its member's kind (a Null for a string member is allowed).
Result<std::vector<std::uint8_t>> Write(const ClassMessage& message);

// The message at the start of `bytes`; an error saying what is wrong otherwise.
Result<ClassMessage> Read(std::span<const std::uint8_t> bytes);

}  // namespace engine::nrbf
