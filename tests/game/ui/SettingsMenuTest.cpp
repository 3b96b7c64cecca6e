/*
 * Checks the settings page: restoring and saving its controls, the plate and congratulation chosen
 * by the number of finished races, the display name, and the store review flow. BuildPage builds
 * the controls and hands them to a settingsmenu, and StartGame imitates a new run by reading the
 * store back from disk and loading the scene again. Tests therefore set preferences first, start
 * the game and look at the page, or operate a control and look at the file. The review tests swap
 * in a service whose answers the test gives by hand, one step at a time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/platform/ReviewService.h"
#include "engine/ui/Controls.h"
#include "game/ui/Preferences.h"
#include "game/ui/settingsmenu.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::PreferenceStore;
using testing_support::TempFolder;
namespace keys = PreferenceKeys;

// The page as the game builds it: the controls on a page object that may be
// hidden, settingsmenu on an object of its own, every progress object hidden.
struct Page {
    settingsmenu* menu = nullptr;
    engine::GameObject* page = nullptr;
    std::map<std::string, engine::GameObject*> shows;  // the objects the menu may show
};

// These names serve both as object names and as keys of Page::shows. A new object the menu may
// show needs an entry here as well as its assignment in BuildPage, because looking up an unknown
// name in the map yields a null pointer.
const char* const kShowable[] = {"namepicker",          "lplate",           "redpplate",
                                 "greenpplate",         "lplatecongrats",   "redpplatecongrats",
                                 "greenpplatecongrats", "unrestrictedcongrats", "androidrating"};

void BuildPage(engine::Scene& scene, Page& out, bool pageHidden = false) {
    // The menu's object is not a child of the page, so the component still runs when the page is
    // hidden.
    auto& holder = scene.CreateObject("settings");
    settingsmenu& m = holder.AddComponent<settingsmenu>();
    auto& page = scene.CreateObject("page");
    auto field = [&](const char* name, const char* text) {
        auto& f = scene.CreateObject(name, &page).AddComponent<engine::InputField>();
        // Sets the scene's starting text without raising a change, so it cannot be taken for
        // something the player typed.
        f.SetTextWithoutNotify(text);
        return &f;
    };
    auto toggle = [&](const char* name) { return &scene.CreateObject(name, &page).AddComponent<engine::Toggle>(); };
    m.tuning = field("tuning", "440");
    m.frequency = field("frequency", "3");
    m.C = toggle("C"), m.CSHARP = toggle("C#"), m.D = toggle("D"), m.DSHARP = toggle("D#");
    m.E = toggle("E"), m.F = toggle("F"), m.FSHARP = toggle("F#"), m.G = toggle("G");
    m.GSHARP = toggle("G#"), m.A = toggle("A"), m.ASHARP = toggle("A#"), m.B = toggle("B");
    m.tunerenabled = toggle("tunerenabled");
    for (const char* name : kShowable) {
        auto& o = scene.CreateObject(name, &page);
        // All begin hidden, so whatever a test finds active was switched on by the menu.
        o.SetActive(false);
        out.shows[name] = &o;
    }
    m.namepicker = out.shows["namepicker"];
    // The name field and its button sit inside namepicker, so hiding that one object hides both.
    m.displayname = &scene.CreateObject("displayname", m.namepicker).AddComponent<engine::InputField>();
    m.submitdisplayname = &scene.CreateObject("submit", m.namepicker).AddComponent<engine::Button>();
    // The scene connects the button to the menu's method, so the tests can submit by clicking. The
    // reference to m holds because both live in the same scene.
    m.submitdisplayname->onClick.AddListener([&m] { m.Submitdisplayname(); });
    m.displaydname = &scene.CreateObject("displaydname", &page).AddComponent<engine::Text>();
    m.lplate = out.shows["lplate"], m.redpplate = out.shows["redpplate"], m.greenpplate = out.shows["greenpplate"];
    m.lplatecongrats = out.shows["lplatecongrats"], m.redpplatecongrats = out.shows["redpplatecongrats"];
    m.greenpplatecongrats = out.shows["greenpplatecongrats"];
    m.unrestrictedcongrats = out.shows["unrestrictedcongrats"];
    m.androidrating = out.shows["androidrating"];
    m.acceptandroidrating = &scene.CreateObject("accept", m.androidrating).AddComponent<engine::Button>();
    m.acceptandroidrating->onClick.AddListener([&m] { m.InitiatePlayReview(); });
    // Comes last, once all the controls exist and are connected.
    page.SetActive(!pageHidden);
    out.menu = &m;
    out.page = &page;
}

class SettingsMenuTest : public testing_support::SceneFixture {
protected:
    TempFolder temp;
    std::filesystem::path file = temp / "preferences.json";
    PreferenceStore* store = nullptr;
    Page page;

    void SetUp() override { store = &engine.AddSystem<PreferenceStore>(file); }
    Preferences prefs() { return Preferences(*store); }
    // A fresh start of the game: the store read back from the disk, the scene built again.
    void StartGame(bool pageHidden = false) {
        // The old scene goes first, so no component of it is left to work with the store while
        // that is replaced.
        engine.UnloadScene();
        *store = PreferenceStore(file);
        page = {};
        // A scene name is registered once per test, and the builder keeps the pageHidden of that
        // first call. It fills page afresh on each load, which is why page is cleared just before.
        if (!engine.HasScene("SampleScene"))
            engine.RegisterScene("SampleScene", [this, pageHidden](engine::Scene& s) { BuildPage(s, page, pageHidden); });
        ASSERT_TRUE(engine.LoadSceneNow("SampleScene").ok());
        Step();
    }
    // Uses activeSelf, so the answer does not depend on whether the page around the objects is
    // hidden.
    std::set<std::string> Shown() const {
        std::set<std::string> shown;
        for (auto& [name, object] : page.shows)
            if (object->activeSelf()) shown.insert(name);
        return shown;
    }
    PreferenceStore OnDisk() const { return PreferenceStore(file); }
};

TEST_F(SettingsMenuTest, TheFinishedRaceCountChoosesPlateCongratulationAndRatingPrompt) {
    struct Case {
        int races;
        std::set<std::string> shown;  // besides the name line
    };
    // The plate depends on a range: the L plate below 10 races, red from 10, green from 50, none
    // from 100. Congratulations appear only at exactly 0, 10, 50 and 100, and the rating prompt
    // only at exactly 3. So 10 shows red plate and congratulation, while 11 shows the plate alone.
    const Case cases[] = {
        {0, {"lplate", "lplatecongrats"}},
        {2, {"lplate"}},
        {3, {"lplate", "androidrating"}},
        {4, {"lplate"}},
        {9, {"lplate"}},
        {10, {"redpplate", "redpplatecongrats"}},
        {11, {"redpplate"}},
        {49, {"redpplate"}},
        {50, {"greenpplate", "greenpplatecongrats"}},
        {99, {"greenpplate"}},
        {100, {"unrestrictedcongrats"}},
        {120, {}},
    };
    // With a name already given, the name picker stays hidden and does not turn up in the expected
    // sets.
    prefs().Set(keys::displayname, "Kim");
    prefs().Set(keys::hasdisplayname, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.races);
        // The count is saved here and read back from the file in StartGame, so it takes the same
        // way as between two real runs.
        prefs().Set(keys::LapsCompleted, c.races);
        StartGame();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(page.menu->displaydname->text, "Kim: " + std::to_string(c.races));
    }
}

TEST_F(SettingsMenuTest, FirstStartShowsTheNamePickerAndASubmittedNameOnEveryLaterStart) {
    StartGame();
    EXPECT_EQ(Shown(), (std::set<std::string>{"namepicker", "lplate", "lplatecongrats"}));

    // Changed after the menu has started: the line below must show 7, so submitting has to read
    // the count at that moment and not reuse the one from the start.
    prefs().Set(keys::LapsCompleted, 7);
    page.menu->displayname->SetText("Alex");
    page.menu->submitdisplayname->Click();
    EXPECT_EQ(page.menu->displaydname->text, "Alex: 7");
    EXPECT_FALSE(page.shows["namepicker"]->activeSelf());
    // The keys are spelt out here instead of taken from the table, which pins the exact text that
    // existing preference files contain.
    EXPECT_EQ(OnDisk().GetString("displayname", "?"), "Alex");
    EXPECT_EQ(OnDisk().GetString("hasdisplayname", "?"), "true");

    StartGame();
    EXPECT_EQ(page.menu->displaydname->text, "Alex: 7");
    EXPECT_FALSE(page.shows["namepicker"]->activeSelf());
}

TEST_F(SettingsMenuTest, NamesAreNotValidatedAndAMissingNameReadsAsTheErrorText) {
    StartGame();
    // An empty name is accepted and stored as it is, so the line is the empty name followed by ":
    // " and the count.
    page.menu->submitdisplayname->Click();  // nothing typed
    EXPECT_EQ(page.menu->displaydname->text, ": 0");
    EXPECT_EQ(OnDisk().GetString("displayname", "?"), "");

    // A name flag without a name: the reader's default shows.
    std::filesystem::remove(file);
    *store = PreferenceStore(file);
    // Only the flag is set. The picker's question counts as answered, and reading the absent name
    // gives the default text of its key.
    prefs().Set(keys::hasdisplayname, true);
    prefs().Set(keys::LapsCompleted, 4);
    StartGame();
    EXPECT_EQ(page.menu->displaydname->text, "Error Collecting Name: 4");
}

TEST_F(SettingsMenuTest, EachOfTheFifteenControlsIsSavedUnderItsKeyAtOnce) {
    StartGame();
    settingsmenu& m = *page.menu;
    m.tuning->SetText("442");
    // The comma stays: the field is saved as text and not turned into a number.
    m.frequency->SetText("2,5");
    EXPECT_EQ(OnDisk().GetString("tuningvalue", "?"), "442");
    EXPECT_EQ(OnDisk().GetString("newnotefrequency", "?"), "2,5");

    // These thirteen toggles and the two text fields above make up the fifteen controls.
    const std::pair<engine::Toggle*, const char*> toggles[] = {
        {m.C, "notec"},      {m.CSHARP, "notecsharp"}, {m.D, "noted"},      {m.DSHARP, "notedsharp"},
        {m.E, "notee"},      {m.F, "notef"},           {m.FSHARP, "notefsharp"}, {m.G, "noteg"},
        {m.GSHARP, "notegsharp"}, {m.A, "notea"},      {m.ASHARP, "noteasharp"}, {m.B, "noteb"},
        {m.tunerenabled, "tunerenabled"},
    };
    for (std::size_t i = 0; i < std::size(toggles); ++i) {
        auto [toggle, key] = toggles[i];
        SCOPED_TRACE(key);
        toggle->SetIsOn(true);
        EXPECT_EQ(OnDisk().GetInt(key, -1), 1);
        // Each listener writes its own key only: one more key on disk per toggle switched.
        std::size_t written = 0;
        // Switching off stores 0 and does not remove the key, so earlier toggles still count.
        // After the third toggle, D, the file holds notec, notecsharp and noted: three keys for i
        // = 2. This also relies on the start having written none of them.
        for (auto [other, otherKey] : toggles) written += OnDisk().GetInt(otherKey, -1) != -1 ? 1 : 0;
        EXPECT_EQ(written, i + 1);
        toggle->SetIsOn(false);
        EXPECT_EQ(OnDisk().GetInt(key, -1), 0);
    }
}

TEST_F(SettingsMenuTest, TheCToggleReportsEachChangeOnTwoLines) {
    StartGame();
    // Drops what was logged during the start, so the list below holds only the lines caused by the
    // toggles. D is switched too and adds none.
    log.Clear();
    page.menu->C->SetIsOn(true);
    page.menu->C->SetIsOn(false);
    page.menu->D->SetIsOn(true);
    EXPECT_THAT(log.texts(), testing::ElementsAre("C Set To", "1", "C Set To", "0"));
}

TEST_F(SettingsMenuTest, StartRestoresTheStoredValuesThroughTheControlsEvenOnAHiddenPage) {
    prefs().Set(keys::tuningvalue, "not a number");  // stored as typed, parsed by the voice
    prefs().Set(keys::newnotefrequency, "3");        // the scene's own value
    prefs().Set(keys::noteg, true);
    prefs().Set(keys::notea, true);
    // Written straight to the store, as a typed flag could only give 1 or 0. The Set that follows
    // saves the whole store, so the 2 gets into the file as well.
    store->SetInt("noteb", 2);  // a flag reads as on only when exactly 1
    prefs().Set(keys::tunerenabled, true);

    engine.RegisterScene("SampleScene", [this](engine::Scene& s) { BuildPage(s, page, /*pageHidden=*/true); });
    // Loaded but not stepped yet: the menu restores its values when it starts, and the listeners
    // below must be attached before that to hear the changes.
    ASSERT_TRUE(engine.LoadSceneNow("SampleScene").ok());
    // Another component listening to the same controls, as the voice does.
    std::vector<std::string> seen;
    page.menu->tuning->onValueChanged.AddListener([&](const std::string& t) { seen.push_back("tuning " + t); });
    page.menu->frequency->onValueChanged.AddListener([&](const std::string& t) { seen.push_back("period " + t); });
    page.menu->G->onValueChanged.AddListener([&](bool on) { seen.push_back(on ? "G on" : "G off"); });
    page.menu->B->onValueChanged.AddListener([&](bool on) { seen.push_back(on ? "B on" : "B off"); });
    // The menu starts in this frame and puts the stored values into the controls.
    Step();

    EXPECT_FALSE(page.page->activeInHierarchy());
    EXPECT_EQ(page.menu->tuning->text(), "not a number");
    EXPECT_EQ(page.menu->frequency->text(), "3");
    EXPECT_TRUE(page.menu->G->isOn());
    EXPECT_TRUE(page.menu->A->isOn());
    EXPECT_FALSE(page.menu->B->isOn());
    EXPECT_FALSE(page.menu->C->isOn());
    EXPECT_TRUE(page.menu->tunerenabled->isOn());
    // A value equal to the scene's raises nothing; a different one raises exactly one change.
    EXPECT_THAT(seen, testing::ElementsAre("tuning not a number", "G on"));
    // Restored values are written back unchanged, never normalised.
    EXPECT_EQ(OnDisk().GetString("tuningvalue", "?"), "not a number");
    // The 2 reads as off, which B already was, so no change was raised and nothing was saved over
    // it. Writing back the flag as it was read would have left 0 here.
    EXPECT_EQ(OnDisk().GetInt("noteb", -1), 2);
}

