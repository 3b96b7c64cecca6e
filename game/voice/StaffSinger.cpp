#include "game/voice/StaffSinger.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/ReferencePitch.h"

namespace KartGame::KartSystems {

void StaffSinger::OnEnable() {
    m_Setup = engine().FindSystem<SingerSetup>();
    if (!m_Setup || !m_Setup->singer) {
        m_Setup = nullptr;
        return;
    }
    m_Setup->singer->SetChooser([this](const engine::Time& t) { return Choose(t.timeAsDouble()); });
}

void StaffSinger::OnDisable() {
    if (!m_Setup) return;
    // The singer outlives the scene: it must never call into a component that is gone.
    m_Setup->singer->SetChooser(nullptr);
    m_Setup->singer->Silence();
    m_Setup = nullptr;
}

void StaffSinger::Update() {
    if (!m_Setup || !m_Setup->settings.audible) return;
    // The voice component lowers the microphone's echo once its capture runs;
    // the demo wants it heard, so it is raised again every frame.
    engine::AudioMixer* mixer = voice && voice->masterMixer ? voice->masterMixer : nullptr;
    if (!mixer)
        if (engine::AudioSystem* audio = engine::AudioOf(*this)) mixer = &audio->mixer();
    if (mixer) mixer->SetFloat(engine::AudioMixer::kMasterVolume, 0);
}

SteeringChoice StaffSinger::ChooseSide(const engine::Transform& kart, glm::vec3 waypoint, float deadZoneDegrees,
                                       SteeringChoice turning) {
    const glm::vec3 ahead = engine::math::ProjectOnPlane(kart.rotation() * engine::math::kForward, engine::math::kUp);
    const glm::vec3 toWaypoint = engine::math::ProjectOnPlane(waypoint - kart.position(), engine::math::kUp);
    // Positive: the waypoint lies to the right.
    const float angle = engine::math::SignedAngle(ahead, toWaypoint, engine::math::kUp);
    const float limit = turning == SteeringChoice::Go ? deadZoneDegrees : deadZoneDegrees / 2;
    if (angle > limit) return SteeringChoice::Right;
    if (angle < -limit) return SteeringChoice::Left;
    return SteeringChoice::Go;
}

MidiPitch StaffSinger::IntoRange(MidiPitch pitch) const {
    const SingerSettings& s = m_Setup->settings;
    if (s.highest - s.lowest < 11) return pitch;  // a range without every note: sing as written
    while (pitch < s.lowest) pitch += 12;
    while (pitch > s.highest) pitch -= 12;
    return pitch;
}

double StaffSinger::ReferencePitch() {
    if (!tuning) return 440;
    // Read as the voice component reads it; a reference of 0 Hz or below the
    // game takes, but no voice can sing at it: the last one that can holds.
    const std::optional<int> hz = ReadReferencePitch(tuning->text());
    if (hz && *hz > 0) m_Reference = *hz;
    return m_Reference;
}

double StaffSinger::ReactionTo(const StaffReading& reading, const SingerSettings& s) {
    double seconds = s.reactionSeconds;
    if (reading.kind != StaffReading::Kind::Note) return seconds;
    std::string name = reading.written.Name();
    while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-')) name.pop_back();
    for (const SingerSettings::SlowNote& slow : s.slowNotes)
        if (slow.written == name) seconds += slow.extraSeconds;
    return seconds;
}

engine::SungNote StaffSinger::Choose(double now) {
    const engine::SungNote rest{0, 0, 0};
    m_Singing.reset();
    if (!m_Setup) return rest;
    const SingerSettings& s = m_Setup->settings;

    const StaffReading reading = ReadStaff(staff);
    if (reading != m_Reading) {
        m_Reading = reading;
        m_ShownAt = now;
    }
    if (m_Reading.kind == StaffReading::Kind::Nothing) return rest;
    if (now - m_ShownAt < ReactionTo(m_Reading, s)) return rest;
    if (s.restEverySeconds > 0 && std::fmod(now, static_cast<double>(s.restEverySeconds)) >=
                                      static_cast<double>(s.restEverySeconds - s.restSeconds))
        return rest;

    MidiPitch pitch = m_Reading.forward;
    if (m_Reading.kind == StaffReading::Kind::Steering) {
        m_Steering = kart && voice && voice->target
                         ? ChooseSide(*kart, voice->target->position(), s.steeringDeadZoneDegrees, m_Steering)
                         : SteeringChoice::Go;
        if (m_Steering == SteeringChoice::Left) pitch = m_Reading.left;
        if (m_Steering == SteeringChoice::Right) pitch = m_Reading.right;
    }
    pitch = IntoRange(pitch + s.semitoneError);
    m_Singing = pitch;
    const double hz = FrequencyOf(pitch, ReferencePitch()) * std::exp2(s.pitchErrorCents / 1200.0);
    return {static_cast<float>(hz), s.amplitude, 0};
}

}  // namespace KartGame::KartSystems
