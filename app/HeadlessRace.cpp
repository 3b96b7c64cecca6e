/*
 * Runs a race without a window and reports it as text. Create builds the game on an engine of its
 * own and loads the scene; one frame then brings up the menu, the choices are applied and a tap on
 * the menu button starts the race. From there RunToEnd steps frames of a fixed length until the
 * race finishes, time runs out, a quit is requested or there is nothing more to hear. Newly shown
 * notes and completed laps are printed after the step that produced them, and the exit code says
 * whether the race finished and its results were kept.
 */
#include "app/HeadlessRace.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "app/GameAssembly.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/scenes/SampleScene.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteDrills.h"

namespace app {

namespace {

using KartGame::KartSystems::PitchName;
using KartGame::KartSystems::StaffReading;

// A kart slower than this is standing, world units per second.
constexpr float kStandingSpeed = 0.5f;
// Game time a kart may coast on after its recording ended, s: it may still
// roll over the line, but with nothing more to hear it comes to rest within
// a few seconds, and a run must not wait for the time limit.
constexpr double kCoastAfterRecording = 30.0;

// Two decimals, or "-" for a time that does not exist: 63.456 prints as "63.46".
std::string Seconds(std::optional<float> s) {
    if (!s) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(*s));
    return buf;
}

}  // namespace

HeadlessRace::HeadlessRace(const Options& options, std::FILE* out)
    : m_Options(options), m_Out(out), m_Engine(std::make_unique<engine::Engine>()) {}

HeadlessRace::~HeadlessRace() {
    // The scene goes first: its components hold links into the instruments.
    if (m_Engine) m_Engine->UnloadScene();
}

engine::Result<std::unique_ptr<HeadlessRace>> HeadlessRace::Create(const Options& options, std::FILE* out) {
    std::unique_ptr<HeadlessRace> race(new HeadlessRace(options, out));
    engine::Engine& e = *race->m_Engine;
    auto assembled = AssembleGame(e, options);
    if (!assembled) return engine::Error{assembled.error()};
    // Moved into the race before the scene loads, because the scene's components link into the
    // instruments and must find them alive after this function's local has gone.
    race->m_Instruments = std::move(assembled->instruments);
    if (auto loaded = e.LoadSceneNow(game::kSampleScene); !loaded) return engine::Error{loaded.error()};
    // Looked up once and used in all later frames, so these links are good only while this scene
    // stays loaded.
    race->m_Parts = game::FindRaceParts(*e.activeScene());
    return race;
}

game::RaceStatus HeadlessRace::status() const {
    const engine::Scene* scene = m_Engine->activeScene();
    return scene ? game::ReadRaceStatus(*scene, m_Parts) : game::RaceStatus{};
}

// Both tests must hold: the port reports its end and the MIDI clock has reached the file's length.
// For a file of 12.5 s, a clock at 12.4 s still answers false.
bool HeadlessRace::TakeOver() const {
    const engine::MidiFilePort* take = m_Instruments.midiTake;
    if (!take) return false;  // asked every frame: no system lookup without a take
    const auto* midi = m_Engine->FindSystem<engine::MidiInput>();
    return take && midi && take->ended() && midi->clockSeconds() >= take->lengthSeconds();
}

// The choices must be in place before the tap that starts the race, and the menu must be up, so a
// frame has to run first.
void HeadlessRace::ChooseAndStart() {
    game::ApplyChoices(m_Parts, m_Options.race.choices);
    TapMenu();
}

void HeadlessRace::TapMenu() {
    // The unchecked cast relies on AssembleGame having installed a ScriptedInput, which it does
    // when it gets no window. Create passes none.
    auto& keys = static_cast<engine::ScriptedInput&>(m_Engine->GetSystem<engine::Input>().backend());
    keys.Tap(engine::InputButton::Menu);
}

// Steps by the chosen frame length, not by the clock. The reports come after the step so that they
// read this frame's state. m_KartMoved stays true once set; WhyNotFinished uses it to tell a kart
// that stopped from one that never started.
void HeadlessRace::Frame() {
    m_Engine->Step(m_Options.frameSeconds);
    ReportNote();
    ReportLaps();
    if (m_Parts.kart && glm::length(m_Parts.kart->Velocity()) > kStandingSpeed) m_KartMoved = true;
}

void HeadlessRace::ReportNote() {
    const StaffReading r = ReadStaff(m_Parts.staff);
    if (r == m_LastNote) return;
    // Remembered even when the staff is empty, so the same note shown again after a gap counts as
    // a change and gets a new line.
    m_LastNote = r;
    if (r.kind == StaffReading::Kind::Nothing) return;
    std::string line = "note " + Seconds(static_cast<float>(m_Engine->time().timeAsDouble())) + " " + r.written.Name();
    if (r.kind == StaffReading::Kind::Steering)
        line += " steering go " + PitchName(r.forward) + " left " + PitchName(r.left) + " right " + PitchName(r.right);
    else if (r.transposition != 0)
        line += " sounds " + PitchName(r.forward);
    std::fprintf(m_Out, "%s\n", line.c_str());
}