// A review service that the test answers by hand.
struct ManualReview {
    // Goes up each time the factory is asked for a client, which lets a test tell a new flow from
    // an ignored request.
    int clients = 0;
    std::vector<engine::PendingOperation<engine::ReviewFlowRequest>> requests;
    std::vector<std::string> launchedWith;
    std::vector<engine::PendingOperation<bool>> launches;

    // Each client passes its calls on to the owner's lists, so a test can still see and answer
    // them whichever client made them.
    struct Client : engine::IReviewClient {
        ManualReview* owner;
        explicit Client(ManualReview* o) : owner(o) {}
        engine::PendingOperation<engine::ReviewFlowRequest> RequestReviewFlow() override {
            // The caller gets a copy of the operation kept in the list. The test completes the one
            // in the list, so the two have to share their state.
            return owner->requests.emplace_back();
        }
        engine::PendingOperation<bool> LaunchReviewFlow(const engine::ReviewInfo& info) override {
            // Keeps the token, which shows whether the launch used the grant of the preceding
            // request.
            owner->launchedWith.push_back(info.token);
            return owner->launches.emplace_back();
        }
    };
    // The factory holds a pointer to this record, so the record must not be moved or copied
    // elsewhere once the factory has been handed out.
    engine::ReviewService::ClientFactory Factory() {
        return [this] {
            ++clients;
            return std::make_unique<Client>(this);
        };
    }
};

