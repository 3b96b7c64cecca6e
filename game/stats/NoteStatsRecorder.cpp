/*
 * Follows the note on the staff through two voice events: a draw opens a showing, and the first
 * matching pitch check closes it as found. A draw that comes while the showing is still unfound
 * closes it as missed. Closed showings go to the writer, when there is one, and also into the
 * lists kept in memory, so the results and the weak-notes pool work without a file. Update watches
 * for the race's start and end, which open and discard showings without any event.
 */
#include "game/stats/NoteStatsRecorder.h"

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "game/stats/NoteStats.h"
#include "game/stats/WeakNotes.h"
#include "game/track/IRacer.h"
#include "game/track/TrackManager.h"
#include "game/voice/KeyboardInput.h"

namespace KartGame::Stats {

namespace {

double SystemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void NoteStatsRecorder::Start() {
    if (!wallClock) wallClock = SystemSeconds;
    if (auto* stats = engine().FindSystem<NoteStats>()) {
        m_Writer = &stats->writer();
        // Once per scene load, never per note: the earlier races' notes for
        // the weak-notes level (waits for this run's queued writes first).
        if (auto reader = stats->OpenReader()) {
            // A reader or query that fails is passed over: the history then starts empty and
            // recording goes on.
            if (auto notes = (*reader)->Notes())
                for (StoredNote& n : *notes) m_History.push_back(std::move(n.note));
        }
    }
    if (!voice) return;
    // This callback holds a plain pointer to the recorder, so OnDisable has to clear it along with
    // the two connections.
    voice->weakNotes = [this](KartSystems::Staff staff) { return WeakPool(staff); };
    m_Drawn = voice->onNoteDrawn.AddListener([this] { OnNoteDrawn(); });
    m_Checked = voice->onPitchChecked.AddListener([this](const KartSystems::NoteMatch& m) { OnPitchChecked(m); });
}

double NoteStatsRecorder::GameTime() const { return engine().time().timeAsDouble(); }

bool NoteStatsRecorder::Recording() const { return !track || track->IsRaceRunning(); }

void NoteStatsRecorder::Update() {
    const bool running = Recording();
    if (m_WasRunning && !running) {
        // The race is over: the open note never had its whole time.
        m_Current.reset();
        // No handle means no note was closed in this race, so there is no row to finish.
        if (m_Writer && m_Race) m_Writer->FinishRace(*m_Race, racer ? racer->GetRaceTime() : 0.0);
    }
    // The note on the staff at the start counts from the start.
    if (running && !m_WasRunning && voice) StartShowing();
    m_WasRunning = running;
}

void NoteStatsRecorder::OnDisable() {
    if (voice) voice->weakNotes = nullptr;
    m_Drawn.Disconnect();
    m_Checked.Disconnect();
}

void NoteStatsRecorder::Close(NoteShowing note) {
    // Only a miss acts here; a found note was already added to the streak by OnPitchChecked.
    m_Streak = note.foundAfter ? m_Streak : 0;
    if (m_Writer) {
        // The race's row is begun by its first closed note, so a race without one leaves no row.
        // Its level, clef and start time are those of that note.
        if (!m_Race) {
            RaceInfo race;
            if (track) {
                race.track = track->trackName;
                race.laps = track->raceLapTotal;
            }
            race.level = note.level;
            race.clef = note.clef;
            race.startedUnix = note.shownUnix;
            m_Race = m_Writer->BeginRace(race);
        }
        m_Writer->Record(*m_Race, note);
    }
    m_History.push_back(note);
    m_RaceNotes.push_back(std::move(note));
}

std::vector<KartSystems::WeightedNote> NoteStatsRecorder::WeakPool(KartSystems::Staff staff) const {
    return WeakNotePool(m_History, staff, kWeakNotesMissSeconds);
}

void NoteStatsRecorder::OnNoteDrawn() {
    // A found note was closed when it was sounded; closing it again would record it twice.
    if (m_Current && !m_Current->foundAfter) Close(std::move(*m_Current));
    m_Current.reset();
    if (Recording()) StartShowing();
}

void NoteStatsRecorder::StartShowing() {
    m_Current.reset();
    const KartSystems::StaffReading r = KartSystems::ReadStaff(staff);
    // Leaves m_Current empty for anything but a note, so later pitch checks have nothing to match.
    if (r.kind != KartSystems::StaffReading::Kind::Note) return;
    NoteShowing n;
    n.written = r.written.Name();
    n.sounding = r.forward;
    n.clef = r.staff == KartSystems::Staff::Bass ? "bass" : "treble";
    n.level = voice->levelselector ? voice->levelselector->value() : 0;
    // A sung note by the way it was heard, a played one by its source.
    const KartSystems::NoteInputMode mode = voice->noteInputMode();
    n.input = std::string(mode == KartSystems::NoteInputMode::Microphone
                              ? KartSystems::ListeningModeName(voice->listeningMode())
                              : KartSystems::NoteInputModeName(mode));
    n.shownUnix = wallClock();
    m_Current = std::move(n);
    // The time to find the note is measured in game time; the wall clock above only dates the row.
    m_CurrentShownAt = GameTime();
}

void NoteStatsRecorder::OnPitchChecked(const KartSystems::NoteMatch& match) {
    // Only the first match counts; later ones for the same note would overwrite its time and raise
    // the streak again.
    if (!match.forward || !m_Current || m_Current->foundAfter) return;
    m_Current->foundAfter = GameTime() - m_CurrentShownAt;
    ++m_Streak;
    // Passes a copy, because m_Current stays readable as the found note until the next one is
    // drawn.
    Close(*m_Current);
    onNoteFound.Invoke(*m_Current);
}

}  // namespace KartGame::Stats
