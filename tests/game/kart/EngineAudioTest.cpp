// The engine sound: stroke pacing and volume against the kart's speed, the
// random irregularity, the pause gate, the channel check, the start, a long
// run, and the sound through a real audio system.
#include "game/kart/EngineAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/Audio.h"
#include "tests/game/kart/ScriptedKart.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::KartSystems::EngineAudio;
using testing_support::ScriptedKart;

constexpr double kRate = 48000;

// Frames between two strokes at `rpm` revolutions per minute: four strokes per two revolutions.
double IntervalFrames(double rpm) { return 60.0 / (2.0 * rpm) * kRate; }

std::shared_ptr<engine::AudioClip> Constant(float value, int frames = 48000) {
    auto clip = engine::AudioClip::Create("constant", frames, 1, 48000);
    for (int i = 0; i < frames; ++i) clip->SetSample(i, 0, value);
    return clip;
}

class EngineAudioTest : public testing_support::SceneFixture {
protected:
    ScriptedKart* kart = nullptr;
    EngineAudio* audio = nullptr;

    // With a script, the wake-up's 97 noise draws come from it.
    void Build(std::function<void(EngineAudio&)> configure = {},
               std::shared_ptr<engine::ScriptedRandom> script = nullptr) {
        if (script) engine.random().UseScript(script);
        else engine.random().UseSeed(11);
        Load([&](engine::Scene& s) {
            auto& k = s.CreateObject("Kart");
            kart = &k.AddComponent<ScriptedKart>();
            auto& sound = s.CreateObject("Engine Sound", &k);
            sound.AddComponent<engine::AudioSource>().Play();
            audio = &sound.AddComponent<EngineAudio>();
            audio->kartInfo.Set(kart);
            if (configure) configure(*audio);
        });
    }
    // One 20 ms frame at this speed: the smoothed speed follows at once.
    void Drive(float speed) {
        kart->speed = speed;
        Step(1, 0.02);
    }
    // Renders `frames` frames one at a time; the frames at which a stroke began.
    std::vector<long> StrokeStarts(long frames, std::vector<float>* left = nullptr) {
        std::vector<long> starts;
        float block[2];
        for (long f = 0; f < frames; ++f) {
            block[0] = block[1] = 0;
            const int before = audio->currentStroke();
            audio->OnAudioFilterRead(block, 2);
            if (audio->currentStroke() != before) starts.push_back(f);
            if (left) left->push_back(block[0]);
        }
        return starts;
    }
    // The increments of the next stroke's time over `blocks` blocks of 512
    // frames; exact stroke intervals while an interval is longer than a block.
    std::vector<double> StrokeIntervals(int blocks) {
        std::vector<double> intervals;
        std::vector<float> block(1024);
        for (int b = 0; b < blocks; ++b) {
            std::fill(block.begin(), block.end(), 0.0f);
            const double before = audio->nextStrokeTime();
            audio->OnAudioFilterRead(block, 2);
            if (audio->nextStrokeTime() != before) intervals.push_back(audio->nextStrokeTime() - before);
        }
        return intervals;
    }
};

TEST_F(EngineAudioTest, StrokesArePacedAndLoudByTheSpeedFractionClampedToItsEnds) {
    struct Case {
        const char* what;
        float speed;  // top speed 10
        bool usePow;
        double x;     // the speed fraction the sound should use
    };
    const Case cases[] = {
        {"standstill: minRPM, one stroke every 1/30 s", 0, false, 0},
        {"top speed: maxRPM, one stroke every 3 ms", 10, false, 1},
        {"above top speed stays at the top", 25, false, 1},
        {"reverse stays at standstill", -6, false, 0},
        {"half speed", 5, false, 0.5},
        {"half speed cubed", 5, true, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build([&](EngineAudio& a) {
            a.usePow = c.usePow;
            a.lumpyCamFactor = 0;  // no noise in the mix, so the level is exact
            for (EngineAudio::Stroke* s : {&a.intake, &a.compression, &a.combustion, &a.exhaust}) s->clip = Constant(0.1f);
        });
        Drive(c.speed);
        const double rpm = 900 + (10000 - 900) * c.x;
        const double volume = 0.2 + (1.2 - 0.2) * c.x;
        const double interval = IntervalFrames(rpm);

        std::vector<float> left;
        const std::vector<long> starts = StrokeStarts(static_cast<long>(interval * 40), &left);
        ASSERT_GE(starts.size(), 39u);
        EXPECT_EQ(starts.front(), 0) << "the first stroke comes at once";
        const double mean = static_cast<double>(starts.back() - starts.front()) / static_cast<double>(starts.size() - 1);
        EXPECT_NEAR(mean, interval, 0.05);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            // Whole frames, and the sums of two clocks in double may round a stroke one frame either way.
            const long gap = starts[i] - starts[i - 1];
            EXPECT_LE(std::abs(static_cast<double>(gap) - interval), 1.0 + 1e-9) << "gap " << gap << " at stroke " << i;
        }
        // Strokes 1 and 2 (after stroke 0 and stroke 1 began) mix every stroke at
        // 0.1: left = volume x (0.1 + 0.75 x 0.2) once the cross-fade is done.
        const long settled = starts[1] + 20;
        EXPECT_NEAR(left[static_cast<std::size_t>(settled)], volume * 0.25, 1e-5);
        EXPECT_NEAR(audio->smoothedRPM(), std::clamp(c.speed / 10.0f, -1.0f, 25.0f), 1e-6f);
        engine.UnloadScene();
    }
}