TEST_F(SettingsMenuTest, WithoutAReviewServiceAcceptingTheRatingPromptChangesNothing) {
    // Three races is the count at which the rating prompt is on the page.
    prefs().Set(keys::LapsCompleted, 3);
    StartGame();
    const auto before = Shown();
    const std::string line = page.menu->displaydname->text;
    log.Clear();
    page.menu->acceptandroidrating->Click();
    // Several frames, so that an effect which comes late would be noticed too.
    Step(3);
    EXPECT_FALSE(page.menu->reviewRunning());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(page.menu->displaydname->text, line);
    EXPECT_THAT(log.texts(), testing::IsEmpty());
    // And it can be accepted again.
    page.menu->acceptandroidrating->Click();
    EXPECT_FALSE(page.menu->reviewRunning());
}

TEST_F(SettingsMenuTest, TheReviewFlowLaunchesWhatTheRequestGrantedAndIgnoresASecondAccept) {
    ManualReview review;
    // Added before the game starts, so the service is there for the menu from its first frame.
    engine.AddSystem<engine::ReviewService>(review.Factory());
    prefs().Set(keys::LapsCompleted, 3);
    StartGame();

    page.menu->InitiatePlayReview();
    // Must be dropped: a second client or request would show up in the two counts checked next.
    page.menu->InitiatePlayReview();  // while the first is pending
    ASSERT_EQ(review.clients, 1);
    ASSERT_EQ(review.requests.size(), 1u);
    EXPECT_TRUE(page.menu->reviewRunning());

    // Completing the request only makes the answer available. The menu picks it up in the
    // following step and then launches with the token "flow-1".
    review.requests[0].Complete({engine::ReviewError::None, {"flow-1"}});
    Step();
    EXPECT_THAT(review.launchedWith, testing::ElementsAre("flow-1"));
    // The flow still counts as running after the launch and ends only when the launch itself is
    // answered.
    EXPECT_TRUE(page.menu->reviewRunning());
    review.launches[0].Complete(true);
    Step();
    EXPECT_FALSE(page.menu->reviewRunning());

    // A failed request ends the flow without a launch.
    page.menu->InitiatePlayReview();
    ASSERT_EQ(review.requests.size(), 2u);
    review.requests[1].Complete({engine::ReviewError::Failed, {}});
    Step();
    // Still the one launch from the first flow. The failed request has also cleared the running
    // state, so another accept would be possible.
    EXPECT_EQ(review.launchedWith.size(), 1u);
    EXPECT_FALSE(page.menu->reviewRunning());
    EXPECT_EQ(review.clients, 2) << "each flow gets a new client";
}

}  // namespace
