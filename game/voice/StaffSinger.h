#pragma once
// A player who reads the staff and sings, as the microphone: every frame it
// reads the staff in view (StaffReader), waits a moment after each new note
// as a person does, and sings the note that must sound through the
// synthesized singer, with a voice's harmonics and vibrato. On the steering
// staff it sings the left or the right note while the road's next waypoint
// lies off to that side, and the "go" note otherwise.
//
// It never looks at a drill's draw or at the accepted sets: a race that it
// finishes shows that the staff and the game agree. Headless races, tests,
// benchmarks and the demo mode sing with it.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Singer.h"
#include "engine/core/Component.h"
#include "engine/core/System.h"
#include "engine/ui/Controls.h"
#include "game/voice/StaffReader.h"

namespace KartGame::KartSystems {

class KeyboardInput;

struct SingerSettings {
    // Peak of the waveform, 0..1 of full scale. The analysis hears a tone down
    // to about 0.03; a real voice close to a phone's microphone is near 0.3.
    float amplitude = 0.3f;
    // Every note is sung this far off its pitch (+ sharp). Past about +-40
    // cents notes start to fall out of their accepted sets.
    float pitchErrorCents = 0;
    // Sings this many semitones away from the note read: a singer who never
    // hits the note (6, a tritone, lies outside every note's accepted set).
    int semitoneError = 0;
    // Game time from a new note on the staff to the first sound of it; the
    // singer is silent in between.
    float reactionSeconds = 0.4f;
    // The singer's range: a note below or above it is sung octaves inside it.
    // The analysis reads every note from A2 (110 Hz) to G#6 reliably; below
    // A2 a voice's harmonics blur the fundamental.
    MidiPitch lowest = 45;   // A2
    MidiPitch highest = 84;  // C6
    // Steering staff: the next waypoint within this many degrees of straight
    // ahead is "go"; a turn, once begun, goes on until the waypoint is within
    // half of it, so the singer does not flicker between two notes.
    float steeringDeadZoneDegrees = 10;
    // A breath: silence for restSeconds at the end of every restEverySeconds
    // of game time. 0 never rests.
    float restEverySeconds = 0;
    float restSeconds = 0;
    // Notes this singer is slow to read: on a note written so (the letter and
    // its sign, any octave: "E", "F#", "Bb") it waits this much longer than
    // reactionSeconds. What a learner's weak note looks like to the statistics.
    struct SlowNote {
        std::string written;
        float extraSeconds = 0;
    };
    std::vector<SlowNote> slowNotes;
    // The demo lets the player hear the singer: the echo of the microphone,
    // which the voice component silences at start-up, is turned back up.
    bool audible = false;
};

// Engine-wide: the synthesized singer that the scene's StaffSinger sings
// through, and how it sings. Whoever runs the game installs it and makes the
// singer the microphone's capture source; without it StaffSinger does nothing.
class SingerSetup : public engine::EngineSystem {
public:
    SingerSetup(std::shared_ptr<engine::SynthSinger> singer, SingerSettings settings)
        : singer(std::move(singer)), settings(settings) {}
    std::shared_ptr<engine::SynthSinger> singer;
    SingerSettings settings;
};

enum class SteeringChoice { Go, Left, Right };

class StaffSinger : public engine::Component {
public:
    // What it reads.
    StaffObjects staff;
    // The player's reference pitch of A, whole hertz; 440 without it, and the
    // last good value while its text is not a number.
    const engine::InputField* tuning = nullptr;
    // The kart it drives and the voice component whose current waypoint is
    // where the road goes next (steering staff only).
    const engine::Transform* kart = nullptr;
    const KeyboardInput* voice = nullptr;

    // The note to sing from the game time `now` on. Called once a frame by
    // the synthesized singer, on the main thread.
    engine::SungNote Choose(double now);

    const StaffReading& reading() const { return m_Reading; }
    SteeringChoice steering() const { return m_Steering; }
    // The pitch being sung now (before the cents error), or nothing during a rest.
    std::optional<MidiPitch> singing() const { return m_Singing; }
    bool attached() const { return m_Setup != nullptr; }

    // Which side the waypoint lies on, seen from the kart: `turning` is the
    // choice so far (a turn holds until the waypoint is well ahead again).
    static SteeringChoice ChooseSide(const engine::Transform& kart, glm::vec3 waypoint, float deadZoneDegrees,
                                     SteeringChoice turning);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Game seconds from a new reading to the first sound of it.
    static double ReactionTo(const StaffReading& reading, const SingerSettings& settings);
    MidiPitch IntoRange(MidiPitch pitch) const;
    double ReferencePitch();

    SingerSetup* m_Setup = nullptr;
    StaffReading m_Reading;
    double m_ShownAt = 0;
    SteeringChoice m_Steering = SteeringChoice::Go;
    std::optional<MidiPitch> m_Singing;
    double m_Reference = 440;
};

}  // namespace KartGame::KartSystems
