#include <gtest/gtest.h>

#include <set>

#include "game/voice/StaffData.h"

using namespace KartGame::KartSystems;

namespace {

// The naturals' heights per staff, C D E F G A B, from which every code follows.
constexpr float kTrebleNaturals[7] = {2.14f, 2.32f, 2.47f, 2.65f, 2.8f, 3.01f, 3.2f};
constexpr float kBassNaturals[7] = {2.71f, 2.84f, 2.98f, 3.12f, 3.25f, 2.45f, 2.59f};
// Written note index of each natural, and of the naturals a black key sits between.
constexpr int kNaturalIndex[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackKeys[5] = {1, 3, 6, 8, 10};

void CheckStaff(const ChromaticLists& lists, const float (&naturals)[7]) {
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(lists.sharp[kNaturalIndex[i]], naturals[i]) << i;
        EXPECT_EQ(lists.flat[kNaturalIndex[i]], naturals[i]) << i;
    }
    for (int k : kBlackKeys) {
        // A sharp sits on the natural below, a flat on the natural above, at height x 100.
        float below = lists.sharp[k - 1];
        float above = lists.flat[k + 1];
        EXPECT_FLOAT_EQ(lists.sharp[k], below * 100.0f) << k;
        EXPECT_FLOAT_EQ(lists.flat[k], above * 100.0f) << k;
        EXPECT_TRUE(IsAccidental(lists.sharp[k]) && IsAccidental(lists.flat[k]));
        // The height the drill moves the notehead to is the natural's own float.
        EXPECT_EQ(NoteHeight(lists.sharp[k]), below) << k;
        EXPECT_EQ(NoteHeight(lists.flat[k]), above) << k;
    }
    std::set<float> distinctSharp(lists.sharp.begin(), lists.sharp.end());
    std::set<float> distinctFlat(lists.flat.begin(), lists.flat.end());
    EXPECT_EQ(distinctSharp.size(), 12u);
    EXPECT_EQ(distinctFlat.size(), 12u);
}

TEST(StaffDataTest, ChromaticListsFollowFromTheNaturalsOfEachStaff) {
    CheckStaff(ChromaticListsFor(Staff::Treble), kTrebleNaturals);
    CheckStaff(ChromaticListsFor(Staff::Bass), kBassNaturals);
    // Spot values from the staff table.
    EXPECT_EQ(ChromaticListsFor(Staff::Treble).sharp[1], 214.0f);
    EXPECT_EQ(ChromaticListsFor(Staff::Treble).flat[1], 232.0f);
    EXPECT_EQ(ChromaticListsFor(Staff::Bass).sharp[8], 325.0f);
    EXPECT_EQ(ChromaticListsFor(Staff::Bass).flat[8], 245.0f);
    EXPECT_EQ(ChromaticListsFor(Staff::Bass).flat[10], 259.0f);
}

TEST(StaffDataTest, LevelFourWritesTrebleDLowerAndNothingElseDiffers) {
    const ChromaticLists& std = ChromaticListsFor(Staff::Treble);
    const ChromaticLists& l4 = ChromaticListsFor(Staff::Treble, TrebleD::Level4);
    float l4Naturals[7];
    std::copy(std::begin(kTrebleNaturals), std::end(kTrebleNaturals), l4Naturals);
    l4Naturals[1] = 2.31f;
    CheckStaff(l4, l4Naturals);
    for (int i = 0; i < 12; ++i) {
        bool dRelated = i == 1 || i == 2 || i == 3;
        if (!dRelated) {
            EXPECT_EQ(l4.sharp[i], std.sharp[i]) << i;
            EXPECT_EQ(l4.flat[i], std.flat[i]) << i;
        }
    }
    EXPECT_EQ(l4.sharp[3], 231.0f);
    EXPECT_EQ(l4.flat[1], 231.0f);
    EXPECT_EQ(l4.sharp[1], 214.0f);  // C# sits on C, untouched
    EXPECT_EQ(l4.flat[3], 247.0f);   // Eb sits on E, untouched
    // The bass staff has no such variant.
    EXPECT_EQ(&ChromaticListsFor(Staff::Bass, TrebleD::Level4), &ChromaticListsFor(Staff::Bass));
}

TEST(StaffDataTest, ClefValueOneIsBassAnythingElseTreble) {
    EXPECT_EQ(StaffFromClef(1), Staff::Bass);
    for (int v : {0, 2, -1, 7}) EXPECT_EQ(StaffFromClef(v), Staff::Treble) << v;
}

TEST(StaffDataTest, PoolsOfLevelsZeroToThree) {
    struct Case {
        int level;
        std::vector<int> writtenIndices;  // in draw order
        LookupKind lookup;
        LogNames names;
    };
    const Case cases[] = {
        {0, {0, 2, 4, 5, 7}, LookupKind::Sharp, LogNames::Natural},
        {1, {10, 0, 2, 3, 5}, LookupKind::Flat, LogNames::Flat},
        {2, {0, 2, 4, 5, 7, 9, 11}, LookupKind::Sharp, LogNames::Sharp},
        {3, {10, 0, 2, 3, 5, 7, 9}, LookupKind::Flat, LogNames::Flat},
    };
    for (const Case& c : cases) {
        const LevelStaffData& data = LevelData(c.level);
        EXPECT_EQ(data.lookup, c.lookup);
        EXPECT_EQ(data.logNames, c.names);
        for (Staff staff : {Staff::Treble, Staff::Bass}) {
            SCOPED_TRACE("level " + std::to_string(c.level) + (staff == Staff::Bass ? " bass" : " treble"));
            auto pool = data.Pool(staff);
            const ChromaticLists& lists = ChromaticListsFor(staff);
            const auto& expectedList = c.lookup == LookupKind::Sharp ? lists.sharp : lists.flat;
            ASSERT_EQ(pool.size(), c.writtenIndices.size());
            for (std::size_t i = 0; i < pool.size(); ++i) {
                EXPECT_EQ(pool[i], expectedList[c.writtenIndices[i]]) << i;
                // Every code a pool can yield is found in its lookup list, at its written index.
                EXPECT_EQ(FindCode(data.LookupList(staff), pool[i]), c.writtenIndices[i]) << i;
            }
        }
    }
    EXPECT_EQ(LevelData(1).Pool(Staff::Treble)[0], 320.0f);
    EXPECT_EQ(LevelData(3).Pool(Staff::Bass)[6], 2.45f);
}

TEST(StaffDataTest, CodesAreFoundByExactFirstPosition) {
    const auto& sharp = ChromaticListsFor(Staff::Treble).sharp;
    EXPECT_EQ(FindCode(sharp, 2.32f), 2);
    EXPECT_FALSE(FindCode(sharp, 2.31f).has_value());  // level 4's D is not the others' D
    EXPECT_FALSE(FindCode(sharp, 320.0f).has_value());  // a flat is not in the sharp list
    EXPECT_FALSE(IsAccidental(3.25f));
    EXPECT_TRUE(IsAccidental(100.0f));
    EXPECT_EQ(NoteHeight(2.8f), 2.8f);
}

}  // namespace
