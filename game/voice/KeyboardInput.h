#pragma once
// The component that drives the player's kart from the voice.
//
// Listening the classic way (the default), every 0.2 s it analyses the
// latest block of microphone sound (the strongest spectrum peak, refined
// between bins, folded into the octave 220-440 Hz),
// rounds the pitch to whole hertz and looks it up in the accepted sets of the
// note on screen: a match accelerates the kart (and on the steering level
// steers it) and is graded by the tuner. On every other level it turns its own
// object towards the next waypoint of a loop. The note drills, which decide
// the accepted sets, are methods of this component too (KeyboardInputDrills.cpp):
// each reads the controls, runs its drill (NoteDrills.h) and applies what it
// returned; this file only schedules them. Beside them: the microphone keeper
// (KeyboardInputMicrophone.cpp), the tuner (KeyboardInputTuner.cpp), the
// auto-steering (KeyboardInputAutoSteering.cpp) and precise listening
// (KeyboardInputListening.cpp), which checks the fundamental at every frame
// and drives at once; the text fields are read by FieldText.h.
//
// Scene links are plain pointers set by the scene builder; any of them may be
// missing in a broken scene, and the step that needs it then does nothing more.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Color.h"
#include "engine/audio/PitchDetector.h"
#include "game/kart/IInput.h"
#include "game/kart/PressLatch.h"
#include "game/voice/DriveRule.h"
#include "game/voice/PreciseCheck.h"
#include "game/voice/Listening.h"
#include "game/voice/NoteDrills.h"
#include "game/voice/NoteInput.h"
#include "game/voice/StaffReader.h"
#include "game/voice/SoundAnalysis.h"
#include "game/voice/WeakNoteDrill.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioSource;
class Dropdown;
class InputField;
class Microphone;
class MeshRenderer;
class Text;
class Toggle;
}  // namespace engine

namespace KartGame::KartSystems {

class KeyboardInput : public engine::Component, public IInput {
public:
    // ---- Sound analysis ----
    // Output samples read per analysis for the level (1024 at 48 kHz is 21 ms).
    int qSamples = 1024;
    // Spectrum bins per analysis, covering 0 Hz to half the sample rate, so one
    // bin is samplerate / 2 / binSize wide (23.4 Hz at 48 kHz). Fewer bins blur
    // neighbouring notes together; more need a longer (laggier) block, since the
    // transform spans the latest 2 x binSize samples. A power of two.
    int binSize = 1024;
    // RMS that counts as 0 dB (dbValue).
    float refValue = 0.1f;
    // A bin whose magnitude (a full-scale sine peaks near 1.0) is not above this
    // is ignored. Too low and room noise wins over quiet singing; too high and
    // quiet singing never counts.
    float threshold = 0.01f;
    // Mixer whose exposed "masterVolume" is lowered to -80 dB at start-up so the
    // player does not hear the microphone echoed back. Not owned.
    engine::AudioMixer* masterMixer = nullptr;

    // Read-outs of the latest analysis.
    float rmsValue = 0;
    float dbValue = 0;             // dB relative to refValue, never below -160
    float pitchValue = 0;          // Hz, before folding; 0 when no bin passed
    float ammendedPitchValue = 0;  // Hz, folded towards 220-440; what the pitch check reads
    // The strongest spectrum bin against `threshold`, dB: above 0 the voice
    // is loud enough to be heard at all (what the level meter shows); -160
    // for silence.
    float levelOverThresholdDb = -160;

    // ---- Pitch check and tuner ----
    // Accepted pitches, whole hertz held as floats; replaced by the drills.
    std::vector<float> forwardvalues;
    std::vector<float> leftvalues;   // steering level: steers left
    std::vector<float> rightvalues;  // steering level: steers right
    // Tuner values of the current note, Hz at the 440 Hz reference.
    int intunevalue = 0;
    int minimumvalue = 0;
    int maximumvalue = 0;
    // The player's reference pitch of A, whole hertz.
    engine::InputField* tuning = nullptr;
    // Reference pitch - 440: added to the accepted sets by the drills,
    // subtracted from the pitch by the tuner.
    int tuningnumber = 0;
    // Period of the custom drill, seconds (a decimal number).
    engine::InputField* newnotefrequency = nullptr;
    // Its material colour "_Color" shows the tuner grade.
    engine::MeshRenderer* rend = nullptr;
    // Tuner marker: its local x shows the grade.
    engine::GameObject* cylinderindicator = nullptr;
    // Level index 0-7; 5 is the steering level, 7 the weak notes.
    engine::Dropdown* levelselector = nullptr;

