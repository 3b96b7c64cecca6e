// The stats record, the five modifier kinds and the fold.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "game/kart/KartModifiers.h"
#include "game/kart/KartMovement.h"
#include "game/kart/KartStats.h"

using namespace KartGame::KartSystems;

namespace {

// The eleven fields in declared order, for loops over every stat.
std::array<float*, 11> Fields(KartStats& s) {
    // The pointers reach into s, so they are valid only while that record lives. The same index
    // names the same stat in any two records, which lets the tests compare slot by slot.
    return {&s.acceleration, &s.braking,  &s.coastingDrag,        &s.gravity,      &s.grip,     &s.hopHeight,
            &s.reverseAcceleration, &s.reverseSpeed, &s.topSpeed, &s.turnSpeed, &s.weight};
}

// A record whose every field differs, so that a stat read from the wrong slot shows.
KartStats Distinct(float base, float step) {
    // The step must not be zero, or all fields would be equal. Distinct(1, 1) gives acceleration
    // 1, braking 2 and so on up to weight 11.
    KartStats s;
    float v = base;
    for (float* f : Fields(s)) {
        *f = v;
        v += step;
    }
    return s;
}

KartStats Fold(std::vector<IKartModifier*> modifiers, KartStats start) {
    // Filled with a value the tests do not expect, so a stat that the fold fails to write shows up
    // in the comparison.
    KartStats out(-99.0f);
    KartStats::GetModifiedStats(modifiers, start, out);
    return out;
}

TEST(KartStatsTest, ConstructionSetsAllElevenFields) {
    KartStats zero;
    KartStats seven(7.0f);
    for (float* f : Fields(zero)) EXPECT_EQ(*f, 0.0f);
    for (float* f : Fields(seven)) EXPECT_EQ(*f, 7.0f);
    // A stat added to the record breaks the build here, a reminder to extend Fields too; otherwise
    // the loops would pass over it.
    static_assert(sizeof(KartStats) == 11 * sizeof(float), "eleven plain floats");
}

TEST(KartStatsTest, AnEmptyListGivesTheStartingStats) {
    KartStats start = Distinct(3, 1.5f);
    EXPECT_EQ(Fold({}, start), start);
}

TEST(KartStatsTest, FreshModifiersOfEveryKindChangeNothing) {
    DefaultKartModifier none;
    AddativeKartModifier add;
    AddativeKartModifierAsset addAsset;
    MultiplicativeKartModifier mul;
    MultiplicativeKartModifierAsset mulAsset;
    // The values run from -2 to 5.5 without hitting zero. A zero would hide a wrong multiplier,
    // since it stays zero under any factor.
    KartStats start = Distinct(-2, 0.75f);
    for (IKartModifier* m : std::initializer_list<IKartModifier*>{&none, &add, &addAsset, &mul, &mulAsset})
        EXPECT_EQ(Fold({m}, start), start);
    // The single folds above test each kind alone; this one passes the result of each modifier on
    // to the next.
    EXPECT_EQ(Fold({&none, &add, &addAsset, &mul, &mulAsset}, start), start);
}

TEST(KartStatsTest, EachKindActsOnEveryStatInItsOwnSlot) {
    KartStats start = Distinct(1, 1);     // 1, 2, ..., 11
    KartStats values = Distinct(10, 10);  // 10, 20, ..., 110
    AddativeKartModifier add;
    add.modifiers = values;
    AddativeKartModifierAsset addAsset;
    addAsset.statAdditions = values;
    MultiplicativeKartModifier mul;
    mul.modifiers = values;
    MultiplicativeKartModifierAsset mulAsset;
    mulAsset.statMultipliers = values;
    struct Case {
        const char* name;
        IKartModifier* modifier;
        std::function<float(float, float)> op;
    };
    const Case cases[] = {
        {"additive", &add, std::plus<float>()},
        {"additive asset", &addAsset, std::plus<float>()},
        {"multiplicative", &mul, std::multiplies<float>()},
        {"multiplicative asset", &mulAsset, std::multiplies<float>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KartStats got = Fold({c.modifier}, start);
        // Copies are needed because Fields takes a non-const reference and start is used again for
        // the next case.
        KartStats s = start, v = values;
        auto gotFields = Fields(got), startFields = Fields(s), valueFields = Fields(v);
        // Exact comparison works because these small whole numbers have no rounding in float. In
        // slot 2 the start is 3 and the value 30, so adding gives 33 and multiplying gives 90.
        for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(*gotFields[i], c.op(*valueFields[i], *startFields[i])) << i;
    }
}

TEST(KartStatsTest, ModifiersComposeInListOrder) {
    MultiplicativeKartModifier times2;
    times2.modifiers = KartStats(2.0f);
    AddativeKartModifier plus1;
    plus1.modifiers = KartStats(1.0f);
    // Doubling first gives 3 * 2 + 1 = 7; adding first, in the next line, gives (3 + 1) * 2 = 8.
    // The differing results are what pins down the order.
    EXPECT_EQ(Fold({&times2, &plus1}, KartStats(3.0f)), KartStats(7.0f));
    EXPECT_EQ(Fold({&plus1, &times2}, KartStats(3.0f)), KartStats(8.0f));
    // The same object twice counts twice.
    EXPECT_EQ(Fold({&times2, &times2}, KartStats(3.0f)), KartStats(12.0f));
    EXPECT_EQ(Fold({&plus1, nullptr, &plus1}, KartStats(3.0f)), KartStats(5.0f)) << "an empty slot is skipped";
}

TEST(KartStatsTest, StatsNeverInfluenceOneAnother) {
    // Only topSpeed is doubled; every other stat keeps its own value.
    MultiplicativeKartModifier boost;
    // The other multipliers keep their fresh value, which leaves a stat unchanged. topSpeed is the
    // ninth field, so it starts at 5 + 8 * 2 = 21 and ends at 42.
    boost.modifiers.topSpeed = 2;
    KartStats start = Distinct(5, 2);
    KartStats want = start;
    want.topSpeed *= 2;
    EXPECT_EQ(Fold({&boost}, start), want);
}

TEST(KartMovementModifiersTest, RemoveTakesTheFirstOccurrenceAndIgnoresStrangers) {
    KartMovement kart;
    AddativeKartModifier a, b, stranger;
    kart.AddKartModifier(&a);
    kart.AddKartModifier(&b);
    kart.AddKartModifier(&a);
    // Adding null must leave the list alone, and so must removing null or a modifier that was
    // never added. That is why three entries are expected below.
    kart.AddKartModifier(nullptr);
    kart.RemoveKartModifier(&stranger);
    kart.RemoveKartModifier(nullptr);
    ASSERT_EQ(kart.currentModifiers().size(), 3u);
    // The list is a, b, a. Taking out the first a leaves b, a, while taking out the last would
    // leave a, b, so the order checked below tells the two apart.
    kart.RemoveKartModifier(&a);
    ASSERT_EQ(kart.currentModifiers().size(), 2u);
    EXPECT_EQ(kart.currentModifiers()[0], &b);
    EXPECT_EQ(kart.currentModifiers()[1], &a);
}

}  // namespace