// Every frame of one block of 1100 frames (four stroke changes) against the
// mixing table, with four clips of distinct levels (any sum of them tells
// which went in), scripted noise that differs from index to index, and a
// lumpiness large enough to show: each row's noisy stroke, the cross-fade
// that restarts at every stroke change, and the noise taken at the left
// sample's index in the block (2 x frame, mod 97).
TEST_F(EngineAudioTest, EveryFrameFollowsTheMixingTableTheCrossFadeAndTheNoiseAtTheSampleIndex) {
    auto script = std::make_shared<engine::ScriptedRandom>();
    std::array<float, EngineAudio::k_RandomValues> draws{};
    for (int j = 0; j < EngineAudio::k_RandomValues; ++j) {
        draws[static_cast<std::size_t>(j)] = (j * j) % 5 < 2 ? -1.0f : 0.0f;
        script->Push(static_cast<int>(draws[static_cast<std::size_t>(j)]));
    }
    const float in = 0.01f, co = 0.02f, cb = 0.04f, ex = 0.08f, lumpiness = 0.5f;
    Build(
        [&](EngineAudio& a) {
            a.lumpyCamFactor = lumpiness;
            a.intake.clip = Constant(in);
            a.compression.clip = Constant(co);
            a.combustion.clip = Constant(cb);
            a.exhaust.clip = Constant(ex);
        },
        script);
    ASSERT_EQ(script->remaining(), 0u);
    Drive(5);  // half of top speed, rising: no shortened intervals
    const double x = 0.5;
    const float volume = static_cast<float>(0.2 + (1.2 - 0.2) * x);
    // 264.2 frames a stroke: never a whole number of frames, so each change falls clearly on one frame.
    const double interval = IntervalFrames(900 + (10000 - 900) * x);

    const int frames = 1100;
    std::vector<float> block(2 * frames, 0.0f);
    audio->OnAudioFilterRead(block, 2);

    // The table: L and R for the current stroke, given the noise.
    auto mix = [&](int stroke, float n) -> std::pair<float, float> {
        switch (stroke) {
            case 0: return {n * in + cb, co + ex};
            case 1: return {n * co + ex, in + cb};
            case 2: return {n * cb + ex, in + co};
            default: return {in + co, cb + n * ex};
        }
    };
    int stroke = 0, changes = 0;
    float damper = 1, lastL = 0, lastR = 0;
    for (int f = 0; f < frames; ++f) {
        // A change in the frame whose clock (f + 1 samples) reaches the next stroke time.
        if (f == 0 || f + 1 == static_cast<int>(std::ceil(changes * interval))) {
            stroke = (stroke + 1) % 4;
            damper = 0;
            ++changes;
        }
        const float noise = draws[static_cast<std::size_t>((2 * f) % EngineAudio::k_RandomValues)] * lumpiness;
        auto [l, r] = mix(stroke, noise);
        damper = std::min(damper + 0.1f, 1.0f);
        const float sL = volume * (lastL + (l - lastL) * damper);
        const float sR = volume * (lastR + (r - lastR) * damper);
        ASSERT_NEAR(block[2 * static_cast<std::size_t>(f)], sL + 0.75f * sR, 1e-6f) << "frame " << f << ", stroke " << stroke;
        ASSERT_NEAR(block[2 * static_cast<std::size_t>(f) + 1], sR + 0.75f * sL, 1e-6f) << "frame " << f;
        lastL = sL;
        lastR = sR;
    }
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(audio->currentStroke(), 1);
}

