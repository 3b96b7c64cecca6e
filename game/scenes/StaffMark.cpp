/*
 * Puts a short-lived text mark on the staff when a listener reports a right note. Both listeners
 * end in Show, which writes and places the label and sets the game time at which the mark ends;
 * Update compares that time with the clock and calls Clear. The notehead's own colour is read once
 * in Start, before a mark can paint over it, and Clear paints it back.
 */
#include "game/scenes/StaffMark.h"

#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "game/GameRules.h"
#include "game/voice/KeyboardInput.h"

namespace game {

// Case tells the letter B from the flat sign, and characters that match no branch, such as the
// octave digit, are dropped: "Bb3" gives B and a flat sign.
std::string StaffMark::SpokenName(const std::string& written) {
    std::string out;
    for (char c : written) {
        if (c >= 'A' && c <= 'G') out += c;
        else if (c == '#') out += "\u266F";
        else if (c == 'b') out += "\u266D";
    }
    return out;
}

double StaffMark::Now() const { return engine().time().timeAsDouble(); }

void StaffMark::Start() {
    if (headPaint) m_Ink = headPaint->material.color();
    if (label) label->SetEnabled(false);
    if (streak) streak->SetEnabled(false);
    if (recorder)
        m_Found = recorder->onNoteFound.AddListener([this](const KartGame::Stats::NoteShowing& n) { OnFound(n); });
    if (voice)
        m_Checked = voice->onPitchChecked.AddListener([this](const KartGame::KartSystems::NoteMatch& m) { OnChecked(m); });
}

// Both listeners capture this object, so they are cut off here and no event reaches it once it is
// disabled.
void StaffMark::OnDisable() {
    m_Found.Disconnect();
    m_Checked.Disconnect();
}

void StaffMark::Show(const std::string& text, glm::vec3 at, bool onNotehead) {
    if (!label) return;
    label->text = text;
    label->transform().SetPosition(at);
    label->SetEnabled(true);
    if (onNotehead && headPaint) headPaint->material.SetColor("_Color", kFoundColour);
    m_OnNotehead = onNotehead;
    // A second Show before the first mark ends replaces its text and starts the full time again.
    m_Until = Now() + markSeconds;
}

void StaffMark::Clear() {
    if (label) label->SetEnabled(false);
    if (m_OnNotehead && headPaint) headPaint->material.SetColor("_Color", m_Ink);
    m_OnNotehead = false;
    // Zero means no mark: marking() turns false and Update's time test stops calling Clear each
    // frame.
    m_Until = 0;
}

void StaffMark::OnFound(const KartGame::Stats::NoteShowing& note) {
    if (!notehead) return;
    const glm::vec3 head = notehead->position();
    // Right of the notehead, on its height: clear of the signs (left of it) and of the lines' ends.
    Show(SpokenName(note.written), {head.x + 0.45f, head.y - 0.08f, head.z + 0.05f}, true);
}

void StaffMark::OnChecked(const KartGame::KartSystems::NoteMatch& match) {
    if (!voice || !voice->levelselector || voice->levelselector->value() != KartGame::KartSystems::kSteeringLevel) return;
    engine::Transform* shown = nullptr;
    // A staff counts as in view when it stands more than one unit below the hidden height; if both
    // do, the bass wins, being last in the list.
    for (engine::Transform* staff : {steeringTreble, steeringBass})
        if (staff && staff->position().y < KartGame::KartSystems::kHiddenHeight - 1) shown = staff;
    if (!shown) return;
    // The drive rule's order: a steering note wins over the forward note.
    const char* word = match.left ? "left" : match.right ? "right" : match.forward ? "go" : nullptr;
    if (!word) return;
    const float x = match.left ? leftX : match.right ? rightX : goX;
    const glm::vec3 p = shown->position();
    Show(word, {p.x + x - 0.2f, p.y + 2.45f, p.z + 0.05f}, false);
}

void StaffMark::Update() {
    if (m_Until > 0 && Now() >= m_Until) Clear();
    // A new note takes the mark off at once, so green never stands on an unfound note.
    if (m_OnNotehead && recorder && recorder->current() && !recorder->current()->foundAfter) Clear();
    // A single found note is no row yet, so the count shows from two on.
    if (streak && recorder) {
        const int n = recorder->streak();
        streak->SetEnabled(n >= 2);
        if (n >= 2) streak->text = std::to_string(n) + " in a row";
    }
}

}  // namespace game
