// The engine sound on a real audio thread while the main thread drives,
// pauses and restarts the scene. Run under ThreadSanitizer (the "tsan"
// preset) it must report nothing; in the other builds it checks that the
// sound keeps coming through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/kart/EngineAudio.h"
#include "tests/game/kart/ScriptedKart.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::KartSystems::EngineAudio;
using testing_support::ScriptedKart;

// No sound card, but a thread of its own that asks for 512-frame stereo
// blocks about as often as a sound card would.
class ThreadedDevice : public engine::IAudioDevice {
public:
    std::atomic<int> blocks{0};
    std::atomic<float> loudest{0};

    ~ThreadedDevice() override { Close(); }
    engine::Status Open(engine::IAudioRenderer& renderer) override {
        Close();
        m_Stop = false;
        m_Thread = std::thread([this, &renderer] {
            std::vector<float> block(512 * 2);
            while (!m_Stop.load()) {
                renderer.Render(block, 512);
                float m = loudest.load(std::memory_order_relaxed);
                for (float s : block) m = std::max(m, std::abs(s));
                loudest.store(m, std::memory_order_relaxed);
                ++blocks;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        return engine::Ok{};
    }
    void Close() override {
        m_Stop = true;
        if (m_Thread.joinable()) m_Thread.join();
    }
    int sampleRate() const override { return 48000; }
    int channels() const override { return 2; }
    std::vector<std::string> captureDeviceNames() const override { return {}; }
    engine::Result<std::unique_ptr<engine::ICaptureStream>> OpenCapture(const std::string&, int,
                                                                       CaptureSink) override {
        return engine::Error{"no capture"};
    }

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

class EngineAudioThreadTest : public testing_support::SceneFixture {};

TEST_F(EngineAudioThreadTest, TheAudioThreadPlaysOnWhileTheMainThreadDrivesPausesAndRestarts) {
    auto owned = std::make_unique<ThreadedDevice>();
    ThreadedDevice* device = owned.get();
    engine.AddSystem<engine::AudioSystem>(engine, std::move(owned));
    ScriptedKart* kart = nullptr;
    engine.RegisterScene("Track", [&](engine::Scene& s) {
        auto& k = s.CreateObject("Kart");
        kart = &k.AddComponent<ScriptedKart>();
        auto& sound = s.CreateObject("Engine Sound", &k);
        sound.AddComponent<engine::AudioSource>().Play();
        sound.AddComponent<EngineAudio>().kartInfo.Set(kart);
    });
    ASSERT_TRUE(engine.LoadSceneNow("Track").ok());

    for (int frame = 0; frame < 300; ++frame) {
        kart->speed = 6 + 5 * std::sin(frame * 0.1f);
        engine.time().SetTimeScale((frame / 40) % 3 == 2 ? 0.0f : 1.0f);
        if (frame == 150) {
            // A restart: the scene and its engine sound go while the thread mixes.
            ASSERT_TRUE(engine.LoadSceneNow("Track").ok());
        }
        Step(1, 0.01);
        std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    engine.time().SetTimeScale(1);
    const int before = device->blocks.load();
    while (device->blocks.load() < before + 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(device->blocks.load(), 50);
    EXPECT_GT(device->loudest.load(), 0.05f) << "the engine was heard";
    engine.UnloadScene();
}

}  // namespace
