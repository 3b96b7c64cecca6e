/*
 * Builds what is seen and heard of a kart on top of its object and hands the pieces back as plain
 * pointers. The model comes first, since the driver pose, wheel animation and steering wheel are
 * wired to the transforms it yields. Animation and engine sound read the kart through the same
 * info component, while the sparks sit on a child object and find the movement through their
 * parents. The engine sound is optional and gets a child object of its own, with one clip and gain
 * for each stroke.
 */
#include "game/kart/KartPresentation.h"

#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Animator.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/platform/AssetFolder.h"
#include "game/kart/EmitParticlesOnKartBounce.h"
#include "game/kart/EngineAudio.h"
#include "game/kart/KartAnimation.h"
#include "game/kart/KartMovement.h"

namespace KartGame::KartSystems {
namespace {

// The gain is set before either early return, so a stroke left without a clip still has it. An
// empty folder is a valid choice and returns without a warning; a file that fails to load is
// logged and leaves the clip as it was, so the other strokes still load.
void LoadStroke(EngineAudio::Stroke& stroke, const std::string& folder, const char* file, float gain) {
    stroke.gain = gain;
    if (folder.empty()) return;
    const std::string path = (std::filesystem::path(folder) / file).string();
    auto clip = engine::LoadAudioClip(path);
    if (!clip) {
        engine::Log::Warning("EngineAudio: " + clip.error() + "; that stroke plays the built-in tone");
        return;
    }
    stroke.clip = std::move(clip.value());
}

// Fills only engineSource and engineAudio in the result; both stay null when this is not called.
void AddEngineSound(engine::GameObject& kart, engine::Component& kartInfo, const KartPresentationOptions& o,
                    KartPresentation& out) {
    engine::GameObject& sound = kart.scene().CreateObject("Engine Sound", &kart);
    // A source of its own: the microphone's source is the one the voice analyses.
    auto& source = sound.AddComponent<engine::AudioSource>();
    source.SetLoop(true);
    source.SetForSpeakersOnly(true);
    source.Play();  // no clip: the filter makes all of the sound
    auto& audio = sound.AddComponent<EngineAudio>();
    audio.kartInfo.Set(&kartInfo);
    // Gains that keep the four strokes (two on a channel, plus the cross-feed)
    // below full scale at top speed (peak about 0.9, RMS 0.4; idle RMS 0.02).
    LoadStroke(audio.intake, o.strokeSoundFolder, "engine_intake.wav", 0.45f);
    LoadStroke(audio.compression, o.strokeSoundFolder, "engine_compression.wav", 0.4f);
    LoadStroke(audio.combustion, o.strokeSoundFolder, "engine_combustion.wav", 0.6f);
    LoadStroke(audio.exhaust, o.strokeSoundFolder, "engine_exhaust.wav", 0.5f);
    out.engineSource = &source;
    out.engineAudio = &audio;
}

}  // namespace

std::string KartPresentationOptions::DefaultStrokeSoundFolder() { return engine::GameAssetPath("sounds").string(); }

KartPresentation AddKartPresentation(engine::GameObject& kart, KartMovement& movement, engine::Component& kartInfo,
                                     engine::Component* input, const KartPresentationOptions& options) {
    KartPresentation out;
    // This must come before the wiring below, which dereferences the model's driver at once and
    // copies its transforms and wheel radii.
    out.model = BuildKartModel(kart, options.model);

    // The driver's animator and the pose it drives.
    engine::GameObject& driver = out.model.driver->gameObject();
    out.animator = &driver.AddComponent<engine::Animator>();
    out.animator->AddParameter("Steering", engine::Animator::ParameterType::Float, 0);
    out.animator->AddParameter("Grounded", engine::Animator::ParameterType::Bool, 1);
    out.driverPose = &driver.AddComponent<DriverPose>();
    out.driverPose->animator = out.animator;
    out.driverPose->body = out.model.driver;
    out.driverPose->head = out.model.driverHead;

    auto& anim = kart.AddComponent<KartAnimation>();
    anim.input.Set(input);
    anim.kartMovement.Set(&kartInfo);
    anim.playerAnimator = out.animator;
    anim.steeringWheel = out.model.steeringWheel;
    anim.steeringWheelRotationAxis = {0, 0, 1};
    anim.frontWheelRadius = out.model.frontWheelRadius;
    anim.rearWheelRadius = out.model.rearWheelRadius;
    // The order here must match the order of the model's wheels array, because the loop pairs them
    // by index: entry 0 becomes the front left wheel and entry 3 the rear right. A different order
    // would put the motion of one wheel on another.
    KartAnimation::Wheel* wheels[] = {&anim.frontLeftWheel, &anim.frontRightWheel, &anim.rearLeftWheel,
                                      &anim.rearRightWheel};
    for (int i = 0; i < 4; ++i) {
        wheels[i]->wheelTransform = out.model.wheels[static_cast<std::size_t>(i)];
        // The wheels roll about x and steer about y, while the steering wheel above turns about z.
        wheels[i]->axelAxis = {1, 0, 0};
        wheels[i]->steeringAxis = {0, 1, 0};
    }
    out.animation = &anim;

    // Sparks at the front, where a bounce mostly happens.
    engine::GameObject& sparks = kart.scene().CreateObject("Bounce Particles", &kart);
    // The height follows the model's ground level: with groundY at -0.5 the sparks sit at y =
    // -0.1, 0.9 units along the kart's z.
    sparks.transform().SetLocalPosition({0, options.model.groundY + 0.4f, 0.9f});
    out.bounceParticles = &sparks.AddComponent<engine::ParticleBurst>();
    out.bounce = &sparks.AddComponent<EmitParticlesOnKartBounce>();
    // The sparks find the movement again at wake-up, as their nearest ancestor that has one.
    if (sparks.GetComponentInParent<KartMovement>() != &movement)
        engine::Log::Warning("AddKartPresentation: the kart movement is not on \"" + kart.name() +
                             "\" or above it; the sparks listen to the nearest one");

    if (options.engineSound) AddEngineSound(kart, kartInfo, options, out);
    return out;
}

}  // namespace KartGame::KartSystems