    // ---- Auto-steering ----
    // A closed loop of points the kart steers towards.
    std::vector<engine::GameObject*> waypoints;
    int num = 0;                          // index of the current waypoint
    engine::Transform* target = nullptr;  // transform of the current waypoint
    // World units: closer than this, a waypoint counts as reached.
    float minDist = 0;
    // Turn rate factor: the share of the remaining turn taken per second.
    float speed = 5;

    // ---- Staff and drills (read and written by the drills) ----
    // 1 selects the bass staff, anything else the treble staff.
    engine::Dropdown* clefdropdown = nullptr;
    // Transposition 0-11: semitones by which the sounding note lies above the written one.
    engine::Dropdown* dropdown = nullptr;
    // Placed by world height; height 10 hides.
    engine::GameObject* notehead = nullptr;
    engine::GameObject* sharpsign = nullptr;
    engine::GameObject* flatsign = nullptr;
    // Linked by the scene, never moved by the drills.
    engine::GameObject* naturalsign = nullptr;
    engine::GameObject* trebledirections = nullptr;
    engine::GameObject* bassdirections = nullptr;
    // The custom drill's twelve note toggles, in written note index order.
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

    // ---- Our additions ----
    // Where the game tells the player that there is no microphone; when the
    // scene links none, start-up makes its own line at the top of the screen.
    engine::Text* microphonestatus = nullptr;

    // How the voice is heard (Listening.h). The dropdown, when the scene links
    // one, decides at every pitch check (index 0 classic, 1 precise), so a
    // change in the settings counts at once; without one, `listening` does,
    // read from the stored preference at start-up.
    engine::Dropdown* listeningselector = nullptr;
    ListeningMode listening = ListeningMode::Classic;
    ListeningMode listeningMode() const;
    // The tuner's read-out of the heard pitch, "A4 −12¢": at every pitch check
    // the heard pitch before folding (classic), or at every precise check the
    // held fundamental, gliding within a note so that it stays readable
    // (precise). Not owned; nothing is written when unlinked.
    engine::Text* tunerreadout = nullptr;
    // Read-outs of the precise analysis (0 while classic, or unvoiced): the
    // pitch held from the frequent checks (PreciseCheck.h), not any one check.
    float heardPitchValue = 0;  // Hz, the fundamental
    float heardConfidence = 0;  // 0..1
    // The sounding notes (1 C .. 12 B) of the sets the drills selected last, 0 for none:
    // what precise listening compares the pitch with.
    int forwardnote = 0;
    int leftnote = 0;   // steering level
    int rightnote = 0;  // steering level

    // Where the notes come from (NoteInput.h): the microphone, a MIDI keyboard
    // or the computer keyboard. The dropdown, when the scene links one, decides
    // at every moment it is read (index = NoteInputMode), so a change counts at
    // once, mid-race too; without one, `noteInput`, read from the stored
    // preference at start-up. A played note drives from the very fixed step
    // that reads it: Acceleration() and Steering() ask the source each time,
    // without waiting for the 0.2 s pitch check.
    engine::Dropdown* noteinputselector = nullptr;
    NoteInputMode noteInput = NoteInputMode::Microphone;
    NoteInputMode noteInputMode() const;
    // Played notes must be in the written octave (NoteInput.h's OctaveRule):
    // the dropdown when linked (index = OctaveRule), else `exactOctave` (the
    // stored preference).
    engine::Dropdown* octaveselector = nullptr;
    bool exactOctave = false;
    OctaveRule octaveRule() const;
    // The staff as a reader sees it: the written octave for the exact rule.
    StaffObjects staffview;

    // The weak-notes level's pool on a staff, asked at each of its ticks; the
    // scene links the note statistics here. Unlinked, the level draws the
    // white notes evenly.
    std::function<std::vector<WeightedNote>(Staff)> weakNotes;

    // Raised after a drill tick changed the note (its sets and the staff are
    // already the new ones), and after every pitch check with what it matched:
    // what the note statistics and the staff's mark listen to.
    engine::Event<> onNoteDrawn;
    engine::Event<const NoteMatch&> onPitchChecked;

    KeyboardInput();
    ~KeyboardInput() override;

    // IInput.
    float Acceleration() const override;
    float Steering() const override;
    bool BoostPressed() const override { return m_Presses.boost(); }
    bool FirePressed() const override { return m_Presses.fire(); }
    bool HopPressed() const override { return m_Presses.hop(); }
    bool HopHeld() const override { return m_HopHeld; }

    // The pitch check, every 0.2 s: analyse, round, look up, grade.
    void ScheduledUpdate();
    // The pitch check without the analysis: rounds the current
    // ammendedPitchValue, looks it up and grades it (what ScheduledUpdate does
    // after AnalyzeSound).
    void CheckPitch();
    // Reads the audio source's latest samples and spectrum into the read-outs.
    void AnalyzeSound();
    // One check of precise listening, as every frame runs it in precise mode:
    // hear the fundamental, hold it (PreciseCheck.h), drive, show the read-out.
    void CheckClosely();