TEST_F(EngineAudioTest, TheRandomOffsetsOnlyShortenAnIntervalAndOnlyWhileSlowing) {
    Build();
    for (float r : audio->randomBuffer()) EXPECT_TRUE(r == 0.0f || r == -1.0f) << r;
    EXPECT_GT(std::count(audio->randomBuffer().begin(), audio->randomBuffer().end(), -1.0f), 20);
    EXPECT_GT(std::count(audio->randomBuffer().begin(), audio->randomBuffer().end(), 0.0f), 20);

    // Slowing from 0.05 to 0.04 of top speed: the interval (longer than a block) is
    // either whole or 5 % short, at random, never longer.
    Drive(0.5f);
    Drive(0.4f);
    ASSERT_LT(audio->deltaRPM(), 0);
    const double interval = 1.0 / (2.0 * (900 + 9100 * 0.04) / 60.0);
    std::vector<double> slowing = StrokeIntervals(3000);
    ASSERT_GT(slowing.size(), 100u);
    int shortened = 0;
    for (double got : slowing) {
        const bool whole = std::abs(got - interval) < 1e-9;
        const bool short5 = std::abs(got - interval * 0.95) < 1e-9;
        EXPECT_TRUE(whole || short5) << got << " against " << interval;
        shortened += short5;
    }
    EXPECT_GT(shortened, 10);
    EXPECT_LT(shortened, static_cast<int>(slowing.size()) - 10);

    // Speeding up (and holding speed): every interval is whole.
    Drive(0.5f);
    Drive(0.5f);
    const double steady = 1.0 / (2.0 * (900 + 9100 * 0.05) / 60.0);
    std::vector<double> rising = StrokeIntervals(2000);
    ASSERT_GT(rising.size(), 50u);
    for (std::size_t i = 1; i < rising.size(); ++i) EXPECT_NEAR(rising[i], steady, 1e-9);
}

TEST_F(EngineAudioTest, WhilePausedTheWholeBlockIsSilencedAndAMonoOutputIsLeftAlone) {
    Build();
    Drive(7);
    std::vector<float> block(1024, 0.3f);
    audio->OnAudioFilterRead(block, 2);
    EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](float s) { return std::abs(s - 0.3f) > 0.01f; }))
        << "running: the engine is mixed into what the block held";

    engine.time().SetTimeScale(0.5f);  // anything below 1 counts as paused
    Step(1, 0.02);
    EXPECT_EQ(audio->masterGate(), 0);
    std::fill(block.begin(), block.end(), 0.3f);
    audio->OnAudioFilterRead(block, 2);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float s) { return s == 0.0f; }))
        << "paused: no engine and none of the other sound either";

    engine.time().SetTimeScale(1);
    Step(1, 0.02);
    const double time = audio->soundTime();
    for (int channels : {1, 3, 6}) {
        std::vector<float> other(static_cast<std::size_t>(channels) * 256, 0.3f);
        audio->OnAudioFilterRead(other, channels);
        EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](float s) { return s == 0.3f; })) << channels;
    }
    EXPECT_EQ(audio->soundTime(), time) << "a block it does not play does not advance its clock";
}

