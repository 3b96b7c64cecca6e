/*
 * Puts a dropdown of tracks on a menu page and acts on the pick. AddTrackChoice builds the object
 * and fills the component's track list and the dropdown's options in the same order, so one index
 * serves both. Choosing an entry stores its file name, then loads the scene again.
 */
#include "game/scenes/TrackChoiceMenu.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "game/scenes/SampleScene.h"
#include "game/scenes/TrackCatalogue.h"
#include "game/ui/Preferences.h"

namespace game {
namespace {

class TrackChoice : public engine::Component {
public:
    std::vector<TrackEntry> tracks;

protected:
    void Awake() override {
        m_Dropdown = GetComponent<engine::Dropdown>();
        if (!m_Dropdown) return;
        const std::filesystem::path built = ChosenTrackPath(engine(), /*sayWhenGone=*/false);
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].path == built) m_Dropdown->SetValueWithoutNotify(static_cast<int>(i));
        // Added after the current track is selected, and that selection is made without notifying;
        // a notification reaching this listener during Awake would load the scene again from
        // inside its own start.
        m_Listener = m_Dropdown->onValueChanged.AddListener([this](int index) {
            if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return;
            Preferences::Of(*this).Set(AddedPreferenceKeys::track, tracks[static_cast<std::size_t>(index)].fileName);
            engine().LoadScene(kSampleScene);
        });
    }

private:
    engine::Dropdown* m_Dropdown = nullptr;
    engine::ScopedConnection m_Listener;
};

}  // namespace

engine::Dropdown& AddTrackChoice(engine::Scene& scene, engine::GameObject& page, const engine::UiLayout& layout) {
    engine::GameObject& object = scene.CreateObject("trackselector", &page);
    auto& dropdown = object.AddComponent<engine::Dropdown>();
    dropdown.layout = layout;
    dropdown.label = "Track";
    auto& choice = object.AddComponent<TrackChoice>();
    choice.tracks = ListTracks();
    for (const TrackEntry& t : choice.tracks) dropdown.options.push_back(t.name);
    return dropdown;
}

}  // namespace game
