#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/util/DictionaryExtensions.h"
#include "game/util/LayerMaskExtensions.h"
#include "game/util/ListExtensions.h"
#include "tests/support/SceneFixture.h"

namespace {

TEST(DictionaryExtensionsTest, ContainsKeyValuePair) {
    const std::map<std::string, int> laps{{"kart", 2}, {"ghost", 0}};
    struct Case {
        const char* key;
        int value;
        bool expected;
    };
    const Case cases[] = {
        {"kart", 2, true},
        {"kart", 3, false},   // key there, value differs
        {"ghost", 0, true},   // a zero value is still a value
        {"nobody", 0, false}, // key absent, whatever the value
    };
    for (const Case& c : cases) EXPECT_EQ(DictionaryExtensions::ContainsKeyValuePair(laps, c.key, c.value), c.expected) << c.key;

    // Checkpoints are linked by pointer: identity, not content, is what counts.
    int a = 1, b = 1;
    const std::unordered_map<const void*, int*> next{{&laps, &a}};
    EXPECT_TRUE(DictionaryExtensions::ContainsKeyValuePair(next, &laps, &a));
    EXPECT_FALSE(DictionaryExtensions::ContainsKeyValuePair(next, &laps, &b));
}

// A value whose equality is not symmetric: each side brings its own tolerance.
// The given value's equality is the one asked, never the stored value's.
struct Tolerant {
    float hz;
    float tolerance;
    bool operator==(const Tolerant& other) const { return std::abs(hz - other.hz) <= tolerance; }
};

TEST(DictionaryExtensionsTest, ContainsKeyValuePairAsksTheGivenValuesEquality) {
    const std::map<std::string, Tolerant> notes{{"A4", {440, 0}}, {"C4", {261.6f, 10}}};
    // Given 441 within 2: equal by the given value's rule (the stored one has no tolerance).
    EXPECT_TRUE(DictionaryExtensions::ContainsKeyValuePair(notes, "A4", Tolerant{441, 2}));
    // Given 265 with no tolerance: not equal, though the stored value's 10 Hz would say so.
    EXPECT_FALSE(DictionaryExtensions::ContainsKeyValuePair(notes, "C4", Tolerant{265, 0}));
}

TEST(ListExtensionsTest, GetNextInCycle) {
    const std::vector<std::string> list{"start", "a", "b", "a", "last"};
    struct Case {
        const char* element;
        const char* expected;
    };
    const Case cases[] = {
        {"start", "a"},
        {"a", "b"},         // after the first occurrence of a repeated entry
        {"last", "start"},  // wraps round
        {"absent", "start"},
    };
    for (const Case& c : cases) EXPECT_EQ(ListExtensions::GetNextInCycle(list, std::string(c.element)), c.expected) << c.element;

    const std::vector<int> single{7};
    EXPECT_EQ(ListExtensions::GetNextInCycle(single, 7), 7);
    EXPECT_EQ(ListExtensions::GetNextInCycle(single, 8), 7);
}

class LayerMaskExtensionsTest : public testing_support::SceneFixture {};

TEST_F(LayerMaskExtensionsTest, TestsTheBitOfTheObjectsLayer) {
    auto& s = Load([](engine::Scene& scene) {
        for (int layer = 0; layer < 32; ++layer) scene.CreateObject("o" + std::to_string(layer)).SetLayer(layer);
    });
    for (int layer = 0; layer < 32; ++layer) {
        const engine::GameObject& object = *s.Find("o" + std::to_string(layer));
        EXPECT_EQ(LayerMaskExtensions::ContainsLayerOf(1u, object), layer == 0) << layer;
        EXPECT_EQ(LayerMaskExtensions::ContainsLayerOf(0x80000000u, object), layer == 31) << layer;
        EXPECT_EQ(LayerMaskExtensions::ContainsLayerOf(0b1010u, object), layer == 1 || layer == 3) << layer;
        EXPECT_TRUE(LayerMaskExtensions::ContainsLayerOf(0xFFFFFFFFu, object)) << layer;
        EXPECT_FALSE(LayerMaskExtensions::ContainsLayerOf(0u, object)) << layer;
    }
}

}  // namespace
