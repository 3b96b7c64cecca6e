// The codec against messages assembled by hand from the format's tables.
#include "engine/platform/Nrbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/NrbfBytes.h"

namespace {

using engine::nrbf::ClassMessage;
using engine::nrbf::MemberKind;
using engine::nrbf::Null;
using engine::nrbf::Value;
using testing_support::NrbfBytes;

// The message that the tests start from and then alter. Members and values are matched by index,
// so values[1] belongs to "n" and must hold an Int32; the last string member is null.
ClassMessage Sample() {
    ClassMessage m;
    m.libraryName = "lib";
    m.className = "A.B";
    m.members = {{"s", MemberKind::String}, {"n", MemberKind::Int32}, {"f", MemberKind::Single}, {"t", MemberKind::String}};
    m.values = {std::string("x"), std::int32_t{-2}, 1.5f, Null{}};
    return m;
}

// Builds the bytes of Sample's message up to the point where the values begin, so each test can
// append its own values, good or bad. It must stay in step with Sample: another member there needs
// its name, kind and count here.
NrbfBytes SampleClass() {
    NrbfBytes b;
    b.Header().Library(2, "lib");
    b.Byte(5).Int32(1).String("A.B").Int32(4).String("s").String("n").String("f").String("t");
    // The first four bytes give the member kinds in order: string, primitive, primitive, string.
    // The 8 and 11 then give the types of the two primitives, Int32 and Single; strings add
    // nothing here. The class's library id comes last.
    b.Byte(1).Byte(0).Byte(0).Byte(1).Byte(8).Byte(11).Int32(2);
    return b;
}

TEST(Nrbf, WritesTheMessageOfTheFormatTables) {
    NrbfBytes expected = SampleClass();
    // Ids 1 and 2 are taken by the class and the library, so the first string gets 3. Numbers are
    // written bare, without a record of their own.
    expected.StringRecord(3, "x").Int32(-2).Single(1.5f).Null().End();
    auto written = engine::nrbf::Write(Sample());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, expected.bytes);
}

TEST(Nrbf, StringIdsCountFromThreeAndNullsTakeNone) {
    ClassMessage m = Sample();
    // With the first string null, the id 3 goes to the last member: ids follow the strings
    // actually written, not the member positions.
    m.values = {Null{}, std::int32_t{0}, 0.0f, std::string("y")};
    NrbfBytes expected = SampleClass();
    expected.Null().Int32(0).Single(0.0f).StringRecord(3, "y").End();
    EXPECT_EQ(engine::nrbf::Write(m).value(), expected.bytes);
}

TEST(Nrbf, LongStringsUseSeveralLengthGroups) {
    // A length is stored in groups of 7 bits, so the sizes sit around the steps: 127 fits in one
    // byte, 128 needs two, and 16384 = 2^14 is the first to need three. 300 becomes 0xAC 0x02.
    for (std::size_t length : {0u, 127u, 128u, 300u, 16384u}) {
        ClassMessage m = Sample();
        m.values[0] = std::string(length, 'q');
        auto written = engine::nrbf::Write(m);
        NrbfBytes expected = SampleClass();
        expected.StringRecord(3, std::string(length, 'q')).Int32(-2).Single(1.5f).Null().End();
        EXPECT_EQ(written.value(), expected.bytes) << length;
        auto read = engine::nrbf::Read(written.value());
        ASSERT_TRUE(read.ok()) << length << ": " << read.error();
        EXPECT_EQ(std::get<std::string>(read->values[0]).size(), length);
    }
}

TEST(Nrbf, ReadsBackWhatItWrites) {
    ClassMessage m = Sample();
    // Infinity equals itself, so the comparison of values below works; a NaN would fail it even
    // after a perfect round trip. The last value is an empty string, which must not come back as
    // Null.
    m.values = {std::string("Ünïcödé ✓"), std::numeric_limits<std::int32_t>::min(),
                std::numeric_limits<float>::infinity(), std::string("")};
    auto read = engine::nrbf::Read(engine::nrbf::Write(m).value());
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->libraryName, "lib");
    EXPECT_EQ(read->className, "A.B");
    EXPECT_EQ(read->members, m.members);
    EXPECT_EQ(read->values, m.values);
}

