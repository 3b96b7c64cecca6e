#pragma once
// The settings page: keeps the menu's reference pitch, custom period, twelve
// note toggles, tuner toggle and display name in step with the preference
// store, and shows the player's progress (name line, plate, congratulation,
// the rating prompt after the third finished race).
//
// The voice component reads the same fields and toggles, so this component
// never hands values over itself: the listeners attach at wake-up and the
// stored values are restored at start through the controls' setters, which
// raise the change events that every listener (the voice's included) sees,
// whichever of the two starts first.
//
// Sit it on an object that is always active: the page it serves may be hidden,
// and a component on an inactive object never wakes.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/platform/ReviewService.h"
#include "engine/ui/Controls.h"
#include "game/ui/PreferenceKeys.h"

class settingsmenu : public engine::Component {
public:
    // The keys this page keeps (their texts live in PreferenceKeys.h).
    static constexpr const StringPreference& PrefName = PreferenceKeys::tuningvalue;
    static constexpr const FlagPreference& PrefName2 = PreferenceKeys::notec;
    static constexpr const FlagPreference& PrefName3 = PreferenceKeys::notecsharp;
    static constexpr const FlagPreference& PrefName4 = PreferenceKeys::noted;
    static constexpr const FlagPreference& PrefName5 = PreferenceKeys::notedsharp;
    static constexpr const FlagPreference& PrefName6 = PreferenceKeys::notee;
    static constexpr const FlagPreference& PrefName7 = PreferenceKeys::notef;
    static constexpr const FlagPreference& PrefName8 = PreferenceKeys::notefsharp;
    static constexpr const FlagPreference& PrefName9 = PreferenceKeys::noteg;
    static constexpr const FlagPreference& PrefName10 = PreferenceKeys::notegsharp;
    static constexpr const FlagPreference& PrefName11 = PreferenceKeys::notea;
    static constexpr const FlagPreference& PrefName12 = PreferenceKeys::noteasharp;
    static constexpr const FlagPreference& PrefName13 = PreferenceKeys::noteb;
    static constexpr const StringPreference& PrefName14 = PreferenceKeys::newnotefrequency;
    static constexpr const StringPreference& PrefName15 = PreferenceKeys::displayname;
    static constexpr const TextFlagPreference& PrefName16 = PreferenceKeys::hasdisplayname;
    static constexpr const FlagPreference& PrefName17 = PreferenceKeys::tunerenabled;

    // Reference pitch of A, Hz, as typed.
    engine::InputField* tuning = nullptr;
    // Period of the custom drill, seconds, as typed.
    engine::InputField* frequency = nullptr;
    // The custom drill's notes.
    engine::Toggle* C = nullptr;
    engine::Toggle* CSHARP = nullptr;
    engine::Toggle* D = nullptr;
    engine::Toggle* DSHARP = nullptr;
    engine::Toggle* E = nullptr;
    engine::Toggle* F = nullptr;
    engine::Toggle* FSHARP = nullptr;
    engine::Toggle* G = nullptr;
    engine::Toggle* GSHARP = nullptr;
    engine::Toggle* A = nullptr;
    engine::Toggle* ASHARP = nullptr;
    engine::Toggle* B = nullptr;
    // Show the tuner panel during the race.
    engine::Toggle* tunerenabled = nullptr;

    // The name entry.
    engine::InputField* displayname = nullptr;
    engine::Button* submitdisplayname = nullptr;
    engine::GameObject* namepicker = nullptr;
    // "<name>: <finished races>".
    engine::Text* displaydname = nullptr;

    // Progress plates and congratulations; the scene starts them hidden and
    // this component only ever shows them.
    engine::GameObject* lplate = nullptr;
    engine::GameObject* redpplate = nullptr;
    engine::GameObject* greenpplate = nullptr;
    engine::GameObject* lplatecongrats = nullptr;
    engine::GameObject* redpplatecongrats = nullptr;
    engine::GameObject* greenpplatecongrats = nullptr;
    engine::GameObject* unrestrictedcongrats = nullptr;
    // The rating prompt and its accept button.
    engine::GameObject* androidrating = nullptr;
    engine::Button* acceptandroidrating = nullptr;

    // Bound in the scene to submitdisplayname.
    void Submitdisplayname();
    // Bound in the scene to acceptandroidrating: runs the platform's review
    // flow. An accept while a flow is still under way is ignored, so that the
    // running flow keeps its client.
    void InitiatePlayReview();
    bool reviewRunning() const { return m_ReviewRunning; }

protected:
    void Awake() override;
    void Start() override;

private:
    void AttachListeners();
    void ShowNameLine();
    void WriteNameLine();
    void ShowProgress();
    engine::Routine Acceptandroidratingscript();

    std::vector<engine::ScopedConnection> m_Listeners;
    bool m_ReviewRunning = false;
    std::unique_ptr<engine::IReviewClient> _reviewManager;
    std::optional<engine::ReviewInfo> _playReviewInfo;
};