    // The note drills, each on its own timer; each works only on its level.
    void ChangeNote1();       // level 0
    void ChangeNote11();      // level 1
    void ChangeNote2();       // level 2
    void ChangeNote22();      // level 3
    void ChangeNote3();       // level 4
    void AutoPilotOff();      // level 5, the steering level
    void ChangeNoteCustom();  // level 6
    void ChangeNoteWeak();    // level 7, the weak notes (WeakNoteDrill.h)

    // The twelve note toggles, C .. B.
    std::vector<engine::Toggle*> noteToggles() const { return {C, CSHARP, D, DSHARP, E, F, FSHARP, G, GSHARP, A, ASHARP, B}; }

    // The output sample rate the analysis runs at, Hz (0 before start-up).
    int sampleRate() const { return samplerate; }
    // False while there is no microphone (none yet, or unplugged): the kart then
    // drives by keys and gamepad only; true again once one is back.
    bool microphoneAvailable() const { return m_MicrophoneAvailable; }
    // The custom drill's current period, seconds; 0 while it is not scheduled.
    float customPeriod() const { return m_CustomPeriod; }

    // The tuner's bands, for displays and tests.
    struct TunerBand {
        std::string_view logLine;
        engine::Color color;
        float markerX;
    };
    static const TunerBand kInTune, kSlightlyFlat, kSlightlySharp, kVeryFlat, kVerySharp;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // KeyboardInput.cpp: the text fields and the drive.
    void ScheduleCustomDrill(const std::string& periodText, bool atStartUp);
    void ReadTuning(const std::string& text, bool atStartUp);
    // Drives the kart from the sets the heard note matched (DriveRule.h).
    void ApplyDrive(const NoteMatch& match);
    bool OnSteeringLevel() const;
    bool DownArrowHeld() const;
    // KeyboardInputDrills.cpp.
    DrillInputs DrillInputsNow() const;
    void ApplyDrill(std::optional<DrillChange> change);
    // KeyboardInputMicrophone.cpp.
    engine::Routine KeepMicrophone();
    bool TryStartCapture(engine::Microphone& mic, std::string& why);
    void ReportNoMicrophone(const std::string& why);
    void ReportMicrophoneBack();
    // The capture device chosen in the settings, by name; empty for the default.
    std::string WantedMicrophone() const;
    // KeyboardInputTuner.cpp.
    void GradePitch(int rounded);
    void GradeAtReference(int x);
    // KeyboardInputListening.cpp: the precise half of the component.
    void ReadStoredListening();
    void ListenClosely();
    void HearFundamental();
    NoteMatch MatchHeardPitch() const;
    void ShowPreciseReadout();
    void CheckPitchPrecisely();
    void ShowTunerReadout();
    // KeyboardInputAutoSteering.cpp.
    void AutoSteer();
    // KeyboardInputNotes.cpp: the played notes' half of the component.
    void ReadStoredNoteInput();
    // The drive from the held note; nothing while the microphone is chosen.
    std::optional<NoteMatch> HeldNoteMatch() const;
    std::optional<DriveValues> HeldNoteDrive() const;
    HeldNoteTargets HeldNoteTargetsNow() const;
    // Keeps the note sources on the chosen input and the drive's last values
    // (the steering a change of level keeps) in step with the played note.
    void FollowHeldNote();
    void ShowHeldNote();

    std::vector<Peak> peaks;
    std::vector<float> spectrum;
    std::vector<float> m_Samples;
    int samplerate = 0;
    std::vector<float> m_PitchBlock;  // the latest 2 x binSize samples, for the precise check
    PreciseCheck m_PreciseCheck;
    double m_NextCloseCheck = 0;  // game time of the next precise check
    float m_ShownPitch = 0;       // Hz, what the precise read-out shows, gliding after the held pitch
    int m_ShownReadout = -1;      // note, octave and cents last written to tunerreadout (-1: none yet)

    float m_Acceleration = 0;
    float m_Steering = 0;
    bool m_HopHeld = false;
    // The voice presses no button; the latch keeps the IInput contract all the same.
    PressLatch m_Presses;

    engine::AudioSource* m_Source = nullptr;
    std::shared_ptr<engine::AudioClip> m_Clip;
    // True until a microphone is found missing, and again once one is back.
    bool m_MicrophoneAvailable = true;
    std::string m_WantedAtStart;  // the choice the running capture was opened for
    std::string m_FellBackFrom;   // the chosen device last found missing (said once)
    float m_CustomPeriod = 0;
    engine::ScopedConnection m_PeriodListener;
    engine::ScopedConnection m_TuningListener;
};

}  // namespace KartGame::KartSystems
