// Track records: the file format byte for byte, the strict reader on every
// broken form of a valid file, and the store on a real folder.
#include "game/track/TrackRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tests/support/NrbfBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using KartGame::Track::DecodeTrackRecord;
using KartGame::Track::EncodeTrackRecord;
using KartGame::Track::TrackRecord;
using KartGame::Track::TrackRecordStore;
using testing_support::NrbfBytes;
using testing_support::TempFolder;

// The sample record of most tests. 61.25 is exact in binary, so it comes back from a file equal
// and can be compared with ==.
TrackRecord Oval() {
    TrackRecord r;
    r.trackName = "Oval";
    r.laps = 3;
    r.time = 61.25f;
    r.name = "Player";
    return r;
}

// Everything in a message before its member values: header, library 2 and the class record. A test
// appends the values in the order track name, laps, time, racer's name, and then End; another
// order makes a different message.
NrbfBytes Head(const std::string& library = TrackRecord::k_LibraryName) {
    NrbfBytes b;
    b.Header().Library(2, library).TrackRecordClass();
    return b;
}

TEST(TrackRecordFormat, WritesExactlyTheMessageOfTheFormatTable) {
    // The library has id 2, so the strings are numbered from 3 in the order they are written.
    NrbfBytes expected = Head();
    expected.StringRecord(3, "Oval").Int32(3).Single(61.25f).StringRecord(4, "Player").End();
    EXPECT_EQ(EncodeTrackRecord(Oval()), expected.bytes);

    // The default record has no names, 0 laps and an infinite time, so that any finished race is
    // faster. Absent names are written as Null, not as empty strings.
    NrbfBytes empty = Head();
    empty.Null().Int32(0).Single(std::numeric_limits<float>::infinity()).Null().End();
    EXPECT_EQ(EncodeTrackRecord(TrackRecord::CreateDefault()), empty.bytes);

    // Only the racer's name: it takes the first string id.
    TrackRecord onlyName = TrackRecord::CreateDefault();
    onlyName.name = "Kart";
    NrbfBytes named = Head();
    named.Null().Int32(0).Single(std::numeric_limits<float>::infinity()).StringRecord(3, "Kart").End();
    EXPECT_EQ(EncodeTrackRecord(onlyName), named.bytes);
}

TEST(TrackRecordFormat, ReadsWhatOtherProgramsWrite) {
    // Same string for the track and the racer: shared by a member reference.
    NrbfBytes shared = Head("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // The second name is no string of its own but points back to string 3, so the reader has to
    // look the id up to fill in the racer's name.
    shared.StringRecord(3, "Oval").Int32(1).Single(20.5f).Reference(3).End();
    auto r = DecodeTrackRecord(shared.bytes);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->trackName, "Oval");
    EXPECT_EQ(r->name, "Oval");
    EXPECT_EQ(r->laps, 1);
    EXPECT_EQ(r->time, 20.5f);

    auto own = DecodeTrackRecord(EncodeTrackRecord(Oval()));
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(*own, Oval());
}

TEST(TrackRecordFormat, RefusesOtherClassesMembersAndTimes) {
    struct Case {
        const char* what;
        NrbfBytes bytes;
    };
    std::vector<Case> cases;
    {
        NrbfBytes b;
        b.Header().Library(2, "x").TrackRecordClass(1, 2, "KartGame.Track.Other");
        b.Null().Int32(1).Single(1).Null().End();
        cases.push_back({"another class", b});
    }
    {
        NrbfBytes b;
        b.Header().Library(2, "x").Byte(5).Int32(1).String(TrackRecord::k_ClassName).Int32(4);
        b.String("trackName").String("time").String("laps").String("name");
        // Names, type codes and values all put time before laps, so the message agrees with
        // itself; what makes it wrong is the member order. A reader going by position alone would
        // mix up the two numbers.
        b.Byte(1).Byte(0).Byte(0).Byte(1).Byte(11).Byte(8).Int32(2);
        b.Null().Single(1).Int32(1).Null().End();
        cases.push_back({"members in another order", b});
    }
    {
        NrbfBytes b;
        // The member count, the names and the values all say three, so the message is consistent
        // and just lacks the racer's name.
        b.Header().Library(2, "x").Byte(5).Int32(1).String(TrackRecord::k_ClassName).Int32(3);
        b.String("trackName").String("laps").String("time").Byte(1).Byte(0).Byte(0).Byte(8).Byte(11).Int32(2);
        b.Null().Int32(1).Single(1).End();
        cases.push_back({"a member missing", b});
    }
    {
        NrbfBytes b = Head();
        // From here on the framing is that of a valid record and only the time is bad, so the
        // refusal has to come from a check of the value.
        b.Null().Int32(1).Single(std::nanf("")).Null().End();
        cases.push_back({"a NaN time", b});
    }
    {
        NrbfBytes b = Head();
        b.Null().Int32(1).Single(-3).Null().End();
        cases.push_back({"a negative time", b});
    }
    for (auto& c : cases) EXPECT_FALSE(DecodeTrackRecord(c.bytes.bytes).ok()) << c.what;
}

