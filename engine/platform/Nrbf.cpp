/*
 * Writes and reads one class object as an NRBF message. Write checks each value against its
 * member's kind while it appends records through Writer. Read runs the MessageReader steps in
 * stream order over a single Reader, whose first error sticks, so the steps need no checks between
 * them. Strings are collected by object id on the way, and references are filled in last, because
 * a reference may come before the string it names.
 */
#include "engine/platform/Nrbf.h"

#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

#include "engine/core/Utf8.h"

namespace engine::nrbf {
namespace {

// The record types this reader and writer handle; each record opens with one of these bytes.
enum RecordType : std::uint8_t {
    kSerializedStreamHeader = 0,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
};
// A member's type byte. A primitive is followed, in a later list, by a PrimitiveType byte; a
// string has no such extra byte.
enum BinaryType : std::uint8_t { kPrimitive = 0, kString = 1 };
enum PrimitiveType : std::uint8_t { kInt32 = 8, kSingle = 11 };

// The ids Write hands out. Class and string ids share one number space in a message, so strings
// start above the root and the library.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstStringId = 3;
// A length-prefixed string's length takes at most five 7-bit groups.
constexpr int kMaxLengthBytes = 5;

// ---- writing ----

class Writer {
public:
    void Byte(std::uint8_t b) { m_Out.push_back(b); }
    void Int32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        // Least significant byte first, whatever the machine's own order: 258 is written as 02 01
        // 00 00. The shifts work on the unsigned copy.
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // Stores the float's bit pattern, so the value comes back exactly.
    void Single(float f) { Int32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(f))); }
    // The length in bytes goes first, seven bits at a time from the low end, with the high bit set
    // while more groups follow. A length of 300 becomes AC 02: 300 & 0x7F is 2C, marked as AC, and
    // 300 >> 7 is 2.
    void String(const std::string& s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // The test comes last so that an empty string still writes its one zero length byte.
        do {
            std::uint8_t group = n & 0x7F;
            n >>= 7;
            Byte(n ? group | 0x80 : group);
        } while (n);
        m_Out.insert(m_Out.end(), s.begin(), s.end());
    }
    // Moves the bytes out, so it is meant as the last call on a writer.
    std::vector<std::uint8_t> Take() { return std::move(m_Out); }

private:
    std::vector<std::uint8_t> m_Out;
};

// ---- reading ----

// Reads from a bounded span; the first failure sticks and names what was being read.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    bool failed() const { return !m_Error.empty(); }
    const std::string& error() const { return m_Error; }
    // Later failures are usually consequences of the first, so only the first text is kept.
    void Fail(std::string what) {
        if (m_Error.empty()) m_Error = std::move(what);
    }

    // After a failure this returns 0 and no longer advances, which lets callers read several
    // fields and check once. A returned 0 therefore means nothing until failed() has been checked.
    std::uint8_t Byte(const char* what) {
        if (failed()) return 0;
        if (m_Pos >= m_Bytes.size()) {
            Fail(std::string("truncated at ") + what);
            return 0;
        }
        return m_Bytes[m_Pos++];
    }
    std::int32_t Int32(const char* what) {
        std::uint32_t u = 0;
        // Assembles the low byte first, matching Writer::Int32. A truncation part way through
        // leaves a partial number that callers must not use.
        for (int i = 0; i < 4; ++i) u |= std::uint32_t{Byte(what)} << (8 * i);
        return static_cast<std::int32_t>(u);
    }
    float Single(const char* what) { return std::bit_cast<float>(static_cast<std::uint32_t>(Int32(what))); }
    std::string String(const char* what) {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t group = Byte(what);
            if (failed()) return {};
            // The fifth group holds bit 28-31 of which only 28-30 may be set (a length is an int32).
            if (i == kMaxLengthBytes - 1 && group > 0x07) {
                Fail(std::string("string length out of range in ") + what);
                return {};
            }
            // Undoes the grouping of Writer::String: AC 02 gives 0x2C + (2 << 7) = 300.
            length |= std::uint32_t{group & 0x7Fu} << (7 * i);
            if (!(group & 0x80)) break;
        }
        // Compares with the bytes left instead of adding length to m_Pos. The subtraction cannot
        // wrap, since m_Pos never passes the size.
        if (length > m_Bytes.size() - m_Pos) {
            Fail(std::string("string length past the end of the data in ") + what);
            return {};
        }
        std::string s(reinterpret_cast<const char*>(m_Bytes.data() + m_Pos), length);
        m_Pos += length;
        // The text is still returned when this fails; the error is what makes Read discard it.
        if (!engine::IsWellFormedUtf8(s)) Fail(std::string("string is not UTF-8 in ") + what);
        return s;
    }
    std::size_t remaining() const { return m_Bytes.size() - m_Pos; }

private:
    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Pos = 0;
    std::string m_Error;
};

