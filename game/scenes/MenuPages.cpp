#include "game/scenes/MenuPages.h"

#include <string>

#include "game/scenes/GhostBuilder.h"
#include "game/scenes/MenuColumn.h"
#include "game/scenes/TrackChoiceMenu.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/ui/SaveDropdownValue.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/WeakNoteDrill.h"

namespace game {

// What each level drills (the notes of its pool), so the player can choose by
// name; numbered as `--level` and the stored setting count them.
const std::array<const char*, 8> kLevelOptions = {
    "0: C D E F G (slow)",
    "1: B\u266D C D E\u266D F, with flats (slow)",
    "2: C D E F G A B, all white notes",
    "3: B\u266D C D E\u266D F G A, with flats",
    "4: all twelve notes, sharps and flats (fast)",
    "5: steering (2 semitones up: left, 2 down: right)",
    "6: custom, the notes ticked in Settings",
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

// Controls not in a column are placed from the centre of the screen, in
// pixels of the reference screen (1280 x 720).
engine::UiLayout At(float x, float y, float width, float height) {
    engine::UiLayout l;
    l.anchor = {0.5f, 0.5f};
    l.position = {x, y};
    l.size = {width, height};
    return l;
}

// The custom level with no note ticked (as it starts) would show an empty
// staff and a kart that never moves: the menu says so, and where to tick.
class EmptyCustomLevelNotice : public engine::Component {
public:
    const engine::Dropdown* level = nullptr;
    std::array<const engine::Toggle*, 12> notes{};
    engine::GameObject* notice = nullptr;

protected:
    void Update() override {
        if (!level || !notice) return;
        bool anyTicked = false;
        for (const engine::Toggle* note : notes) anyTicked = anyTicked || (note && note->isOn());
        const bool show = level->value() == KartGame::KartSystems::kCustomLevel && !anyTicked;
        if (notice->activeSelf() != show) notice->SetActive(show);
    }
};

// The start menu and the pause menu are one page, the menu's first (it opens
// on it every time): before the first race the title, Play and the race's
// options; once the race has begun Resume, Restart, Settings and Quit, with
// how to get back. The buttons are the same objects in both.
class StartOrPauseMenu : public engine::Component {
public:
    const KartGame::UI::MetaGameController* metaGame = nullptr;
    engine::Text* title = nullptr;
    engine::Text* subtitle = nullptr;
    engine::Text* keys = nullptr;
    engine::GameObject* raceOptions = nullptr;
    engine::Button* play = nullptr;
    engine::Button* restart = nullptr;
    engine::Button* settings = nullptr;
    engine::Button* quit = nullptr;

protected:
    void OnEnable() override { Show(); }
    void Update() override { Show(); }

private:
    void Show() {
        const bool start = !metaGame || metaGame->firstTime();
        if (start == m_Start) return;
        m_Start = start;
        if (raceOptions) raceOptions->SetActive(start);
        if (restart) restart->gameObject().SetActive(!start);
        if (subtitle) subtitle->gameObject().SetActive(start);
        if (title) title->SetText(start ? "notekart" : "Paused");
        if (play) {
            play->label = start ? "Play" : "Resume";
            play->layout = start ? At(0, -205, 360, 52) : At(0, -150, 360, 52);
        }
        if (settings) settings->layout = start ? At(-140, 240, 270, 42) : At(0, -38, 360, 44);
        if (quit) quit->layout = start ? At(140, 240, 270, 42) : At(0, 18, 360, 44);
        if (keys)
            keys->SetText(start ? "Tab or arrows move, Space or Enter chooses (a controller's d-pad and A too); "
                                  "Escape or Start pauses the race."
                                : "Escape or Start: back to the race. Restart: a new race from the start menu, "
                                  "where the level and laps are chosen.");
    }
    int m_Start = -1;
};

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
    engine::Dropdown& Choice(const char* name, engine::GameObject* parent, MenuColumn& column, const char* label,
                             const Options& options) {
        auto& d = Add<engine::Dropdown>(name, parent, column.Next(34), label);
        for (const auto& o : options) d.options.emplace_back(o);
        return d;
    }
    engine::GameObject& Group(const char* name, engine::GameObject* parent) { return m_Scene.CreateObject(name, parent); }

    void MainPage(engine::GameObject& page);
    void SettingsPage(engine::GameObject& page);
    void ProgressColumn(engine::GameObject& page);
    StartOrPauseMenu* modes() const { return m_Modes; }

private:
    StartOrPauseMenu* m_Modes = nullptr;

public:
    EmptyCustomLevelNotice* m_Notice = nullptr;
    engine::Scene& m_Scene;
    MenuControls& m_Out;
};

void MenuBuilder::MainPage(engine::GameObject& page) {
    // Built in reading order, which is the order Tab walks.
    auto& title = Label("Title", &page, At(0, -305, 700, 52), "notekart", 36);
    title.alignment = engine::Text::Alignment::Centre;
    // On a panel of its own: the gantry's name behind it would show through the backdrop.
    title.background = {0.03f, 0.05f, 0.1f, 0.95f};
    auto& subtitle = Label("Subtitle", &page, At(0, -262, 700, 28),
                           "Sing or play the note on the staff: the kart drives while it sounds.");
    subtitle.alignment = engine::Text::Alignment::Centre;
    m_Out.resume = &Add<engine::Button>("menutoggler", &page, At(0, -205, 360, 52), "Play");
    m_Out.restart = &Add<engine::Button>("resetter", &page, At(0, -94, 360, 44), "Restart");

    // The race's options, one row each, top down; a builder adding another
    // takes the next row of `options`.
    auto& optionsGroup = Group("Race Options", &page);
    MenuColumn options(0, -160, 680, 8);
    // Each dropdown carries its own keeper; they sit on the page that is shown
    // at scene load, so their stored values are back before the first frame.
    auto& level = Choice("levelselector", &optionsGroup, options, "Level", kLevelOptions);
    level.gameObject().AddComponent<SaveDropdownValue>();
    // Short choices go two to a row.
    auto& clef = Add<engine::Dropdown>("clefdropdown", &optionsGroup, options.Cell(0, 2, 34), "Staff");
    for (const char* o : kClefOptions) clef.options.emplace_back(o);
    clef.gameObject().AddComponent<SaveDropdownValue2>();
    std::vector<std::string> laps;
    for (int option = 0; option < KartGame::KartSystems::kMaxLaps; ++option) {
        const int n = KartGame::KartSystems::LapsOfOption(option);
        laps.push_back(std::to_string(n) + (n == 1 ? " lap" : " laps"));
    }
    auto& lapCount = Add<engine::Dropdown>("lapsdropdown", &optionsGroup, options.Cell(1, 2, 34), "Race length");
    lapCount.options = laps;
    lapCount.gameObject().AddComponent<SaveDropdownValue4>();
    options.EndCells();
    auto& transposition = Choice("dropdown", &optionsGroup, options, "Transposition", kTranspositionOptions);
    transposition.gameObject().AddComponent<SaveDropdownValue3>();
    m_Out.trackselector = &AddTrackChoice(m_Scene, optionsGroup, options.Cell(0, 2, 34));
    m_Out.ghostenabled = &AddGhostSetting(m_Scene, optionsGroup, options.Cell(1, 2, 34));
    options.EndCells();
    m_Out.noteInput = AddNoteInputChoice(m_Scene, optionsGroup, options.Cell(0, 2, 34), options.Cell(1, 2, 34));
    options.EndCells();
    // Here rather than on the settings page: the page is hidden at load, and a
    // keeper on a hidden page would restore the choice only once it is opened,
    // while the voice reads the dropdown from the first pitch check on.
    auto& listening = Choice("listeningselector", &optionsGroup, options, "Listening", kListeningOptions);
    listening.gameObject().AddComponent<SaveDropdownValue>(AddedPreferenceKeys::listening);
    Label("Any Octave", &optionsGroup, options.Next(24), "Any octave counts: sing each note where it suits your voice.",
          16);
    auto& emptyCustom = Label("Empty Custom Level", &optionsGroup, options.Next(24),
                              "The custom level has no notes yet: tick them in Settings and progress.", 16);
    emptyCustom.color = {1.0f, 0.85f, 0.2f, 1};
    emptyCustom.gameObject().SetActive(false);
    auto& notice = optionsGroup.AddComponent<EmptyCustomLevelNotice>();
    notice.level = &level;
    notice.notice = &emptyCustom.gameObject();
    m_Notice = &notice;
    m_Out.listeningselector = &listening;
    m_Out.levelselector = &level;
    m_Out.clefdropdown = &clef;
    m_Out.transposition = &transposition;
    m_Out.lapsdropdown = &lapCount;

    m_Out.openSettings = &Add<engine::Button>("Settings Button", &page, At(-140, 240, 270, 42), "Settings and progress");
    m_Out.quit = &Add<engine::Button>("exitButton", &page, At(140, 240, 270, 42), "Quit");
    auto& keys = Label("Keys", &page, At(0, 284, 1100, 24), "", 15);
    keys.alignment = engine::Text::Alignment::Centre;

    auto& modes = page.AddComponent<StartOrPauseMenu>();
    modes.title = &title;
    modes.subtitle = &subtitle;
    modes.keys = &keys;
    modes.raceOptions = &optionsGroup;
    modes.play = m_Out.resume;
    modes.restart = m_Out.restart;
    modes.settings = m_Out.openSettings;
    modes.quit = m_Out.quit;
    m_Modes = &modes;
}

void MenuBuilder::SettingsPage(engine::GameObject& page) {
    // Two columns, read (and tabbed through) left first, then Back.
    MenuColumn column(-310, -320, 560, 10);
    Label("Settings Title", &page, column.Next(40), "Settings", 30);
    auto& tuning = Add<engine::InputField>("tuning", &page, column.Next(32), "Reference A (Hz)");
    tuning.contentType = engine::InputField::ContentType::IntegerNumber;
    tuning.characterLimit = 5;
    tuning.SetTextWithoutNotify("440");
    // Standard text: the voice component takes "2.5" and "2,5".
    auto& period = Add<engine::InputField>("frequency", &page, column.Next(32), "Seconds per custom note");
    period.characterLimit = 8;
    period.SetTextWithoutNotify("3");
    m_Out.tunerenabled = &Add<engine::Toggle>("Tuner Toggle", &page, column.Next(30), "Show the tuner during the race");
    Label("Notes Title", &page, column.Next(28), "Notes of the custom level (6):");
    for (std::size_t i = 0; i < kNoteNames.size(); ++i) {
        const std::string name = std::string("note ") + kNoteNames[i];
        auto& toggle = Add<engine::Toggle>(name.c_str(), &page, column.Cell(static_cast<int>(i % 6), 6, 30), kNoteNames[i]);
        m_Out.notes[i] = &toggle;
        if (i % 6 == 5) column.EndCells();
    }
    m_Out.tuning = &tuning;
    m_Out.frequency = &period;
    // Further settings take the next rows of `column`.
    const engine::UiLayout microphoneAt = column.Next(34);
    AddMicrophoneSettings(m_Scene, page, microphoneAt, column.Next(28), m_Out.noteInput);
    // The progress page's builder makes it open this.
    m_Out.openProgress = &Add<engine::Button>("Open Progress", &page, column.NextPart(0, 360, 44), "My notes: progress");
    ProgressColumn(page);
    m_Out.backToMain = &Add<engine::Button>("Back Button", &page, At(0, 262, 320, 44), "Back");
}

// The player's progress: the name line or the name entry, the plate, a
// congratulation and the rating prompt. The plates, congratulations and the
// prompt start hidden; settingsmenu shows the ones the count earns. Lines of
// which only one shows at a time share a row.
void MenuBuilder::ProgressColumn(engine::GameObject& page) {
    MenuColumn column(310, -320, 560, 10);
    settingsmenu& s = *m_Out.settings;
    Label("Progress Title", &page, column.Next(40), "Progress", 30);
    const engine::UiLayout nameRow = column.Next(30);
    // The player's own text: never read as markup.
    s.displaydname = &Label("displaydname", &page, nameRow, "");
    m_Out.displaydname = s.displaydname;

    auto& picker = Group("namepicker", &page);
    Label("Name Prompt", &picker, nameRow, "Choose the name shown with your races:");
    auto& name = Add<engine::InputField>("Name Field", &picker, column.NextPart(0, column.width() - 140, 32));
    name.placeholder = "your name";
    name.characterLimit = 24;
    column.Skip(-42);
    auto& submit = Add<engine::Button>("submitdisplayname", &picker, column.NextPart(column.width() - 128, 128, 32),
                                       "Save name");
    s.namepicker = &picker;
    s.displayname = &name;
    s.submitdisplayname = &submit;
    m_Out.displayname = &name;
    submit.onClick.AddListener([&s] { s.Submitdisplayname(); });
    picker.SetActive(false);

    auto hidden = [&](const char* objectName, engine::UiLayout row, std::string text) {
        engine::Text& t = Label(objectName, &page, row, std::move(text), 18, true);
        t.gameObject().SetActive(false);
        return &t.gameObject();
    };
    const engine::UiLayout plateRow = column.Next(28);
    s.lplate = hidden("lplate", plateRow, "<color=#ff5050>L</color> plate: learner. 10 finished races earn the red P plate.");
    s.redpplate = hidden("redpplate", plateRow, "<color=#ff5050>P</color> plate (red). At 50 races: the green P plate.");
    s.greenpplate = hidden("greenpplate", plateRow, "<color=#50e050>P</color> plate (green). At 100 races: no more plates.");
    const engine::UiLayout congratsRow = column.Next(28);
    s.lplatecongrats = hidden("lplatecongrats", congratsRow, "Welcome! Finish races to earn your plates.");
    s.redpplatecongrats = hidden("redpplatecongrats", congratsRow, "Congratulations: 10 races, you earned the red P plate!");
    s.greenpplatecongrats =
        hidden("greenpplatecongrats", congratsRow, "Congratulations: 50 races, you earned the green P plate!");
    s.unrestrictedcongrats =
        hidden("unrestrictedcongrats", congratsRow, "Congratulations: 100 races! No more plates: you drive unrestricted.");

    auto& rating = Group("androidrating", &page);
    Label("Rating Prompt", &rating, column.Next(28), "Enjoying the game? A rating helps others find it.");
    auto& accept = Add<engine::Button>("acceptandroidrating", &rating, column.NextPart(0, 220, 34), "Rate the game");
    s.androidrating = &rating;
    s.acceptandroidrating = &accept;
    accept.onClick.AddListener([&s] { s.InitiatePlayReview(); });
    rating.SetActive(false);

    // The web board: DisplayHighscores (on an object of its own) fills these.
    m_Out.highscoreTitle = &Label("Highscores Title", &page, column.Next(28), "Web high scores:");
    for (int i = 0; i < kHighscorePlaces; ++i) {
        const std::string name = "highscore " + std::to_string(i + 1);
        // Remote names: never read as markup.
        m_Out.highscoreFields.push_back(&Label(name.c_str(), &page, column.Next(22), std::to_string(i + 1) + ".", 16));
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
    out.menuCanvas->background = {0.03f, 0.05f, 0.1f, 0.75f};
    out.mainMenu = &canvasObject.AddComponent<KartGame::UI::MainUIController>();
    auto& mainPage = build.Group("Main Page", &canvasObject);
    auto& settingsPage = build.Group("Settings Page", &canvasObject);
    out.mainPage = &mainPage;
    out.settingsPage = &settingsPage;
    out.mainMenu->panels = {&mainPage, &settingsPage};
    build.MainPage(mainPage);
    build.SettingsPage(settingsPage);
    for (std::size_t i = 0; i < out.notes.size(); ++i) build.m_Notice->notes[i] = out.notes[i];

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
    build.modes()->metaGame = &meta;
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
    LinkNoteInputControls(menu.noteInput, voice);
    engine::Toggle** notes[] = {&voice.C, &voice.CSHARP, &voice.D, &voice.DSHARP, &voice.E,      &voice.F,
                                &voice.FSHARP, &voice.G, &voice.GSHARP, &voice.A, &voice.ASHARP, &voice.B};
    for (std::size_t i = 0; i < menu.notes.size(); ++i) *notes[i] = menu.notes[i];
}

}  // namespace game
