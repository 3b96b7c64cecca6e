#include "game/scenes/MenuPages.h"

#include <string>

#include "game/ui/AddedPreferenceKeys.h"
#include "game/ui/SaveDropdownValue.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/WeakNoteDrill.h"

namespace game {

// What each level drills (the notes of its pool), so the player can choose by name.
const std::array<const char*, 8> kLevelOptions = {
    "1: C D E F G (slow)",
    "2: B\u266D C D E\u266D F, with flats (slow)",
    "3: C D E F G A B, all white notes",
    "4: B\u266D C D E\u266D F G A, with flats",
    "5: all twelve notes, sharps and flats (fast)",
    "6: steering (2 semitones up: left, 2 down: right)",
    "7: custom, the notes ticked in Settings",
    KartGame::KartSystems::kWeakNotesLevelName,
};
const std::array<const char*, 2> kClefOptions = {"Treble clef", "Bass clef"};
// The sounding note lies this many semitones above the written one.
const std::array<const char*, 12> kTranspositionOptions = {
    "Concert pitch: written C sounds C",
    "+1: written C sounds C\u266F",
    "+2: written C sounds D",
    "+3: written C sounds E\u266D (E\u266D alto sax)",
    "+4: written C sounds E",
    "+5: written C sounds F (horn in F)",
    "+6: written C sounds F\u266F",
    "+7: written C sounds G",
    "+8: written C sounds A\u266D",
    "+9: written C sounds A",
    "+10: written C sounds B\u266D (B\u266D clarinet, trumpet)",
    "+11: written C sounds B",
};

// Index order is ListeningMode's.
const std::array<const char*, 2> kListeningOptions = {"Classic", "Precise"};

namespace {

// Note toggles' captions, C .. B.
const std::array<const char*, 12> kNoteNames = {"C",  "C\u266F", "D",  "E\u266D", "E",  "F",
                                                "F\u266F", "G", "A\u266D", "A", "B\u266D", "B"};

// Controls are placed from the centre of the screen, in pixels at 1280 x 720.
engine::UiLayout At(float x, float y, float width, float height) {
    engine::UiLayout l;
    l.anchor = {0.5f, 0.5f};
    l.position = {x, y};
    l.size = {width, height};
    return l;
}

class MenuBuilder {
public:
    MenuBuilder(engine::Scene& scene, MenuControls& out) : m_Scene(scene), m_Out(out) {}

    template <class T>
    T& Add(const char* name, engine::GameObject* parent, engine::UiLayout layout, std::string label = {}) {
        engine::GameObject& object = m_Scene.CreateObject(name, parent);
        T& control = object.AddComponent<T>();
        control.layout = layout;
        control.label = std::move(label);
        return control;
    }
    engine::Text& Label(const char* name, engine::GameObject* parent, engine::UiLayout layout, std::string text,
                        float fontSize = 18, bool richText = false) {
        auto& t = Add<engine::Text>(name, parent, layout);
        t.text = std::move(text);
        t.fontSize = fontSize;
        t.richText = richText;
        return t;
    }
    template <class Options>
    engine::Dropdown& Choice(const char* name, engine::GameObject* parent, float y, const char* label,
                             const Options& options) {
        auto& d = Add<engine::Dropdown>(name, parent, At(0, y, 620, 34), label);
        for (const auto& o : options) d.options.emplace_back(o);
        return d;
    }
    engine::GameObject& Group(const char* name, engine::GameObject* parent) { return m_Scene.CreateObject(name, parent); }

