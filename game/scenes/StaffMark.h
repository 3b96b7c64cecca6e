#pragma once
// The mark a right note leaves on the staff: when the note shown is first
// sounded right, the notehead turns green and its name appears beside it for
// a moment; on the steering staff the word the sung note stands for ("go",
// "left", "right") appears over it. Beside the staff, small, the count of
// notes found in a row. Only what the staff shows changes: the drills'
// timing, the sets and the drive are untouched.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/WorldText.h"
#include "game/stats/NoteStatsRecorder.h"

namespace KartGame::KartSystems {
class KeyboardInput;
}

namespace game {

class StaffMark : public engine::Component {
public:
    static constexpr engine::Color kFoundColour{0.1f, 0.62f, 0.22f, 1};
    // Game seconds the mark stays: long enough to read a letter, short enough
    // to be gone before the next note (the fastest level changes every 2.5 s).
    float markSeconds = 0.9f;

    // Scene links; the mark does nothing without the recorder and the voice.
    KartGame::Stats::NoteStatsRecorder* recorder = nullptr;
    KartGame::KartSystems::KeyboardInput* voice = nullptr;
    engine::Transform* notehead = nullptr;
    engine::MeshRenderer* headPaint = nullptr;
    engine::WorldText* label = nullptr;   // the name or the word; its object is moved to where it shows
    engine::WorldText* streak = nullptr;  // "3 in a row"
    // The steering staves, and the x of their go, left and right notes from the staff's centre.
    engine::Transform* steeringTreble = nullptr;
    engine::Transform* steeringBass = nullptr;
    float goX = 0.8f, leftX = 1.75f, rightX = -0.15f;

    // What the player sees now, for tests: the label's text while it shows.
    bool marking() const { return m_Until > 0; }
    // "F#4" -> "F♯": the letter and its sign, as a teacher says it.
    static std::string SpokenName(const std::string& written);

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void OnFound(const KartGame::Stats::NoteShowing& note);
    void OnChecked(const KartGame::KartSystems::NoteMatch& match);
    void Show(const std::string& text, glm::vec3 at, bool onNotehead);
    void Clear();
    double Now() const;

    engine::Color m_Ink{};
    double m_Until = 0;  // game time the mark goes; 0 while none shows
    bool m_OnNotehead = false;
    engine::ScopedConnection m_Found;
    engine::ScopedConnection m_Checked;
};

}  // namespace game
