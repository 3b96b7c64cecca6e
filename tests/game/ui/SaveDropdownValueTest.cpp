/*
 * Checks the component that keeps a dropdown's choice between scenes and runs of the game.
 * BuildDropdownScene makes one dropdown with a saver attached, a step lets the saver start and
 * restore the stored value, and later changes of the dropdown are expected on disk at once. The
 * tests cover the key of each variant, a scene reload, a restart in another process, and stored
 * values that are absent or out of range.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/Controls.h"
#include "game/ui/Preferences.h"
#include "game/ui/SaveDropdownValue.h"
#include "tests/support/TempFolder.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Dropdown;
using engine::PreferenceStore;
using testing_support::TempFolder;
namespace keys = PreferenceKeys;

// One dropdown of `optionCount` options starting at `sceneValue`, carrying the
// persisting component that `add` attaches.
using AddSaver = std::function<SaveDropdownValue&(engine::GameObject&)>;

// Turns a component type into a value that a case table can hold. T has to derive from
// SaveDropdownValue, because the component is returned as a reference to that base.
template <class T>
AddSaver Saver() {
    return [](engine::GameObject& o) -> SaveDropdownValue& { return o.AddComponent<T>(); };
}

void BuildDropdownScene(engine::Scene& scene, const AddSaver& add, int optionCount = 7, int sceneValue = 0) {
    auto& object = scene.CreateObject("levelselector");
    auto& dropdown = object.AddComponent<Dropdown>();
    for (int i = 0; i < optionCount; ++i) dropdown.options.push_back("option " + std::to_string(i));
    // Set without notifying, so that the scene's own value does not count as a choice by the
    // player.
    dropdown.SetValueWithoutNotify(sceneValue);
    add(object);
}

// Looks the dropdown up anew on each call, since a reload destroys the old one. The scene must
// contain "levelselector" with a Dropdown, as the result is dereferenced unchecked.
Dropdown& DropdownIn(engine::Scene& scene) { return *scene.Find("levelselector")->GetComponent<Dropdown>(); }

class SaveDropdownValueTest : public testing_support::SceneFixture {
protected:
    TempFolder temp;
    std::filesystem::path file = temp / "preferences.json";
    PreferenceStore* store = nullptr;

    void SetUp() override { store = &engine.AddSystem<PreferenceStore>(file); }
    // Loads a separate store from the file, so a value held only in memory does not count; -1
    // means the key is not there.
    int OnDisk(const IntPreference& key) const { return PreferenceStore(file).GetInt(key.key, -1); }
};

TEST_F(SaveDropdownValueTest, EachVariantKeepsItsDropdownUnderItsOwnKeyOnly) {
    struct Case {
        const char* name;
        AddSaver add;
        IntPreference key;
    };
    const Case cases[] = {
        {"SaveDropdownValue", Saver<SaveDropdownValue>(), keys::optionvalue},
        {"SaveDropdownValue2", Saver<SaveDropdownValue2>(), keys::optionvaluetwo},
        {"SaveDropdownValue3", Saver<SaveDropdownValue3>(), keys::optionvaluethree},
        {"SaveDropdownValue4", Saver<SaveDropdownValue4>(), keys::optionvaluefour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the file gone, the store assigned below starts empty. It is assigned in place, so
        // the system held by the engine and the store pointer stay valid.
        std::filesystem::remove(file);
        *store = PreferenceStore(file);
        Load([&](engine::Scene& s) { BuildDropdownScene(s, c.add); }, c.name);
        // The saver needs this frame to start; the change after it is then one it listens to.
        Step();
        DropdownIn(scene()).SetValue(4);
        // Written and saved at the change, under this variant's key and no other.
        EXPECT_EQ(OnDisk(c.key), 4);
        for (const IntPreference& other :
             {keys::optionvalue, keys::optionvaluetwo, keys::optionvaluethree, keys::optionvaluefour})
            if (other.key != c.key.key) {
                EXPECT_EQ(OnDisk(other), -1) << other.key;
            }
        engine.UnloadScene();
    }
}

TEST_F(SaveDropdownValueTest, ADropdownSetToThreeShowsThreeAfterASceneReload) {
    engine.RegisterScene("SampleScene", [](engine::Scene& s) { BuildDropdownScene(s, Saver<SaveDropdownValue>()); });
    ASSERT_TRUE(engine.LoadSceneNow("SampleScene").ok());
    Step();
    DropdownIn(scene()).SetValue(3);

    // Unlike LoadSceneNow, this load waits for the end of the frame, so two steps are needed: one
    // to swap the scenes and one to start the new one.
    engine.LoadScene("SampleScene");
    Step();  // the old scene goes at the end of this frame
    EXPECT_EQ(DropdownIn(scene()).value(), 0);  // the new one is built, not yet started
    Step();
    EXPECT_EQ(DropdownIn(scene()).value(), 3);
}

TEST_F(SaveDropdownValueTest, ADropdownSetToThreeShowsThreeAfterTheAppRestarts) {
    // The first run of the app, in its own process, picks index 3 and is gone.
    int child = testing_support::InChildProcess([&] {
        engine::Engine first;
        first.AddSystem<PreferenceStore>(file);
        first.RegisterScene("SampleScene", [](engine::Scene& s) { BuildDropdownScene(s, Saver<SaveDropdownValue>()); });
        // Test assertions made in the child would not reach this process, so a failed load is
        // passed on as the exit code.
        if (!first.LoadSceneNow("SampleScene").ok()) ::_exit(1);
        first.Run(1, 0.02);
        DropdownIn(*first.activeScene()).SetValue(3);
        ::_exit(0);  // no orderly shutdown: the value must already be on the disk
    });
    ASSERT_EQ(child, 0);

    // The next run: a new store on the same folder.
    *store = PreferenceStore(file);
    // The parent's store was opened in SetUp, before the child wrote, and had to be read again
    // above to learn of the 3.
    Load([](engine::Scene& s) { BuildDropdownScene(s, Saver<SaveDropdownValue>()); });
    Step();
    EXPECT_EQ(DropdownIn(scene()).value(), 3);
}

TEST_F(SaveDropdownValueTest, TheRestoredValueIsWrittenBackAndClampedToTheOptions) {
    struct Case {
        const char* what;
        std::optional<int> stored;
        int optionCount;
        int sceneValue;
        int shown;
        int onDisk;  // -1: never written
    };
    // The shown value is the stored one, or 0 if there is none, limited to the options. For 9 with
    // 4 options that is index 3, and 3 is also what goes back to disk. A write happens only if the
    // shown value differs from the scene's, so the first case leaves no key.
    const Case cases[] = {
        {"nothing stored, scene at 0: nothing to write", std::nullopt, 7, 0, 0, -1},
        {"nothing stored, scene at 2: the default 0 differs and is written", std::nullopt, 7, 2, 0, 0},
        {"stored 5 differs from the scene's 0", 5, 7, 0, 5, 5},
        {"stored beyond the options: the last option", 9, 4, 0, 3, 3},
        {"stored negative: the first option", -2, 4, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        *store = PreferenceStore(file);
        if (c.stored) {
            store->SetInt(keys::optionvalue.key, *c.stored);
            ASSERT_TRUE(store->Save().ok());
            // Make "written back" visible: drop the file, keep the value in memory.
            std::filesystem::remove(file);
        }
        Load([&](engine::Scene& s) { BuildDropdownScene(s, Saver<SaveDropdownValue>(), c.optionCount, c.sceneValue); },
             c.what);
        Step();
        EXPECT_EQ(DropdownIn(scene()).value(), c.shown);
        EXPECT_EQ(OnDisk(keys::optionvalue), c.onDisk);
        engine.UnloadScene();
    }
}

TEST_F(SaveDropdownValueTest, AnObjectWithoutADropdownIsReportedAndStoresNothing) {
    Load([](engine::Scene& s) { s.CreateObject("stray").AddComponent<SaveDropdownValue3>(); });
    // Three frames but a single expected warning: the missing dropdown is reported once, not in
    // each frame.
    Step(3);
    EXPECT_THAT(log.texts(engine::LogLevel::Warning),
                ::testing::ElementsAre(::testing::HasSubstr("no dropdown")));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Nothing is stored and the scene stands at the default 0, so starting writes nothing. A file at
// the end could only come from a write during or after the unload.
TEST_F(SaveDropdownValueTest, NoWriteAfterTheSceneIsGone) {
    Load([](engine::Scene& s) { BuildDropdownScene(s, Saver<SaveDropdownValue>()); });
    Step();
    engine.UnloadScene();
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
