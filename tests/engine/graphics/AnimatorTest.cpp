// The animator's named parameters: by hash or name, and mistakes that warn once.
#include "engine/graphics/Animator.h"

#include <gtest/gtest.h>

#include "tests/support/SceneFixture.h"

namespace {

using engine::Animator;

class AnimatorTest : public testing_support::SceneFixture {
protected:
    // Set while the scene loads; a plain pointer that the fixture never deletes.
    Animator* animator = nullptr;
    void SetUp() override {
        Load([&](engine::Scene& s) {
            animator = &s.CreateObject("Driver").AddComponent<Animator>();
            animator->AddParameter("Steering", Animator::ParameterType::Float, 0.25f);
            // Starting values are given as numbers whatever the type: 1 here reads back as true.
            animator->AddParameter("Grounded", Animator::ParameterType::Bool, 1);
            animator->AddParameter("Gear", Animator::ParameterType::Int, 2);
        });
    }
};

TEST_F(AnimatorTest, ParametersAreSetAndReadByHashOrName) {
    // A static_assert needs the hash at compile time, so StringToHash has to stay constexpr.
    static_assert(Animator::StringToHash("Steering") != Animator::StringToHash("Grounded"));
    // FNV-1a of "a", from its definition.
    EXPECT_EQ(static_cast<unsigned>(Animator::StringToHash("a")), (2166136261u ^ 'a') * 16777619u);

    EXPECT_EQ(animator->GetFloat("Steering"), 0.25f);
    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_EQ(animator->GetInteger("Gear"), 2);

    constexpr int steering = Animator::StringToHash("Steering");
    animator->SetFloat(steering, -0.75f);
    EXPECT_EQ(animator->GetFloat("Steering"), -0.75f);
    animator->SetBool("Grounded", false);
    EXPECT_FALSE(animator->GetBool(Animator::StringToHash("Grounded")));
    animator->SetInteger("Gear", 16777217);  // beyond a float's whole numbers
    // 16777217 is 2^24 + 1; a trip through float would give back 16777216.
    EXPECT_EQ(animator->GetInteger("Gear"), 16777217);
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty());
}

TEST_F(AnimatorTest, AnUnknownNameOrAWrongTypeChangesNothingAndWarnsOnce) {
    for (int i = 0; i < 3; ++i) {
        // Five mistaken calls a round make 15 in all, yet just three warnings may result. The call
        // by name comes first, and the Speed warning must quote that name, which a bare hash does
        // not carry.
        animator->SetFloat("Speed", 1);
        animator->SetFloat(Animator::StringToHash("Speed"), 1);
        EXPECT_EQ(animator->GetFloat("Speed"), 0);
        animator->SetFloat("Grounded", 0);  // a bool
        animator->SetBool("Steering", true);  // a float
    }
    // The refused writes carried values unlike the starting ones, so one that got through would
    // show as false here or as a changed number below.
    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_EQ(animator->GetFloat("Steering"), 0.25f);
    const auto warnings = log.texts(engine::LogLevel::Warning);
    // Fatal on failure, because the lines below index the first three entries.
    ASSERT_EQ(warnings.size(), 3u) << "one per name and mistake";
    EXPECT_NE(warnings[0].find("\"Speed\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("\"Grounded\" is not a float"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("\"Steering\" is not a bool"), std::string::npos) << warnings[2];
}

}  // namespace
