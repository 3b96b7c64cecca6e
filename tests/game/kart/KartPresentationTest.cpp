// The whole presentation as the kart builder adds it: the parts are wired,
// the stroke sounds of the repository load, and the engine sound stays
// within range from idle to top speed.
#include "game/kart/KartPresentation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/math/Math.h"
#include "game/kart/EmitParticlesOnKartBounce.h"
#include "game/kart/EngineAudio.h"
#include "game/kart/KartAnimation.h"
#include "game/kart/KartMovement.h"
#include "tests/game/kart/ScriptedKart.h"
#include "tests/support/SceneFixture.h"

namespace {

using namespace KartGame::KartSystems;
using testing_support::ScriptedKart;
namespace math = engine::math;

// Each test calls Build first; until then the pointers are null and parts is empty. The device
// pointer only observes, as the audio system owns the device.
class KartPresentationTest : public testing_support::SceneFixture {
protected:
    engine::OfflineAudioDevice* device = nullptr;
    ScriptedKart* kart = nullptr;
    KartMovement* movement = nullptr;
    KartPresentation parts;

    void Build(const KartPresentationOptions& options = {}) {
        auto owned = std::make_unique<engine::OfflineAudioDevice>(48000, 2);
        // The raw pointer has to be taken before the move below, which empties owned.
        device = owned.get();
        engine.AddSystem<engine::AudioSystem>(engine, std::move(owned));
        Load([&](engine::Scene& s) {
            auto& k = s.CreateObject("Kart");
            kart = &k.AddComponent<ScriptedKart>();
            movement = &k.AddComponent<KartMovement>();
            parts = AddKartPresentation(k, *movement, *kart, kart, options);
        });
    }
    // Peak and RMS of the left channel over the last `seconds`.
    std::pair<float, float> Level(float seconds) {
        const std::vector<float> out = device->LatestOutput(static_cast<int>(seconds * 48000), 0);
        float peak = 0;
        // Summed in double because thousands of small squares added in float would lose precision.
        double sum = 0;
        for (float s : out) {
            peak = std::max(peak, std::abs(s));
            sum += static_cast<double>(s) * s;
        }
        return {peak, static_cast<float>(std::sqrt(sum / static_cast<double>(out.size())))};
    }
};

TEST_F(KartPresentationTest, TheBuilderWiresModelAnimationSparksAndEngine) {
    Build();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty()) << log.texts(engine::LogLevel::Warning).front();
    // The generated stroke sounds: 30-40 ms each at 48 kHz.
    for (const EngineAudio::Stroke* s : {&parts.engineAudio->intake, &parts.engineAudio->compression,
                                         &parts.engineAudio->combustion, &parts.engineAudio->exhaust}) {
        ASSERT_NE(s->clip, nullptr);
        EXPECT_EQ(s->clip->frequency(), 48000);
        // At 48000 samples a second, 30 ms is 1440 samples and 40 ms is 1920.
        EXPECT_GE(s->buffer.size(), 1440u);
        EXPECT_LE(s->buffer.size(), 1920u);
    }

    kart->speed = 5;
    kart->steering = 1;
    // Both rotations are saved before stepping, because the checks measure the angle turned from
    // here. Full steering must turn the steering wheel 90 degrees.
    const glm::quat rearBefore = parts.model.wheels[2]->localRotation();
    const glm::quat wheelBefore = parts.model.steeringWheel->localRotation();
    Step(25, 0.02);
    EXPECT_GT(math::Angle(parts.model.wheels[2]->localRotation(), rearBefore), 1.0f) << "the rear wheels roll";
    EXPECT_NEAR(math::Angle(parts.model.steeringWheel->localRotation(), wheelBefore), 90, 0.1f);
    // Exact equality: after 0.5 s the animator's value must have arrived at full steering, not
    // just come close.
    EXPECT_EQ(parts.animator->GetFloat(KartAnimation::k_HashSteering), 1.0f);

    // Raises the event directly, without a real collision, to show that the bounce particles
    // listen to it.
    movement->OnKartCollision.Invoke();
    EXPECT_TRUE(parts.bounceParticles->isPlaying());
}

TEST_F(KartPresentationTest, TheEngineIsAudibleAndStaysInRangeFromIdleToTopSpeed) {
    Build();
    for (float speed : {0.0f, 5.0f, 10.0f}) {
        kart->speed = speed;
        // One second is simulated but only its last half is measured, so the change from the
        // previous speed is left out of the level.
        Step(50, 0.02);
        const auto [peak, rms] = Level(0.5f);
        // Idle is quiet by design: minVolume is a sixth of maxVolume.
        EXPECT_GT(rms, 0.01f) << speed;
        // A full-scale sine has an RMS of about 0.707, so a signal held at its limits would exceed
        // this bound.
        EXPECT_LT(rms, 0.7f) << speed << ": no wall of clipped sound";
        EXPECT_LE(peak, 1.0f) << speed;
    }
}

TEST_F(KartPresentationTest, WithoutTheStrokeSoundsTheToneStandsInWithOneWarningEach) {
    KartPresentationOptions options;
    options.strokeSoundFolder = "/nonexistent/stroke/sounds";
    Build(options);
    // One warning for each of the four strokes: intake, compression, combustion and exhaust.
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 4u);
    EXPECT_EQ(parts.engineAudio->combustion.clip, nullptr);
    // The clip stays null, yet the buffer is filled, so playback has samples to work with.
    EXPECT_EQ(parts.engineAudio->combustion.buffer.size(), 4096u);
    kart->speed = 3;
    Step(25, 0.02);
    // The second value of the pair is the RMS, which shows that the replacement tone is actually
    // heard.
    EXPECT_GT(Level(0.3f).second, 0.02f);
}

}  // namespace
