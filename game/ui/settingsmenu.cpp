/*
 * Connects the settings controls to their stored preferences and picks which progress objects to
 * show. Awake attaches the listeners before Start pushes the stored values through the controls'
 * setters, so a restored value can pass through a listener and be written back under its own key.
 * The plate and congratulation are chosen once, in Awake, from the stored lap count. Links left
 * null are skipped.
 */
#include "game/ui/settingsmenu.h"

#include <string>

#include "engine/core/Log.h"
#include "game/ui/Preferences.h"

namespace {

// Pairs a toggle member with its key, so that AttachListeners and Start walk the same table and
// cannot disagree about which key belongs to which toggle.
struct NoteToggle {
    engine::Toggle* settingsmenu::*toggle;
    // A reference, not a copy: the toggle listener keeps it after AttachListeners returns and
    // compares its address with that of PrefName2.
    const FlagPreference& key;
};

// Chromatic order, as the custom drill reads them.
const NoteToggle kNoteToggles[] = {
    {&settingsmenu::C, settingsmenu::PrefName2},       {&settingsmenu::CSHARP, settingsmenu::PrefName3},
    {&settingsmenu::D, settingsmenu::PrefName4},       {&settingsmenu::DSHARP, settingsmenu::PrefName5},
    {&settingsmenu::E, settingsmenu::PrefName6},       {&settingsmenu::F, settingsmenu::PrefName7},
    {&settingsmenu::FSHARP, settingsmenu::PrefName8},  {&settingsmenu::G, settingsmenu::PrefName9},
    {&settingsmenu::GSHARP, settingsmenu::PrefName10}, {&settingsmenu::A, settingsmenu::PrefName11},
    {&settingsmenu::ASHARP, settingsmenu::PrefName12}, {&settingsmenu::B, settingsmenu::PrefName13},
};

void Show(engine::GameObject* object) {
    if (object) object->SetActive(true);
}

}  // namespace

void settingsmenu::Awake() {
    AttachListeners();
    ShowNameLine();
    ShowProgress();
}

void settingsmenu::AttachListeners() {
    auto listenToText = [this](engine::InputField* field, const StringPreference& key) {
        if (!field) return;
        m_Listeners.emplace_back(field->onValueChanged.AddListener(
            [this, &key](const std::string& text) { Preferences::Of(*this).Set(key, text); }));
    };
    auto listenToToggle = [this](engine::Toggle* toggle, const FlagPreference& key) {
        if (!toggle) return;
        m_Listeners.emplace_back(toggle->onValueChanged.AddListener([this, &key](bool on) {
            Preferences::Of(*this).Set(key, on);
            // The C toggle alone reports itself, as a check that the page is wired.
            if (&key == &PrefName2) {
                engine::Log::Info("C Set To");
                engine::Log::Info(on ? "1" : "0");
            }
        }));
    };
    listenToText(tuning, PrefName);
    listenToText(frequency, PrefName14);
    for (const NoteToggle& note : kNoteToggles) listenToToggle(this->*note.toggle, note.key);
    listenToToggle(tunerenabled, PrefName17);
}

void settingsmenu::ShowNameLine() {
    const Preferences prefs = Preferences::Of(*this);
    // The flag decides, not the name's text, so a player who submitted an empty name is not asked
    // again.
    if (!prefs.Get(PrefName16)) {
        Show(namepicker);
        return;
    }
    if (namepicker) namepicker->SetActive(false);
    WriteNameLine();
}

void settingsmenu::WriteNameLine() {
    if (!displaydname) return;
    const Preferences prefs = Preferences::Of(*this);
    displaydname->SetText(prefs.Get(PrefName15) + ": " + std::to_string(prefs.Get(PreferenceKeys::LapsCompleted)));
}

void settingsmenu::ShowProgress() {
    const int laps = Preferences::Of(*this).Get(PreferenceKeys::LapsCompleted);
    // These match exact counts while the plates below cover ranges: at 10 laps both
    // redpplatecongrats and redpplate show, at 11 only redpplate.
    switch (laps) {
        case 0: Show(lplatecongrats); break;
        case 10: Show(redpplatecongrats); break;
        case 50: Show(greenpplatecongrats); break;
        case 100: Show(unrestrictedcongrats); break;
        default: break;
    }
    // Ascending order lets each test name just its upper bound: 50 fails the first two and gets
    // greenpplate. From 100 up no plate is shown.
    if (laps <= 9) Show(lplate);
    else if (laps <= 49) Show(redpplate);
    else if (laps <= 99) Show(greenpplate);
    if (laps == 3) Show(androidrating);
}

void settingsmenu::Start() {
    const Preferences prefs = Preferences::Of(*this);
    if (tuning) tuning->SetText(prefs.Get(PrefName));
    if (frequency) frequency->SetText(prefs.Get(PrefName14));
    for (const NoteToggle& note : kNoteToggles)
        if (engine::Toggle* toggle = this->*note.toggle) toggle->SetIsOn(prefs.Get(note.key));
    if (tunerenabled) tunerenabled->SetIsOn(prefs.Get(PrefName17));
}

void settingsmenu::Submitdisplayname() {
    Preferences prefs = Preferences::Of(*this);
    // Without an input field an empty name is stored, and the flag below is still set.
    prefs.Set(PrefName15, displayname ? displayname->text() : std::string());
    prefs.Set(PrefName16, true);
    // Must come after the name is stored, because WriteNameLine reads it back from the
    // preferences.
    WriteNameLine();
    if (namepicker) namepicker->SetActive(false);
}

void settingsmenu::InitiatePlayReview() {
    if (m_ReviewRunning) return;
    StartRoutine(Acceptandroidratingscript());
}

engine::Routine settingsmenu::Acceptandroidratingscript() {
    // Raised before the first co_await and cleared after the last, whether or not the request
    // failed, so InitiatePlayReview turns away accepts while this routine is suspended.
    m_ReviewRunning = true;
    _reviewManager = engine::NewReviewClient(*this);
    auto request = _reviewManager->RequestReviewFlow();
    const engine::ReviewFlowRequest flow = co_await request;
    if (flow.error == engine::ReviewError::None) {
        // Held in a member while the launch is awaited, then dropped. A failed request skips the
        // launch altogether.
        _playReviewInfo = flow.info;
        auto launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
        co_await launch;
        _playReviewInfo.reset();
    }
    m_ReviewRunning = false;
}
