#pragma once
// Watches the note on the staff during a race and writes one NoteShowing for
// each: when the voice component's drill draws a note, what the staff shows
// (read as a player reads it); when a pitch check matches its forward set
// for the first time, the game seconds since it appeared. A note that
// changes unfound is written as not found; one still open when the race
// ends is left out, since it never had its whole time. The steering staff
// is not a note to learn and is not recorded.
//
// The game thread only hands finished rows to the writer's queue. The rows
// of this race and the streak of notes found in a row are kept here too,
// for the results and the staff's mark.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/stats/NoteShowing.h"
#include "game/stats/NoteStatsWriter.h"
#include "game/voice/StaffReader.h"
#include "game/voice/WeakNoteDrill.h"

namespace KartGame::KartSystems {
class KeyboardInput;
struct NoteMatch;
}  // namespace KartGame::KartSystems
namespace KartGame::Track {
class IRacer;
class TrackManager;
}

namespace KartGame::Stats {

class NoteStatsRecorder : public engine::Component {
public:
    // Scene links; without a voice component nothing is recorded. Without a
    // track manager every note counts, race or not.
    KartSystems::KeyboardInput* voice = nullptr;
    KartSystems::StaffObjects staff;
    Track::TrackManager* track = nullptr;
    // The player's racer: its race time goes with the race's row.
    Track::IRacer* racer = nullptr;
    // Seconds since 1970 for the rows' wall-clock stamps; the system clock
    // unless a test sets it.
    std::function<double()> wallClock;

    // This race's notes so far, in the order they were closed.
    const std::vector<NoteShowing>& raceNotes() const { return m_RaceNotes; }
    // Notes found in a row, up to the last one closed (or found).
    int streak() const { return m_Streak; }
    // The note on the staff now, and whether it was found already.
    const std::optional<NoteShowing>& current() const { return m_Current; }
    // The weak-notes level's pool on a staff, from every note met so far
    // (earlier runs and this one); what the voice component's weakNotes asks.
    std::vector<KartSystems::WeightedNote> WeakPool(KartSystems::Staff staff) const;

    // Raised on the first right sound of the note shown, with its row.
    engine::Event<const NoteShowing&> onNoteFound;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool Recording() const;
    void OnNoteDrawn();
    void StartShowing();
    void OnPitchChecked(const KartSystems::NoteMatch& match);
    void Close(NoteShowing note);
    double GameTime() const;

    NoteStatsWriter* m_Writer = nullptr;
    std::optional<NoteStatsWriter::RaceHandle> m_Race;
    std::optional<NoteShowing> m_Current;
    double m_CurrentShownAt = 0;  // game time
    std::vector<NoteShowing> m_RaceNotes;
    std::vector<NoteShowing> m_History;  // earlier runs' notes, then this run's, oldest first
    int m_Streak = 0;
    bool m_WasRunning = false;
    engine::ScopedConnection m_Drawn;
    engine::ScopedConnection m_Checked;
};

}  // namespace KartGame::Stats