TEST_F(EngineAudioTest, RightAfterTheStartAllFourStrokesPlayFromTheirStartAtOnce) {
    Build();
    Drive(0);
    StrokeStarts(5);
    for (const EngineAudio::Stroke* s : {&audio->intake, &audio->compression, &audio->combustion, &audio->exhaust})
        EXPECT_EQ(s->position, 5);
    // The next stroke (1/30 s later) restarts only the stroke that was current.
    int frames = 5;
    while (audio->currentStroke() == 1 && frames < 2000) {
        StrokeStarts(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 1601, 1);
    EXPECT_EQ(audio->currentStroke(), 2);
    EXPECT_EQ(audio->compression.position, 1) << "reset, then played once";
    for (const EngineAudio::Stroke* s : {&audio->intake, &audio->combustion, &audio->exhaust}) EXPECT_EQ(s->position, frames);
}

TEST_F(EngineAudioTest, StrokesPlayTheirClipOrTheBuiltInToneOnce) {
    auto random = std::make_shared<engine::ScriptedRandom>();
    for (int i = 0; i < EngineAudio::Stroke::k_ToneSamples; ++i) random->Push(i % 2 ? -1 : 0);
    EngineAudio::Stroke tone;
    tone.gain = 2;
    tone.Init(*random);
    ASSERT_EQ(tone.buffer.size(), 4096u);
    for (int i : {0, 1, 100, 4095}) {
        // sin(i / 44100 x 440) in radians, plus 0.05 x the draw.
        const double want = std::sin(i * 440.0 / 44100.0) + 0.05 * (i % 2 ? -1 : 0);
        EXPECT_NEAR(tone.buffer[static_cast<std::size_t>(i)], want, 1e-5) << i;
    }
    EXPECT_EQ(tone.position, 0);
    EXPECT_NEAR(tone.Sample(), 2 * tone.buffer[0], 1e-7);
    EXPECT_EQ(tone.position, 1);

    EngineAudio::Stroke clip;
    clip.clip = engine::AudioClip::Create("three", 3, 1, 48000);
    const float values[] = {0.5f, -0.25f, 0.125f};
    clip.clip->SetData(values, 0);
    clip.Init(*random);  // draws nothing
    EXPECT_EQ(clip.buffer, std::vector<float>(values, values + 3));
    EXPECT_EQ(clip.Sample(), 0.5f);
    EXPECT_EQ(clip.Sample(), -0.25f);
    EXPECT_EQ(clip.Sample(), 0.125f);
    EXPECT_EQ(clip.Sample(), 0.0f) << "played out: silence until it is reset";
    clip.Reset();
    EXPECT_EQ(clip.Sample(), 0.5f);
}

TEST_F(EngineAudioTest, AfterTenMinutesTheStrokesStillComeOnTime) {
    Build();
    Drive(0);
    std::vector<float> block(1024);
    const int blocks = static_cast<int>(600 * kRate / 512);
    for (int b = 0; b < blocks; ++b) audio->OnAudioFilterRead(block, 2);
    EXPECT_NEAR(audio->soundTime(), blocks * 512 / kRate, 1e-6);
    // The next second: 30 strokes of exactly 1/30 s (longer than a block, so one per block at most).
    const std::vector<double> intervals = StrokeIntervals(static_cast<int>(kRate / 512));
    EXPECT_NEAR(static_cast<double>(intervals.size()), 30, 1);
    for (double i : intervals) EXPECT_NEAR(i, 1.0 / 30, 1e-9);
}

TEST_F(EngineAudioTest, ABrokenTopSpeedIdlesInsteadOfPoisoningTheSound) {
    Build();
    kart->stats.topSpeed = 0;
    Drive(0);  // 0 / 0
    Drive(5);  // 5 / 0
    EXPECT_EQ(audio->RPM, 0);
    EXPECT_EQ(audio->smoothedRPM(), 0);
    std::vector<float> block(1024);
    audio->OnAudioFilterRead(block, 2);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float s) { return std::isfinite(s); }));
}

// Through the engine's own audio system (offline device): heard while
// enabled, gone when disabled, and nothing at all on a mono output.
class EngineAudioMixTest : public EngineAudioTest {
protected:
    engine::OfflineAudioDevice* device = nullptr;
    void Install(int channels) {
        auto owned = std::make_unique<engine::OfflineAudioDevice>(48000, channels);
        device = owned.get();
        engine.AddSystem<engine::AudioSystem>(engine, std::move(owned));
    }
    float Loudest(int channel) {
        const std::vector<float> out = device->LatestOutput(4800, channel);
        float m = 0;
        for (float s : out) m = std::max(m, std::abs(s));
        return m;
    }
};

TEST_F(EngineAudioMixTest, TheEngineIsHeardWhileEnabledAndDetachedWhenDisabled) {
    Install(2);
    Build();
    kart->speed = 6;
    Step(10, 0.02);
    EXPECT_GT(Loudest(0), 0.05f);
    EXPECT_GT(Loudest(1), 0.05f);

    audio->SetEnabled(false);
    Step(10, 0.02);  // 0.2 s: more than the 0.1 s looked at
    EXPECT_EQ(Loudest(0), 0.0f);
    audio->SetEnabled(true);
    Step(10, 0.02);
    EXPECT_GT(Loudest(0), 0.05f);

    engine.time().SetTimeScale(0);
    Step(10, 0.02);
    EXPECT_EQ(Loudest(0), 0.0f);
}

TEST_F(EngineAudioMixTest, AMonoOutputGetsNoEngineSound) {
    Install(1);
    Build();
    kart->speed = 6;
    Step(10, 0.02);
    EXPECT_EQ(Loudest(0), 0.0f);
}

}  // namespace
