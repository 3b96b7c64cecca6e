// activeInHierarchy is kept up to date as objects are switched and moved
// rather than walked on every call; these cases hold it to the walk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

bool WalkedActive(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

// Notes what its own object's activeInHierarchy says while it is told of a change.
class ActiveProbe : public Component {
public:
    std::vector<bool> seenOnEnable, seenOnDisable;

protected:
    void OnEnable() override { seenOnEnable.push_back(gameObject().activeInHierarchy()); }
    void OnDisable() override { seenOnDisable.push_back(gameObject().activeInHierarchy()); }
};

class ActiveInHierarchyTest : public testing_support::SceneFixture {
public:  // the cases' steps reach the tree through the fixture
    // root > mid > leaf > tip, and a second root "other".
    GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *tip = nullptr, *other = nullptr;

    void Build() {
        Load([&](Scene& s) {
            root = &s.CreateObject("root");
            mid = &s.CreateObject("mid", root);
            leaf = &s.CreateObject("leaf", mid);
            tip = &s.CreateObject("tip", leaf);
            other = &s.CreateObject("other");
        });
    }
    void ExpectAllAsWalked(const std::string& after) {
        for (GameObject* o : {root, mid, leaf, tip, other})
            EXPECT_EQ(o->activeInHierarchy(), WalkedActive(*o)) << o->name() << " after " << after;
    }
};

TEST_F(ActiveInHierarchyTest, FollowsEverySwitchAndMoveOfAnyAncestor) {
    struct Case {
        const char* what;
        std::function<void(ActiveInHierarchyTest&)> act;
    };
    // Applied in turn to the same tree, so later cases start from earlier states.
    const std::vector<Case> cases = {
        {"mid off", [](auto& t) { t.mid->SetActive(false); }},
        {"root off under an inactive mid", [](auto& t) { t.root->SetActive(false); }},
        {"root on, mid still off", [](auto& t) { t.root->SetActive(true); }},
        {"leaf moved to the active other", [](auto& t) { t.leaf->transform().SetParent(&t.other->transform()); }},
        {"other off", [](auto& t) { t.other->SetActive(false); }},
        {"leaf moved back under the inactive mid", [](auto& t) { t.leaf->transform().SetParent(&t.mid->transform()); }},
        {"mid on", [](auto& t) { t.mid->SetActive(true); }},
        {"tip off, then leaf off and on", [](auto& t) {
             t.tip->SetActive(false);
             t.leaf->SetActive(false);
             t.leaf->SetActive(true);
         }},
        {"tip on", [](auto& t) { t.tip->SetActive(true); }},
        {"mid moved under the inactive other", [](auto& t) { t.mid->transform().SetParent(&t.other->transform(), false); }},
        {"mid made a root", [](auto& t) { t.mid->transform().SetParent(nullptr); }},
        {"other on, mid under it again", [](auto& t) {
             t.other->SetActive(true);
             t.mid->transform().SetParent(&t.other->transform());
         }},
    };
    Build();
    ExpectAllAsWalked("building");
    for (const Case& c : cases) {
        c.act(*this);
        ExpectAllAsWalked(c.what);
    }
}

TEST_F(ActiveInHierarchyTest, AChildCreatedUnderAnInactiveParentIsInactiveAndTheTreeDiesCleanly) {
    Build();
    mid->SetActive(false);
    GameObject& late = scene().CreateObject("late", leaf);
    EXPECT_FALSE(late.activeInHierarchy());
    scene().Destroy(*mid);
    Step(1);  // the destruction happens at the end of the frame
    ASSERT_EQ(scene().Find("late"), nullptr);
    EXPECT_TRUE(root->activeInHierarchy());
}

TEST_F(ActiveInHierarchyTest, ComponentsBelowSeeTheNewStateWhileTheyAreToldOfIt) {
    ActiveProbe* deep = nullptr;
    Load([&](Scene& s) {
        root = &s.CreateObject("root");
        deep = &s.CreateObject("deep", &s.CreateObject("between", root)).AddComponent<ActiveProbe>();
    });
    Step(1);
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(deep->seenOnDisable, std::vector<bool>{false});
    EXPECT_EQ(deep->seenOnEnable, (std::vector<bool>{true, true}));
}

}  // namespace