    void MainPage(engine::GameObject& page);
    void SettingsPage(engine::GameObject& page);
    void ProgressColumn(engine::GameObject& page);

private:
    engine::Scene& m_Scene;
    MenuControls& m_Out;
};

void MenuBuilder::MainPage(engine::GameObject& page) {
    Label("Title", &page, At(0, -290, 620, 44), "notekart", 36);
    Label("Subtitle", &page, At(0, -245, 620, 30), "Sing or play the note on the staff: the kart drives while it sounds.");
    // Each dropdown carries its own keeper; they sit on the page that is shown
    // at scene load, so their stored values are back before the first frame.
    auto& level = Choice("levelselector", &page, -190, "Level", kLevelOptions);
    level.gameObject().AddComponent<SaveDropdownValue>();
    auto& clef = Choice("clefdropdown", &page, -145, "Staff", kClefOptions);
    clef.gameObject().AddComponent<SaveDropdownValue2>();
    auto& transposition = Choice("dropdown", &page, -100, "Transposition", kTranspositionOptions);
    transposition.gameObject().AddComponent<SaveDropdownValue3>();
    std::vector<std::string> laps;
    for (int option = 0; option < KartGame::KartSystems::kMaxLaps; ++option) {
        const int n = KartGame::KartSystems::LapsOfOption(option);
        laps.push_back(std::to_string(n) + (n == 1 ? " lap" : " laps"));
    }
    auto& lapCount = Choice("lapsdropdown", &page, -55, "Race length", laps);
    lapCount.gameObject().AddComponent<SaveDropdownValue4>();
    // Here rather than on the settings page: the page is hidden at load, and a
    // keeper on a hidden page would restore the choice only once it is opened,
    // while the voice reads the dropdown from the first pitch check on.
    auto& listening = Choice("listeningselector", &page, -10, "Listening", kListeningOptions);
    listening.gameObject().AddComponent<SaveDropdownValue>(AddedPreferenceKeys::listening);
    m_Out.listeningselector = &listening;
    m_Out.levelselector = &level;
    m_Out.clefdropdown = &clef;
    m_Out.transposition = &transposition;
    m_Out.lapsdropdown = &lapCount;

    m_Out.resume = &Add<engine::Button>("menutoggler", &page, At(0, 50, 320, 46), "Drive (close the menu)");
    m_Out.openSettings = &Add<engine::Button>("Settings Button", &page, At(0, 104, 320, 40), "Settings and progress");
    m_Out.restart = &Add<engine::Button>("resetter", &page, At(0, 152, 320, 40), "Restart the race");
    m_Out.quit = &Add<engine::Button>("exitButton", &page, At(0, 200, 320, 40), "Quit");
    Label("Keys", &page, At(0, 262, 620, 48),
          "Escape or Start opens and closes this menu. Tab or arrows move, Space or Enter chooses; "
          "a game controller's d-pad and A work too.",
          15);
}

void MenuBuilder::SettingsPage(engine::GameObject& page) {
    constexpr float x = -310, w = 560;
    Label("Settings Title", &page, At(x, -290, w, 40), "Settings", 30);
    auto& tuning = Add<engine::InputField>("tuning", &page, At(x, -240, w, 32), "Reference A (Hz)");
    tuning.contentType = engine::InputField::ContentType::IntegerNumber;
    tuning.characterLimit = 5;
    tuning.SetTextWithoutNotify("440");
    // Standard text: the voice component takes "2.5" and "2,5".
    auto& period = Add<engine::InputField>("frequency", &page, At(x, -196, w, 32), "Seconds per custom note");
    period.characterLimit = 8;
    period.SetTextWithoutNotify("3");
    m_Out.tunerenabled = &Add<engine::Toggle>("Tuner Toggle", &page, At(x, -152, w, 30), "Show the tuner during the race");
    Label("Notes Title", &page, At(x, -110, w, 28), "Notes of the custom level (7):");
    for (std::size_t i = 0; i < kNoteNames.size(); ++i) {
        const float col = static_cast<float>(i % 6), row = static_cast<float>(i / 6);
        const std::string name = std::string("note ") + kNoteNames[i];
        auto& toggle = Add<engine::Toggle>(name.c_str(), &page, At(x - w / 2 + 45 + col * 92, -74 + row * 38, 88, 30),
                                           kNoteNames[i]);
        m_Out.notes[i] = &toggle;
    }
    m_Out.tuning = &tuning;
    m_Out.frequency = &period;
    ProgressColumn(page);
    m_Out.backToMain = &Add<engine::Button>("Back Button", &page, At(0, 250, 320, 44), "Back");
}

// The player's progress: the name line or the name entry, the plate, a
// congratulation and the rating prompt. The plates, congratulations and the
// prompt start hidden; settingsmenu shows the ones the count earns.
void MenuBuilder::ProgressColumn(engine::GameObject& page) {
    constexpr float x = 310, w = 560;
    settingsmenu& s = *m_Out.settings;
    Label("Progress Title", &page, At(x, -290, w, 40), "Progress", 30);
    // The player's own text: never read as markup.
    s.displaydname = &Label("displaydname", &page, At(x, -240, w, 30), "");
    m_Out.displaydname = s.displaydname;

    auto& picker = Group("namepicker", &page);
    Label("Name Prompt", &picker, At(x, -240, w, 30), "Choose the name shown with your races:");
    auto& name = Add<engine::InputField>("Name Field", &picker, At(x - 70, -200, w - 140, 32));
    name.placeholder = "your name";
    name.characterLimit = 24;
    auto& submit = Add<engine::Button>("submitdisplayname", &picker, At(x + w / 2 - 60, -203, 120, 26), "Save name");
    s.namepicker = &picker;
    s.displayname = &name;
    s.submitdisplayname = &submit;
    m_Out.displayname = &name;
    submit.onClick.AddListener([&s] { s.Submitdisplayname(); });
    picker.SetActive(false);

    auto hidden = [&](const char* objectName, float y, std::string text) {
        engine::Text& t = Label(objectName, &page, At(x, y, w, 30), std::move(text), 18, true);
        t.gameObject().SetActive(false);
        return &t.gameObject();
    };
    s.lplate = hidden("lplate", -150, "<color=#ff5050>L</color> plate: learner. 10 finished races earn the red P plate.");
    s.redpplate = hidden("redpplate", -150, "<color=#ff5050>P</color> plate (red). At 50 races: the green P plate.");
    s.greenpplate = hidden("greenpplate", -150, "<color=#50e050>P</color> plate (green). At 100 races: no more plates.");
    s.lplatecongrats = hidden("lplatecongrats", -110, "Welcome! Finish races to earn your plates.");
    s.redpplatecongrats = hidden("redpplatecongrats", -110, "Congratulations: 10 races, you earned the red P plate!");
    s.greenpplatecongrats = hidden("greenpplatecongrats", -110, "Congratulations: 50 races, you earned the green P plate!");
    s.unrestrictedcongrats =
        hidden("unrestrictedcongrats", -110, "Congratulations: 100 races! No more plates: you drive unrestricted.");

    auto& rating = Group("androidrating", &page);
    Label("Rating Prompt", &rating, At(x, -50, w, 30), "Enjoying the game? A rating helps others find it.");
    auto& accept = Add<engine::Button>("acceptandroidrating", &rating, At(x, -10, 220, 36), "Rate the game");
    s.androidrating = &rating;
    s.acceptandroidrating = &accept;
    accept.onClick.AddListener([&s] { s.InitiatePlayReview(); });
    rating.SetActive(false);

    // The web board: DisplayHighscores (on an object of its own) fills these.
    m_Out.highscoreTitle = &Label("Highscores Title", &page, At(x, 40, w, 28), "Web high scores:");
    for (int i = 0; i < kHighscorePlaces; ++i) {
        const std::string name = "highscore " + std::to_string(i + 1);
        // Remote names: never read as markup.
        m_Out.highscoreFields.push_back(
            &Label(name.c_str(), &page, At(x, 72 + 28 * static_cast<float>(i), w, 26), std::to_string(i + 1) + ".", 16));
    }
}

}  // namespace

MenuControls BuildMenu(engine::Scene& scene, const MenuLinks& links) {
    MenuControls out;
    MenuBuilder build(scene, out);

    // Always active, unlike the pages it serves: a component on an inactive object never wakes.
    auto& settingsObject = scene.CreateObject("Settings Menu");
    out.settings = &settingsObject.AddComponent<settingsmenu>();

    auto& canvasObject = scene.CreateObject("Menu Canvas");
    out.menuCanvas = &canvasObject.AddComponent<engine::Canvas>();
    out.menuCanvas->sortOrder = 10;  // over the race overlays
    out.menuCanvas->background = {0.03f, 0.05f, 0.1f, 0.6f};
    out.mainMenu = &canvasObject.AddComponent<KartGame::UI::MainUIController>();
    auto& mainPage = build.Group("Main Page", &canvasObject);
    auto& settingsPage = build.Group("Settings Page", &canvasObject);
    out.mainPage = &mainPage;
    out.settingsPage = &settingsPage;
    out.mainMenu->panels = {&mainPage, &settingsPage};
    build.MainPage(mainPage);
    build.SettingsPage(settingsPage);

    settingsmenu& s = *out.settings;
    s.tuning = out.tuning;
    s.frequency = out.frequency;
    s.C = out.notes[0], s.CSHARP = out.notes[1], s.D = out.notes[2], s.DSHARP = out.notes[3];
    s.E = out.notes[4], s.F = out.notes[5], s.FSHARP = out.notes[6], s.G = out.notes[7];
    s.GSHARP = out.notes[8], s.A = out.notes[9], s.ASHARP = out.notes[10], s.B = out.notes[11];
    s.tunerenabled = out.tunerenabled;

    KartGame::UI::MainUIController* pages = out.mainMenu;
    out.openSettings->onClick.AddListener([pages] { pages->SetActivePanel(1); });
    out.backToMain->onClick.AddListener([pages] { pages->SetActivePanel(0); });

    auto& metaObject = scene.CreateObject("MetaGameController");
    auto& meta = metaObject.AddComponent<KartGame::UI::MetaGameController>();
    meta.menutoggler = out.resume;
    meta.resetter = out.restart;
    meta.exitButton = out.quit;
    meta.trebleclef = links.trebleclef;
    meta.bassclef = links.bassclef;
    meta.directiontrebleclef = links.directiontrebleclef;
    meta.directionbassclef = links.directionbassclef;
    meta.tuningpanel = links.tuningpanel;
    meta.clefdropdown = out.clefdropdown;
    meta.isitlevelfour = out.levelselector;
    meta.mainMenu = out.mainMenu;
    meta.gamePlayCanvas = links.gamePlayCanvas;
    if (links.startCountdown) meta.raceCountdownTrigger.AddListener(links.startCountdown);
    out.metaGame = &meta;
    return out;
}

void LinkVoiceControls(const MenuControls& menu, KartGame::KartSystems::KeyboardInput& voice) {
    voice.levelselector = menu.levelselector;
    voice.clefdropdown = menu.clefdropdown;
    voice.dropdown = menu.transposition;
    voice.listeningselector = menu.listeningselector;
    voice.tuning = menu.tuning;
    voice.newnotefrequency = menu.frequency;
    engine::Toggle** notes[] = {&voice.C, &voice.CSHARP, &voice.D, &voice.DSHARP, &voice.E,      &voice.F,
                                &voice.FSHARP, &voice.G, &voice.GSHARP, &voice.A, &voice.ASHARP, &voice.B};
    for (std::size_t i = 0; i < menu.notes.size(); ++i) *notes[i] = menu.notes[i];
}

}  // namespace game