TEST(TrackRecordFormat, EveryTruncationIsNotARecord) {
    const auto bytes = EncodeTrackRecord(Oval());
    // Runs from no bytes at all to one short of the full message. The decoder refuses the empty
    // input too; treating an empty file as the default record is left to the store's Load.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeTrackRecord(std::span(bytes.data(), n)).ok()) << "first " << n << " bytes";
}

TEST(TrackRecordFormat, EverySingleByteChangeGivesSomeRecordOrNone) {
    const auto bytes = EncodeTrackRecord(Oval());
    // Both counts must end above zero. A reader that refused everything would never reach the
    // checks on the time below, and the test would pass without having tested them.
    int records = 0, refused = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int v = 0; v < 256; ++v) {
            // Skips the value already there, which would count the unchanged message as a change.
            if (v == bytes[i]) continue;
            auto changed = bytes;
            changed[i] = static_cast<std::uint8_t>(v);
            auto r = DecodeTrackRecord(changed);
            if (!r.ok()) {
                ++refused;
                continue;
            }
            ++records;
            // What does read is a whole record: a number or a time, never half a string.
            EXPECT_FALSE(std::isnan(r->time));
            // Flipping the sign bit, a change of one byte, turns 61.25 into -61.25; that has to be
            // among the refused ones.
            EXPECT_GE(r->time, 0.0f);
        }
    }
    // Changes inside the strings' text and the two numbers still read; the framing never does.
    EXPECT_GT(records, 0);
    EXPECT_GT(refused, 0);
}

// ---- the store, on a real folder ----

class TrackRecordStoreTest : public ::testing::Test {
protected:
    // Must stay above store, whose initializer asks it for the path: members are initialized in
    // the order of their declaration.
    TempFolder temp;
    TrackRecordStore store{temp.path()};
    std::filesystem::path File(const std::string& name) {
        return temp.path() / TrackRecord::k_FolderName / name;
    }
};

TEST_F(TrackRecordStoreTest, FirstLoadCreatesTheFolderAndAnEmptyFile) {
    // The lap count is part of the file name, so lap and race records of one track lie in separate
    // files: Oval with 1 lap is Oval1.dat.
    auto r = store.Load("Oval", 1);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, TrackRecord::CreateDefault());
    ASSERT_TRUE(std::filesystem::is_regular_file(File("Oval1.dat")));
    EXPECT_EQ(std::filesystem::file_size(File("Oval1.dat")), 0u);
}

TEST_F(TrackRecordStoreTest, SavesUnderItsOwnTrackAndLapCountAndLoadsBack) {
    ASSERT_TRUE(store.Save(Oval()).ok());
    // Equal sizes show that the file holds the encoded message and nothing around it.
    EXPECT_EQ(TempFolder::Read(File("Oval3.dat")).size(), EncodeTrackRecord(Oval()).size());
    auto r = store.Load("Oval", 3);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, Oval());
    EXPECT_FALSE(std::filesystem::exists(File("Oval3.dat.tmp")));
}

