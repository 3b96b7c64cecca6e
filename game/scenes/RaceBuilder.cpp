#include "game/scenes/RaceBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/WorldText.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Controls.h"
#include "game/kart/WallCollider.h"
#include "game/track/Checkpoint.h"
#include "game/track/DirectorTrigger.h"
#include "game/track/KartRepositionTrigger.h"
#include "game/track/KartRepositioner.h"
#include "game/track/TrackManager.h"

namespace game {

namespace kt = KartGame::Track;

namespace {

// The banner hangs this far above its object, so that at the track manager's
// 0.5 after the race it hangs under the gantry's beam, over the line, and at
// its 10 during the race it is far above the beam.
constexpr float kBannerLift = 3.8f;

engine::GameObject& BuildFinishSign(engine::Scene& scene, const BuiltTrack& track) {
    auto& sign = scene.CreateObject("finishsign");
    const glm::vec3 line = track.centreLine.length() > 0 ? track.centreLine.PointAt(0) : track.startPosition;
    // Up at scene load as during the race: the banner comes down when the race is over.
    // Square to the road at the line, as the gantry stands: the kart's start
    // pose may be turned or tilted from it.
    const float yaw = track.centreLine.length() > 0 ? track.centreLine.YawAt(0) : 0;
    const glm::quat heading = track.centreLine.length() > 0 ? engine::math::Yaw(yaw) : track.startRotation;
    sign.transform().SetPositionAndRotation({line.x, 10, line.z}, heading);
    auto& banner = scene.CreateObject("Finish banner", &sign);
    banner.transform().SetLocalPosition({0, kBannerLift, 0});
    auto& cloth = banner.AddComponent<engine::MeshRenderer>();
    cloth.mesh = engine::MeshDesc::Box({9, 1.3f, 0.1f});
    cloth.material.SetColor("_Color", {0.95f, 0.95f, 0.95f, 1});
    // The word faces the karts coming up to the line (text faces its object's -Z).
    auto& word = scene.CreateObject("Finish word", &banner);
    word.transform().SetLocalPosition({0, 0, -0.08f});
    auto& text = word.AddComponent<engine::WorldText>();
    text.text = "FINISH";
    text.font = engine::WorldText::Font::Sans;
    text.size = 1.0f;
    text.color = {0.05f, 0.05f, 0.05f, 1};
    return sign;
}

}  // namespace

RaceObjects BuildRace(engine::Scene& scene, const BuiltTrack& track, PlayerKart& kart) {
    RaceObjects race;
    for (engine::GameObject* wall : track.walls) wall->AddComponent<KartGame::KartSystems::WallCollider>();

    for (std::size_t i = 0; i < track.checkpoints.size(); ++i) {
        auto& checkpoint = track.checkpoints[i].trigger->AddComponent<kt::Checkpoint>();
        checkpoint.isStartFinishLine = i == 0;
        checkpoint.kartLayers = engine::LayerMask::Layer(KartGame::KartSystems::kKartLayer);
        // The road and kerbs: the reset pose is found on them at start.
        checkpoint.groundLayers = engine::LayerMask::Layer(0);
        race.checkpoints.push_back(&checkpoint);
    }

    auto& managerObject = scene.CreateObject("Track Manager");
    race.repositioner = &managerObject.AddComponent<kt::InstantKartRepositioner>();
    race.repositioner->restHeight = kart.settings.RestHeight();
    kt::TrackManager& manager = managerObject.AddComponent<kt::TrackManager>();
    manager.trackName = track.name;
    manager.raceLapTotal = kSceneLapTotal;
    manager.checkpoints = race.checkpoints;
    manager.kartRepositioner = race.repositioner;
    race.finishsign = &BuildFinishSign(scene, track);
    manager.finishsign = race.finishsign;
    race.trackManager = &manager;

    kart.resetTrigger->trackManager = &manager;
    return race;
}

std::shared_ptr<engine::AudioClip> MakeBeep(float hz, float seconds, float amplitude, int rate) {
    const int frames = std::max(1, static_cast<int>(seconds * static_cast<float>(rate)));
    auto clip = engine::AudioClip::Create("beep", frames, 1, rate);
    // 5 ms ramps at both ends: a sine cut off mid-wave clicks.
    const int ramp = std::max(1, std::min(frames / 2, rate / 200));
    constexpr double kTau = 6.283185307179586;
    for (int i = 0; i < frames; ++i) {
        const float edge = static_cast<float>(std::min({i, frames - 1 - i, ramp})) / static_cast<float>(ramp);
        const double phase = kTau * hz * static_cast<double>(i) / rate;
        clip->SetSample(i, 0, amplitude * edge * static_cast<float>(std::sin(phase)));
    }
    return clip;
}

namespace {

engine::AudioSource& BeepSource(engine::Scene& scene, engine::GameObject& parent, const char* name,
                                std::shared_ptr<engine::AudioClip> clip) {
    auto& source = scene.CreateObject(name, &parent).AddComponent<engine::AudioSource>();
    source.SetClip(std::move(clip));
    // Straight to the speakers: the master group is silenced for the microphone.
    source.SetOutputMixer(nullptr);
    source.SetForSpeakersOnly(true);
    return source;
}

}  // namespace

Countdown BuildCountdown(engine::Scene& scene, kt::TrackManager& trackManager) {
    Countdown countdown;
    auto& canvasObject = scene.CreateObject("Countdown Canvas");
    countdown.canvas = &canvasObject.AddComponent<engine::Canvas>();
    countdown.canvas->sortOrder = 5;
    auto& labelObject = scene.CreateObject("Countdown", &canvasObject);
    countdown.label = &labelObject.AddComponent<engine::Text>();
    countdown.label->layout.anchor = {0.5f, 0.5f};
    countdown.label->layout.position = {0, -60};
    countdown.label->layout.size = {420, 200};
    countdown.label->fontSize = 150;
    countdown.label->alignment = engine::Text::Alignment::Centre;
    countdown.label->color = {1.0f, 0.85f, 0.1f, 1};
    labelObject.SetActive(false);  // the timeline shows it

    // An A5 for the numbers, the octave above for "GO!", as a starting light's beeps.
    countdown.beep = &BeepSource(scene, canvasObject, "Countdown beep", MakeBeep(880, 0.15f, 0.35f));
    countdown.goBeep = &BeepSource(scene, canvasObject, "Countdown go beep", MakeBeep(1760, 0.4f, 0.35f));

    auto& director = scene.CreateObject("Countdown Director");
    countdown.player = &director.AddComponent<engine::TimelinePlayer>();
    engine::Timeline& timeline = countdown.player->timeline;
    // Built in place: GCC 12 misreads a braced action's variant as uninitialised.
    auto at = [&timeline](float t) -> decltype(engine::TimelineAction::what)& {
        engine::TimelineAction& action = timeline.actions.emplace_back();
        action.time = t;
        return action.what;
    };
    const char* numbers[] = {"3", "2", "1"};
    for (int i = 0; i < 3; ++i) {
        const float t = static_cast<float>(i);
        at(t).emplace<engine::ShowText>(engine::ShowText{countdown.label, numbers[i]});
        at(t).emplace<engine::PlaySound>(engine::PlaySound{countdown.beep});
    }
    at(kGoSeconds).emplace<engine::ShowText>(engine::ShowText{countdown.label, "GO!"});
    at(kGoSeconds).emplace<engine::PlaySound>(engine::PlaySound{countdown.goBeep});
    at(kGoSeconds + kGoShownSeconds).emplace<engine::HideObject>(engine::HideObject{&labelObject});
    timeline.duration = kGoSeconds + kGoShownSeconds;

    countdown.trigger = &director.AddComponent<KartGame::Timeline::DirectorTrigger>();
    countdown.trigger->director = countdown.player;
    KartGame::Timeline::DirectorTrigger::TimelineEvent go;
    go.time = kGoSeconds;
    go.timedEvent.AddListener([&trackManager] { trackManager.StartRace(); });
    countdown.trigger->events.push_back(std::move(go));
    return countdown;
}

}  // namespace game