// m_LapsReported carries over between frames, so a lap is printed once, and the loop catches up if
// several were added in one step. Index 0 prints as "lap 1".
void HeadlessRace::ReportLaps() {
    const game::RaceStatus s = status();
    for (; m_LapsReported < s.lapTimes.size(); ++m_LapsReported)
        std::fprintf(m_Out, "lap %zu %s\n", m_LapsReported + 1, Seconds(s.lapTimes[m_LapsReported]).c_str());
}

bool HeadlessRace::RecordingOver() {
    const bool recordingEnded = m_Instruments.recording && m_Instruments.recording->finished();
    if (!recordingEnded && !TakeOver()) return false;
    const double now = m_Engine->time().timeAsDouble();
    // Kept from the first call that finds the sound over; setting it again would push the limit
    // ahead for as long as the kart rolls. With an end at 40 s, a kart still rolling is given
    // until 70 s, while a standing or absent one ends the wait at once.
    if (!m_RecordingEndedAt) m_RecordingEndedAt = now;
    const bool standing = !m_Parts.kart || glm::length(m_Parts.kart->Velocity()) <= kStandingSpeed;
    return standing || now - *m_RecordingEndedAt >= kCoastAfterRecording;
}

std::string HeadlessRace::WhyNotFinished() const {
    const game::RaceStatus s = status();
    const bool recordingEnded = (m_Instruments.recording && m_Instruments.recording->finished()) || TakeOver();
    char head[96];
    if (recordingEnded && m_Instruments.midiTake)
        std::snprintf(head, sizeof head, "the MIDI file ended at %.1f s", m_Instruments.midiTake->lengthSeconds());
    else if (recordingEnded)
        std::snprintf(head, sizeof head, "the recording ended at %.1f s", m_Instruments.recording->position());
    else
        std::snprintf(head, sizeof head, "the race did not finish within %g s of game time", m_Options.race.maxSeconds);
    std::string why = head;
    // The separator follows the head: "the recording ended at 40.0 s, lap 2 of 3", but "the race
    // did not finish within 900 s of game time: lap 2 of 3".
    if (s.lapTotal > 0)
        why += (recordingEnded ? ", lap " : ": lap ") + std::to_string(s.lap) + " of " + std::to_string(s.lapTotal);
    if (s.nextCheckpoint) why += ", next checkpoint " + std::to_string(*s.nextCheckpoint);
    if (!m_Parts.kart) why += "; the scene has no kart";
    else if (!m_KartMoved) why += "; the kart never moved: nothing it heard was the note shown";
    // A null toggle counts as off, and an empty list of notes also satisfies none_of, so both lead
    // to this hint.
    if (m_Parts.level && m_Parts.level->value() == KartGame::KartSystems::kCustomLevel &&
        std::none_of(m_Parts.notes.begin(), m_Parts.notes.end(), [](const engine::Toggle* t) { return t && t->isOn(); }))
        why += "; no note is enabled for the custom level (--notes)";
    if (!m_Parts.voice) why += "; the scene has no voice component";
    // Only the voice needs a microphone: notes played from MIDI or the keys never miss one.
    else if (m_Parts.voice->noteInputMode() == KartGame::KartSystems::NoteInputMode::Microphone &&
             !m_Parts.voice->microphoneAvailable())
        why += "; there was no microphone";
    return why;
}

int HeadlessRace::RunToEnd(std::FILE* err) {
    // RecordingOver comes last as it also notes when the sound ended; it is not asked once another
    // reason has stopped the run.
    while (!finished() && m_Engine->time().timeAsDouble() < m_Options.race.maxSeconds &&
           !m_Engine->quitRequested() && !RecordingOver())
        Frame();
    const game::RaceStatus s = status();
    int code = 0;
    if (s.finished) {
        std::fprintf(m_Out, "race %s\n", Seconds(s.raceTime).c_str());
        std::fprintf(m_Out, "best lap %s\n", Seconds(s.bestLap).c_str());
        std::fprintf(m_Out, "best race %s\n", Seconds(s.bestRace).c_str());
        std::fprintf(m_Out, "best lap ever %s\n", Seconds(s.bestLapEver).c_str());
        std::fprintf(m_Out, "best race ever %s\n", Seconds(s.bestRaceEver).c_str());
        // A finished race still exits with 1 when its record was not stored; the times above have
        // been printed by then.
        if (s.recordNotSaved) {
            std::fprintf(err, "notekart: the new record could not be saved: %s\n", s.recordNotSaved->c_str());
            code = 1;
        }
    } else {
        std::fprintf(err, "notekart: %s\n", WhyNotFinished().c_str());
        code = 1;
    }
    std::fflush(m_Out);
    // Called for finished and unfinished races alike, and a failure here turns a 0 into a 1.
    if (auto traced = m_Instruments.Finish(); !traced) {
        std::fprintf(err, "notekart: %s\n", traced.error().c_str());
        code = 1;
    }
    return code;
}

// Returns 1 both when the game cannot be set up and when RunToEnd reports a failure; the text on
// err tells them apart.
int RunHeadlessRace(const Options& options, std::FILE* out, std::FILE* err) {
    auto race = HeadlessRace::Create(options, out);
    if (!race) {
        std::fprintf(err, "notekart: %s\n", race.error().c_str());
        return 1;
    }
    (*race)->Frame();  // every component has started: the menu is up
    (*race)->ChooseAndStart();
    return (*race)->RunToEnd(err);
}

}  // namespace app