TEST_F(TrackRecordStoreTest, BrokenFilesLoadAsTheDefaultRecord) {
    const auto good = EncodeTrackRecord(Oval());
    // Nothing has been loaded or saved yet, so the record folder is made here before files are put
    // into it.
    std::filesystem::create_directories(File(""));
    // Starts at 1 because an empty file is no broken one: it is what the first load leaves. Broken
    // content gives the default record with an ok result, unlike the file system errors tested
    // further down.
    for (std::size_t n = 1; n < good.size(); ++n) {
        TempFolder::Write(File("Oval3.dat"), std::string(good.begin(), good.begin() + n));
        auto r = store.Load("Oval", 3);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, TrackRecord::CreateDefault()) << "first " << n << " bytes";
    }
    TempFolder::Write(File("Oval3.dat"), std::string(100000, 'x'));
    EXPECT_EQ(store.Load("Oval", 3).value(), TrackRecord::CreateDefault()) << "a file too large";
}

TEST_F(TrackRecordStoreTest, BytesOfALongerEarlierRecordAfterTheEndAreIgnored) {
    TrackRecord longer = Oval();
    longer.name = std::string(200, 'L');
    TrackRecord shorter = Oval();
    shorter.time = 59.0f;
    auto bytes = EncodeTrackRecord(shorter);
    const auto old = EncodeTrackRecord(longer);
    // Builds what writing over a longer file in place would leave: the new message, then the old
    // one from that offset on. The old one must be the longer, or this range would be invalid; its
    // name of 200 characters against 6 sees to that.
    bytes.insert(bytes.end(), old.begin() + static_cast<long>(bytes.size()), old.end());
    std::filesystem::create_directories(File(""));
    TempFolder::Write(File("Oval3.dat"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(store.Load("Oval", 3).value(), shorter);
}

TEST_F(TrackRecordStoreTest, ASaveInterruptedBeforeTheRenameKeepsTheEarlierRecord) {
    ASSERT_TRUE(store.Save(Oval()).ok());
    TrackRecord better = Oval();
    better.time = 50.0f;
    struct Crash {};
    // Throwing from the hook leaves Save after the new data is written but before it takes the
    // place of the old file. The type is local to the test, so no other exception can satisfy
    // EXPECT_THROW.
    store.beforeRenameForTesting = [] { throw Crash{}; };
    EXPECT_THROW((void)store.Save(better), Crash);
    // Without this the next Save would throw as well.
    store.beforeRenameForTesting = nullptr;
    EXPECT_EQ(store.Load("Oval", 3).value(), Oval());
    // The next save goes through over the leftover.
    ASSERT_TRUE(store.Save(better).ok());
    EXPECT_EQ(store.Load("Oval", 3).value(), better);
}

TEST_F(TrackRecordStoreTest, FileSystemErrorsNameThePath) {
    // A folder where the file should be.
    std::filesystem::create_directories(File("Oval3.dat"));
    // Here Load has to fail instead of falling back to the default record: the path cannot be read
    // as a file at all.
    auto load = store.Load("Oval", 3);
    ASSERT_FALSE(load.ok());
    EXPECT_NE(load.error().find(File("Oval3.dat").string()), std::string::npos) << load.error();
    auto save = store.Save(Oval());
    ASSERT_FALSE(save.ok());
    EXPECT_NE(save.error().find("Oval3.dat"), std::string::npos) << save.error();

    // A file where the data folder should be.
    TempFolder::Write(temp / "notafolder", "x");
    // The record folder would have to be made beneath a regular file, which the file system
    // refuses.
    TrackRecordStore blocked(temp / "notafolder");
    auto blockedLoad = blocked.Load("Oval", 1);
    ASSERT_FALSE(blockedLoad.ok());
    EXPECT_NE(blockedLoad.error().find("notafolder"), std::string::npos) << blockedLoad.error();
}

TEST_F(TrackRecordStoreTest, RefusesTrackNamesThatAreNotOneFileName) {
    // The length 3 keeps the zero byte inside the name; without it the string would end there and
    // be the valid name "a". The dots are refused as names, although ".1.dat" would be a possible
    // file name.
    for (const std::string& name : std::vector<std::string>{"a/b", ".", "..", std::string("a\0b", 3), "/"}) {
        EXPECT_FALSE(store.Load(name, 1).ok()) << name;
        TrackRecord r = Oval();
        r.trackName = name;
        EXPECT_FALSE(store.Save(r).ok()) << name;
    }
    EXPECT_TRUE(store.Load("", 2).ok()) << "an absent name is the empty name";
    EXPECT_TRUE(std::filesystem::exists(File("2.dat")));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "b1.dat"));
}

}  // namespace
