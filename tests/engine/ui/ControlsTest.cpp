/*
 * Checks the value rules of the UI controls on bare objects, without a scene or frames. The
 * control tests attach a listener first, drive the control through its own methods and compare
 * what was heard, so a surplus or missing event fails. The layout test compares computed
 * rectangles instead.
 */
#include <gtest/gtest.h>

#include "engine/ui/Controls.h"

using namespace engine;

namespace {

TEST(ControlsTest, DropdownRaisesOnceForEachRealChangeAndClampsToItsOptions) {
    Dropdown d;
    d.options = {"a", "b", "c", "d"};
    std::vector<int> seen;
    d.onValueChanged.AddListener([&](int v) { seen.push_back(v); });
    d.SetValue(3);
    d.SetValue(3);
    d.SetValue(9);   // clamped to 3: no change
    d.SetValue(-2);  // clamped to 0
    // Changes the value but stays out of seen, which is why the two expectations below differ.
    d.SetValueWithoutNotify(2);
    EXPECT_EQ(seen, (std::vector<int>{3, 0}));
    EXPECT_EQ(d.value(), 2);
}

TEST(ControlsTest, ToggleRaisesOnChangeOnly) {
    Toggle t;
    std::vector<bool> seen;
    t.onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    // A new toggle is off, so this is no change.
    t.SetIsOn(false);
    t.SetIsOn(true);
    t.SetIsOn(true);
    t.SetIsOn(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(ControlsTest, InputFieldRaisesOnEveryChangeAndOnEndEdit) {
    InputField f;
    f.characterLimit = 4;
    std::vector<std::string> changes, ends;
    f.onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    f.onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
    f.SetText("4");
    f.SetText("44");
    f.SetText("440000");  // cut to the limit
    f.EndEdit();
    EXPECT_EQ(changes, (std::vector<std::string>{"4", "44", "4400"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"4400"}));
}

TEST(ControlsTest, ButtonClickRaisesUnlessNotInteractable) {
    Button b;
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    b.Click();
    b.interactable = false;
    b.Click();
    EXPECT_EQ(clicks, 1);
}

TEST(ControlsTest, LayoutRectFollowsItsAnchorWhenTheScreenResizes) {
    UiLayout l;
    l.anchor = {1, 0};  // top right
    l.position = {-100, 50};
    l.size = {200, 40};
    // The position is the rectangle's centre measured from the anchor: x = 1280 - 100 - 200 / 2 =
    // 1080, y = 0 + 50 - 40 / 2 = 30.
    EXPECT_EQ(l.RectOn({1280, 720}), glm::vec4(1080, 30, 200, 40));
    EXPECT_EQ(l.RectOn({800, 600}), glm::vec4(600, 30, 200, 40));
}

}  // namespace