TEST(Nrbf, AcceptsWhatOtherWritersProduce) {
    struct Case {
        const char* what;
        NrbfBytes bytes;
        Value first, last;
    };
    // Like SampleClass, but with a free choice of ids and library name. The root id is used in
    // both the header and the class record, and the library id in both the library record and the
    // class, because each pair has to agree.
    auto head = [](std::int32_t root, std::int32_t library, const std::string& libraryName) {
        NrbfBytes b;
        b.Header(root).Library(library, libraryName);
        b.Byte(5).Int32(root).String("A.B").Int32(4).String("s").String("n").String("f").String("t");
        b.Byte(1).Byte(0).Byte(0).Byte(1).Byte(8).Byte(11).Int32(library);
        return b;
    };
    std::vector<Case> cases;
    cases.push_back({"a reference to an earlier string", head(1, 2, "lib"), std::string("x"), std::string("x")});
    cases.back().bytes.StringRecord(3, "x").Int32(1).Single(2).Reference(3).End();
    cases.push_back({"a reference to a string after the object", head(1, 2, "lib"), std::string("late"), Null{}});
    // The string with id 7 comes after the last member, so the reference can be resolved only once
    // the records behind the object have been read.
    cases.back().bytes.Reference(7).Int32(1).Single(2).Null().StringRecord(7, "late").End();
    cases.push_back({"another library name and other ids",
                     head(5, 9, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
                     std::string("x"), std::string("z")});
    // String ids need not start at 3: here the class has 5, the library 9 and the strings 10 and
    // 11.
    cases.back().bytes.StringRecord(10, "x").Int32(1).Single(2).StringRecord(11, "z").End();
    cases.push_back({"bytes after the end", head(1, 2, "lib"), Null{}, Null{}});
    // Reading stops at the end record, so the broken string record behind it is not looked at.
    cases.back().bytes.Null().Int32(1).Single(2).Null().End().Byte(6).Byte(0xFF).Byte(0xFF);
    for (auto& c : cases) {
        auto read = engine::nrbf::Read(c.bytes.bytes);
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error();
        EXPECT_EQ(read->values[0], c.first) << c.what;
        EXPECT_EQ(read->values[3], c.last) << c.what;
    }
}

TEST(Nrbf, RefusesEveryMalformedMessage) {
    // Appends a valid set of values and the end record to a copy, so that the fault of a case lies
    // in what came before.
    auto values = [](NrbfBytes b) { return b.StringRecord(3, "x").Int32(1).Single(2).Null().End(); };
    struct Case {
        const char* what;
        NrbfBytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing", NrbfBytes{}});
    {
        NrbfBytes b;
        b.Header(1, -1, 2, 0).Library(2, "lib");
        cases.push_back({"version 2.0", b});
    }
    // Whole messages whose only fault is the version: the header is record
    // type 0 and four 32-bit numbers (root id, header id, major, minor).
    for (auto [what, offset] : {std::pair{"a whole message of version 2.0", 9}, {"a whole message of version 1.1", 13}}) {
        NrbfBytes b = values(SampleClass());
        // The offset is the low byte of a number: 1 + 4 + 4 = 9 for the major version and 13 for
        // the minor. Adding 1 turns 1.0 into 2.0 or 1.1.
        b.bytes[static_cast<std::size_t>(offset)] += 1;
        cases.push_back({what, b});
    }
    {
        NrbfBytes b;
        b.Header().Byte(5);
        cases.push_back({"no library", b});
    }
    {
        NrbfBytes b = SampleClass();
        // The prefix still ends with the class's library id at this point, so the change has to
        // come before the values are appended.
        b.bytes.back() = 3;  // the class names library 3
        cases.push_back({"an unknown library", values(b)});
    }
    {
        NrbfBytes b;
        // The header names object 4 as the root while the class has id 1. It has no members, so
        // the library id follows the count directly.
        b.Header(4).Library(2, "lib").Byte(5).Int32(1).String("A").Int32(0).Int32(2).End();
        cases.push_back({"a class that is not the root", b});
    }
    {
        NrbfBytes b;
        b.Header().Library(2, "lib").Byte(5).Int32(1).String("A").Int32(1).String("o").Byte(2).String("Sys").Int32(2);
        cases.push_back({"an object member", b});
    }
    {
        NrbfBytes b;
        b.Header().Library(2, "lib").Byte(5).Int32(1).String("A").Int32(1).String("d").Byte(0).Byte(6).Int32(2);
        cases.push_back({"a Double member", b});
    }
    {
        NrbfBytes b;
        // A count of 2147483647 with no bytes behind it has to be refused from the data that is
        // left, not used to reserve memory.
        b.Header().Library(2, "lib").Byte(5).Int32(1).String("A").Int32(0x7FFFFFFF);
        cases.push_back({"a member count past the data", b});
    }
    {
        NrbfBytes b;
        b.Header().Library(2, "lib").Byte(5).Int32(1).String("A").Int32(-1);
        cases.push_back({"a negative member count", b});
    }
    {
        NrbfBytes b;
        // Four full groups give 28 bits and the fifth adds 7 << 28, which makes 2147483647: a
        // valid int32, but no text follows.
        b.Header().Byte(12).Int32(2).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x07);
        cases.push_back({"a string length past the end", b});
    }
    {
        NrbfBytes b;
        // The fifth group now carries 7 bits instead of 3, for a length of 2^35 - 1.
        b.Header().Byte(12).Int32(2).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x7F);
        cases.push_back({"a string length beyond an int32", b});
    }
    {
        NrbfBytes b;
        // Each 0x80 says that another group follows. Five groups are enough for any int32, so a
        // sixth is refused.
        b.Header().Byte(12).Int32(2).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x01);
        cases.push_back({"six length groups", b});
    }
    {
        NrbfBytes b = SampleClass();
        // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
        b.Byte(6).Int32(3).Byte(2).Byte(0xC3).Byte(0x28).Int32(1).Single(2).Null().End();
        cases.push_back({"a string that is not UTF-8", b});
    }
    {
        NrbfBytes b = SampleClass();
        b.StringRecord(1, "x").Int32(1).Single(2).Null().End();
        cases.push_back({"a string with the class's id", b});
    }
    {
        NrbfBytes b = SampleClass();
        b.Reference(8).Int32(1).Single(2).Null().End();
        cases.push_back({"a reference to nothing", b});
    }
    {
        NrbfBytes b = SampleClass();
        // The id exists, unlike 8 in the case above, but it belongs to the class and not to a
        // string.
        b.Reference(1).Int32(1).Single(2).Null().End();
        cases.push_back({"a reference to the object itself", b});
    }
    {
        NrbfBytes b = SampleClass();
        b.Byte(8).Int32(1).Single(2).Null().End();
        cases.push_back({"a primitive record where a string belongs", b});
    }
    {
        NrbfBytes b = SampleClass();
        b.StringRecord(3, "x").Int32(1).Single(2).Null().Byte(5).End();
        cases.push_back({"a second class", b});
    }
    {
        NrbfBytes b = SampleClass();
        b.StringRecord(3, "x").Int32(1).Single(2).Null();
        cases.push_back({"no end", b});
    }
    {
        NrbfBytes b = values(SampleClass());
        // Zeros after the end record are otherwise accepted, so the size alone can make this
        // message fail.
        b.bytes.resize(engine::nrbf::kMaxMessageBytes + 1, 0);
        cases.push_back({"more than 64 KiB", b});
    }
    for (auto& c : cases) {
        auto read = engine::nrbf::Read(c.bytes.bytes);
        EXPECT_FALSE(read.ok()) << c.what;
    }
    // The 64 KiB bound is the whole input: a message exactly that long passes.
    NrbfBytes atLimit = values(SampleClass());
    atLimit.bytes.resize(engine::nrbf::kMaxMessageBytes, 0);
    EXPECT_TRUE(engine::nrbf::Read(atLimit.bytes).ok());
}

TEST(Nrbf, RefusesAValueOfTheWrongKindWhenWriting) {
    ClassMessage m = Sample();
    m.values[1] = 1.0f;
    EXPECT_FALSE(engine::nrbf::Write(m).ok());
    m = Sample();
    // Three values for four members: the writer has to compare the counts before it pairs them up.
    m.values.pop_back();
    EXPECT_FALSE(engine::nrbf::Write(m).ok());
}

}  // namespace
