#pragma once
// Everything the player sees and hears of a kart, added to the kart's object
// by the kart builder: the model, the driver's animator and pose, the
// animation of wheels and steering wheel, the bounce sparks and the engine
// sound. None of it changes how the kart drives, except the bounce sparks'
// clamp of the kart's capsule height to 0..1 at wake-up.
#include <string>

#include "engine/core/GameObject.h"
#include "game/kart/KartModel.h"

namespace engine {
class Animator;
class AudioSource;
class ParticleBurst;
}  // namespace engine

class EmitParticlesOnKartBounce;

namespace KartGame::KartSystems {

class EngineAudio;
class KartAnimation;
class KartMovement;

struct KartPresentationOptions {
    KartModelOptions model;
    // The folder of the four stroke sounds ("engine_intake.wav", ...); a
    // stroke whose file is missing or unreadable plays the built-in tone
    // (one warning). Empty: the tone for all four.
    std::string strokeSoundFolder = DefaultStrokeSoundFolder();
    // Whether to make the engine sound at all (a second kart may stay quiet).
    bool engineSound = true;

    // sounds/ of the game's asset folder (engine/platform/AssetFolder.h);
    // the generator script writes them to the repository's assets/sounds.
    static std::string DefaultStrokeSoundFolder();
};

struct KartPresentation {
    KartModel model;
    engine::Animator* animator = nullptr;
    DriverPose* driverPose = nullptr;
    KartAnimation* animation = nullptr;
    engine::ParticleBurst* bounceParticles = nullptr;
    EmitParticlesOnKartBounce* bounce = nullptr;
    engine::AudioSource* engineSource = nullptr;  // nullptr without engine sound
    EngineAudio* engineAudio = nullptr;           // nullptr without engine sound
};

// `kartInfo` and `input` are the components the presentation reads (they
// must implement IKartInfo and IInput: the kart movement and the kart's
// input); `movement` raises OnKartCollision. Call while building the scene,
// before it starts.
KartPresentation AddKartPresentation(engine::GameObject& kart, KartMovement& movement, engine::Component& kartInfo,
                                     engine::Component* input, const KartPresentationOptions& options = {});

}  // namespace KartGame::KartSystems