// The state of one Read call: the input, the message being built, and the ids needed to resolve
// references. Header, Library, Class, Values and Tail must run in that order, each starting where
// the one before stopped.
struct MessageReader {
    Reader in;
    ClassMessage message;
    std::map<std::int32_t, std::optional<std::string>> objects;  // id -> the string, or nullopt for the class object
    std::vector<std::pair<std::size_t, std::int32_t>> references;  // (member index, id)

    // Consumes the type byte and fails if it is another one. The failed() test keeps a truncation
    // from being reported as record type 0.
    void Expect(std::uint8_t recordType, const char* what) {
        const std::uint8_t got = in.Byte(what);
        if (!in.failed() && got != recordType)
            in.Fail(std::string("record type ") + std::to_string(got) + " where " + what + " belongs");
    }
    // Registers an id for the class object or a string. Zero and repeated ids are refused, so a
    // reference can name one object at most; emplace tests for the duplicate and inserts in one
    // step.
    void NewObject(std::int32_t id, std::optional<std::string> value) {
        if (in.failed()) return;
        if (id == 0 || !objects.emplace(id, std::move(value)).second)
            in.Fail("object id " + std::to_string(id) + " is not a new id");
    }

    void Header(std::int32_t& rootId) {
        Expect(kSerializedStreamHeader, "the header");
        rootId = in.Int32("the root id");
        in.Int32("the header id");  // -1 from us; headers are not used, so any value passes
        const std::int32_t major = in.Int32("the major version");
        const std::int32_t minor = in.Int32("the minor version");
        if (!in.failed() && (major != 1 || minor != 0))
            in.Fail("version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
    void Library(std::int32_t& libraryId) {
        Expect(kBinaryLibrary, "the library");
        libraryId = in.Int32("the library id");
        message.libraryName = in.String("the library name");
    }
    void Class(std::int32_t rootId, std::int32_t libraryId) {
        Expect(kClassWithMembersAndTypes, "the class");
        const std::int32_t objectId = in.Int32("the object id");
        if (!in.failed() && objectId != rootId) in.Fail("the class is not the root object");
        // Registered without a string, so that a string cannot reuse the id and a member reference
        // to the class object is refused.
        NewObject(objectId, std::nullopt);
        message.className = in.String("the class name");
        const std::int32_t count = in.Int32("the member count");
        if (in.failed()) return;
        // Each member needs at least a name byte and a type byte: a count beyond
        // the data is refused before anything is sized by it.
        if (count < 0 || static_cast<std::size_t>(count) > in.remaining() / 2) {
            in.Fail("member count " + std::to_string(count) + " does not fit the data");
            return;
        }
        message.members.resize(count);
        // Names, type bytes and primitive types are three separate lists, not one entry per
        // member, so each needs its own pass.
        for (auto& m : message.members) m.name = in.String("a member name");
        std::vector<std::uint8_t> binaryTypes(count);
        for (auto& t : binaryTypes) t = in.Byte("a member type");
        // Only primitives take a byte from the third list. For a string, an Int32 and a Single the
        // type bytes are 1 0 0 and the bytes that follow are 8 11.
        for (int i = 0; i < count && !in.failed(); ++i) {
            if (binaryTypes[i] == kString) {
                message.members[i].kind = MemberKind::String;
            } else if (binaryTypes[i] == kPrimitive) {
                const std::uint8_t p = in.Byte("a primitive type");
                if (p == kInt32) message.members[i].kind = MemberKind::Int32;
                else if (p == kSingle) message.members[i].kind = MemberKind::Single;
                else in.Fail("primitive type " + std::to_string(p) + " is not Int32 or Single");
            } else {
                in.Fail("member type " + std::to_string(binaryTypes[i]) + " is not a string or a primitive");
            }
        }
        const std::int32_t classLibrary = in.Int32("the class's library id");
        if (!in.failed() && classLibrary != libraryId) in.Fail("the class names an unknown library");
    }
    // Reads the record standing in for one string member. An inline string is also registered
    // under its id, since another member may refer to it.
    Value StringMember(std::size_t index) {
        const std::uint8_t type = in.Byte("a string member");
        if (in.failed()) return Null{};
        switch (type) {
            case kObjectNull: return Null{};
            case kBinaryObjectString: {
                const std::int32_t id = in.Int32("a string id");
                std::string s = in.String("a string member");
                NewObject(id, s);
                return s;
            }
            case kMemberReference:
                // Keeps the member's index for ResolveReferences; the Null returned below holds
                // the place so that later values stay in line with their members.
                references.emplace_back(index, in.Int32("a member reference"));
                return Null{};  // resolved once every string record is known
            default:
                in.Fail("record type " + std::to_string(type) + " where a string member belongs");
                return Null{};
        }
    }
    // Values carry no kind of their own: the member list from Class decides how many bytes each
    // takes. A failure ends the loop early and can leave fewer values than members.
    void Values() {
        message.values.reserve(message.members.size());
        for (std::size_t i = 0; i < message.members.size() && !in.failed(); ++i) {
            switch (message.members[i].kind) {
                case MemberKind::String: message.values.push_back(StringMember(i)); break;
                case MemberKind::Int32: message.values.emplace_back(in.Int32("an Int32 member")); break;
                case MemberKind::Single: message.values.emplace_back(in.Single("a Single member")); break;
            }
        }
    }
    // String records that members refer to may follow the class; then the end.
    void Tail() {
        // Ends on every input, because each round consumes at least one byte or fails.
        while (!in.failed()) {
            const std::uint8_t type = in.Byte("the message end");
            if (in.failed()) return;
            if (type == kMessageEnd) return;
            if (type != kBinaryObjectString) {
                in.Fail("record type " + std::to_string(type) + " where the message end belongs");
                return;
            }
            const std::int32_t id = in.Int32("a string id");
            std::string s = in.String("a string record");
            NewObject(id, std::move(s));
        }
    }
    // Runs only after Tail has succeeded, when every string id is known and each member has its
    // value, so the saved indexes are in range.
    void ResolveReferences() {
        for (auto [index, id] : references) {
            auto it = objects.find(id);
            // Refuses both an unknown id and the id of the class object, which holds no string.
            if (it == objects.end() || !it->second) {
                in.Fail("member reference " + std::to_string(id) + " names no string");
                return;
            }
            // Copies the text, so several members can refer to the same string.
            message.values[index] = *it->second;
        }
    }
};

}  // namespace

// Produces the records in the order the reader expects. An error return drops the bytes written so
// far, so a caller never gets part of a message.
Result<std::vector<std::uint8_t>> Write(const ClassMessage& message) {
    // The loops below index values by member position and rely on the two lists being equally
    // long.
    if (message.values.size() != message.members.size())
        return Error{"one value per member is needed"};
    Writer out;
    out.Byte(kSerializedStreamHeader);
    out.Int32(kRootId);
    out.Int32(kHeaderId);
    out.Int32(1);
    out.Int32(0);

    out.Byte(kBinaryLibrary);
    out.Int32(kLibraryId);
    out.String(message.libraryName);

    out.Byte(kClassWithMembersAndTypes);
    out.Int32(kRootId);
    out.String(message.className);
    out.Int32(static_cast<std::int32_t>(message.members.size()));
    for (const Member& m : message.members) out.String(m.name);
    for (const Member& m : message.members) out.Byte(m.kind == MemberKind::String ? kString : kPrimitive);
    for (const Member& m : message.members)
        if (m.kind != MemberKind::String) out.Byte(m.kind == MemberKind::Int32 ? kInt32 : kSingle);
    // Must repeat the id given in the library record, or Read refuses the class.
    out.Int32(kLibraryId);

    // Advances only for strings actually written: "a", null, "b" get id 3, no id, and id 4.
    std::int32_t nextStringId = kFirstStringId;
    for (std::size_t i = 0; i < message.members.size(); ++i) {
        const Value& v = message.values[i];
        switch (message.members[i].kind) {
            case MemberKind::String:
                if (std::holds_alternative<Null>(v)) {
                    out.Byte(kObjectNull);
                } else if (auto* s = std::get_if<std::string>(&v)) {
                    out.Byte(kBinaryObjectString);
                    out.Int32(nextStringId++);
                    out.String(*s);
                } else {
                    return Error{"member " + message.members[i].name + " is a string"};
                }
                break;
            // Int32 and Single values are written bare, without a record type byte, as the member
            // list already gives their kind.
            case MemberKind::Int32:
                if (auto* n = std::get_if<std::int32_t>(&v)) out.Int32(*n);
                else return Error{"member " + message.members[i].name + " is an Int32"};
                break;
            case MemberKind::Single:
                if (auto* f = std::get_if<float>(&v)) out.Single(*f);
                else return Error{"member " + message.members[i].name + " is a Single"};
                break;
        }
    }
    out.Byte(kMessageEnd);
    return out.Take();
}

Result<ClassMessage> Read(std::span<const std::uint8_t> bytes) {
    // Checked before any parsing, so the cap bounds the work and memory spent on one input.
    if (bytes.size() > kMaxMessageBytes)
        return Error{"larger than " + std::to_string(kMaxMessageBytes) + " bytes"};
    MessageReader r{Reader(bytes), {}, {}, {}};
    std::int32_t rootId = 0, libraryId = 0;
    r.Header(rootId);
    r.Library(libraryId);
    r.Class(rootId, libraryId);
    r.Values();
    r.Tail();
    // Skipped after a failure because values may then be shorter than the saved indexes assume.
    if (!r.in.failed()) r.ResolveReferences();
    if (r.in.failed()) return Error{r.in.error()};
    // The explicit move is needed because message is a member of a local, which a plain return
    // would copy.
    return std::move(r.message);
}

}  // namespace engine::nrbf
