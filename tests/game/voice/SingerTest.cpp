// The singer that reads the staff, as the microphone of a scene wired as the
// game wires the voice: offline audio at 48 kHz, the real voice component
// with its drills on their timers, the staff objects, the menu's staff layout.
// What it sings goes the whole road: clip, audio source, spectrum, analysis,
// pitch check.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/NoteDrills.h"
#include "game/voice/StaffSinger.h"

using namespace KartGame::KartSystems;

namespace {

// Hears what the microphone hears, sample for sample.
class Tap : public engine::ICaptureSource {
public:
    explicit Tap(std::shared_ptr<engine::SynthSinger> inner) : m_Inner(std::move(inner)) {}
    std::string deviceName() const override { return m_Inner->deviceName(); }
    void Generate(std::span<float> out, int rate) override {
        m_Inner->Generate(out, rate);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    void OnFrame(const engine::Time& t) override { m_Inner->OnFrame(t); }
    std::vector<float> heard;

private:
    std::shared_ptr<engine::SynthSinger> m_Inner;
};

struct WorldOptions {
    int level = 0;
    int clef = 0;
    int transposition = 0;
    std::string tuning = "440";
    SingerSettings singer;
    std::uint64_t seed = 3;
};

// One engine with the voice, the staff and the singer. Not a fixture, so that
// a test can run two side by side.
struct SingingWorld {
    engine::Engine engine;
    std::shared_ptr<engine::SynthSinger> synth;
    std::shared_ptr<Tap> tap;
    SingerSetup* setup = nullptr;
    KeyboardInput* voice = nullptr;
    StaffSinger* singer = nullptr;
    engine::Dropdown* levels = nullptr;
    engine::Transform* kart = nullptr;
    engine::GameObject* waypoint = nullptr;
    StaffObjects staff;

    explicit SingingWorld(const WorldOptions& o) {
        engine.random().UseSeed(o.seed);
        auto& audio = engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::OfflineAudioDevice>(48000, 2));
        engine.AddSystem<engine::Input>(std::make_unique<engine::ScriptedInput>());
        synth = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Voice(), o.seed);
        tap = std::make_shared<Tap>(synth);
        audio.microphone().UseCaptureSource(tap);
        setup = &engine.AddSystem<SingerSetup>(synth, o.singer);
        engine.RegisterScene("Singing", [this, o, &audio](engine::Scene& s) { Build(s, o, audio); });
        EXPECT_TRUE(engine.LoadSceneNow("Singing").ok());
    }
    ~SingingWorld() { engine.UnloadScene(); }

    void Build(engine::Scene& s, const WorldOptions& o, engine::AudioSystem& audio) {
        auto dropdown = [&s](const char* name, int options, int value) {
            auto& d = s.CreateObject(name).AddComponent<engine::Dropdown>();
            for (int i = 0; i < options; ++i) d.options.push_back(std::to_string(i));
            d.SetValueWithoutNotify(value);
            return &d;
        };
        auto field = [&s](const char* name, const std::string& text) {
            auto& f = s.CreateObject(name).AddComponent<engine::InputField>();
            f.SetTextWithoutNotify(text);
            return &f;
        };
        auto at = [&s](const char* name, float height) {
            engine::GameObject& g = s.CreateObject(name);
            g.transform().SetPosition({0.5f, height, -3000});
            return &g;
        };
        auto& kartObject = s.CreateObject("Kart");
        kartObject.AddComponent<engine::AudioSource>();
        kart = &kartObject.transform();
        voice = &kartObject.AddComponent<KeyboardInput>();
        levels = voice->levelselector = dropdown("levelselector", 7, o.level);
        voice->clefdropdown = dropdown("clefdropdown", 2, o.clef);
        voice->dropdown = dropdown("dropdown", 12, o.transposition);
        voice->tuning = field("tuning", o.tuning);
        voice->newnotefrequency = field("newnotefrequency", "3");
        voice->masterMixer = &audio.mixer();
        voice->notehead = at("notehead", kHiddenHeight);
        voice->sharpsign = at("sharpsign", kHiddenHeight);
        voice->flatsign = at("flatsign", kHiddenHeight);
        engine::Toggle** toggles[] = {&voice->C,      &voice->CSHARP, &voice->D, &voice->DSHARP, &voice->E,      &voice->F,
                                      &voice->FSHARP, &voice->G,      &voice->GSHARP, &voice->A, &voice->ASHARP, &voice->B};
        for (engine::Toggle** t : toggles) {
            *t = &s.CreateObject("toggle").AddComponent<engine::Toggle>();
            (*t)->SetIsOnWithoutNotify(true);
        }
        waypoint = &s.CreateObject("waypoint");
        waypoint->transform().SetPosition({0, 0, 100});
        voice->waypoints = {waypoint};
        voice->minDist = 1;
        voice->speed = 0;  // the kart stays where the test puts it

        // The menu's staff layout at the first close.
        const bool steering = o.level == kSteeringLevel;
        staff.notehead = &voice->notehead->transform();
        staff.sharpsign = &voice->sharpsign->transform();
        staff.flatsign = &voice->flatsign->transform();
        staff.trebleclef = &at("trebleclef", !steering && o.clef == 0 ? 1.16f : kHiddenHeight)->transform();
        staff.bassclef = &at("bassclef", !steering && o.clef == 1 ? 1.0f : kHiddenHeight)->transform();
        staff.directiontrebleclef = &at("directiontrebleclef", steering && o.clef == 0 ? 1.16f : kHiddenHeight)->transform();
        staff.directionbassclef = &at("directionbassclef", steering && o.clef == 1 ? 1.0f : kHiddenHeight)->transform();
        staff.dropdown = voice->dropdown;

        singer = &s.CreateObject("Singer").AddComponent<StaffSinger>();
        singer->staff = staff;
        singer->tuning = voice->tuning;
        singer->kart = kart;
        singer->voice = voice;
    }

    double now() const { return engine.time().timeAsDouble(); }
    void Run(double seconds) { engine.Run(static_cast<int>(seconds / 0.02 + 0.5), 0.02); }
};

// The share of pitch checks, from a settled moment after each new note on,
// in which the kart was driving.
struct DriveCount {
    int settled = 0;
    int driving = 0;
    int anyDriving = 0;
    double Share() const { return settled ? static_cast<double>(driving) / settled : 0; }
};

// Runs `seconds` in frames of 0.02 s and looks at the drive input at every
// pitch check, counting those that come at least `settle` s after the staff last changed.
DriveCount Drive(SingingWorld& w, double seconds, double settle) {
    DriveCount count;
    StaffReading last = ReadStaff(w.staff);
    double changedAt = w.now();
    const int frames = static_cast<int>(seconds / 0.02 + 0.5);
    for (int f = 0; f < frames; ++f) {
        w.engine.Step(0.02);
        const StaffReading r = ReadStaff(w.staff);
        if (r != last) last = r, changedAt = w.now();
        if (f % 10 != 9) continue;  // every 0.2 s, between checks
        const bool driving = w.voice->Acceleration() > 0;
        count.anyDriving += driving;
        if (last.kind == StaffReading::Kind::Nothing || w.now() - changedAt < settle) continue;
        ++count.settled;
        count.driving += driving;
    }
    return count;
}

TEST(Singer, ReadingTheStaffDrivesTheKartOnEveryDrillingLevelClefAndTransposition) {
    for (int level : {0, 1, 2, 3, 4, kCustomLevel}) {
        for (int clef : {0, 1}) {
            for (int j : {0, 5, 11}) {
                SCOPED_TRACE("level " + std::to_string(level) + " clef " + std::to_string(clef) + " j " + std::to_string(j));
                WorldOptions o;
                o.level = level;
                o.clef = clef;
                o.transposition = j;
                o.seed = static_cast<std::uint64_t>(1 + level * 100 + clef * 10 + j);
                SingingWorld w(o);
                // Reaction (0.4 s), then the analysis needs its block of
                // sound and its next check: from 1 s after a note on, the kart drives.
                const DriveCount c = Drive(w, 25, 1.0);
                EXPECT_GT(c.settled, 40);
                EXPECT_GE(c.Share(), 0.97) << c.driving << " of " << c.settled;
            }
        }
    }
}

TEST(Singer, AReferencePitchMovesTheSingerWithTheGame) {
    // A = 452 Hz: the game's sets shift 12 Hz up, and so does what the singer
    // sings; at 440 it would sing C at 261.6 Hz, below C's shifted band.
    WorldOptions o;
    o.level = 2;
    o.tuning = "452";
    SingingWorld w(o);
    const DriveCount c = Drive(w, 20, 1.0);
    EXPECT_GE(c.Share(), 0.97) << c.driving << " of " << c.settled;
}

// The field takes " 452" as 452; a singer that read it otherwise would sing at
// 440 while the game listened at 452, and miss every note.
TEST(Singer, AReferencePitchTypedWithSpacesMovesTheSingerAsItMovesTheGame) {
    WorldOptions o;
    o.level = 2;
    o.tuning = " 452 ";
    SingingWorld w(o);
    const DriveCount c = Drive(w, 20, 1.0);
    ASSERT_EQ(w.voice->tuningnumber, 12);
    EXPECT_GE(c.Share(), 0.97) << c.driving << " of " << c.settled;
}

TEST(Singer, ASingerWhoNeverHitsTheNoteLeavesTheKartStanding) {
    for (int level : {0, 2, 4}) {
        for (int clef : {0, 1}) {
            SCOPED_TRACE("level " + std::to_string(level) + " clef " + std::to_string(clef));
            WorldOptions o;
            o.level = level;
            o.clef = clef;
            o.singer.semitoneError = 6;
            SingingWorld w(o);
            const DriveCount c = Drive(w, 25, 0);
            EXPECT_GT(c.settled, 100);
            EXPECT_EQ(c.anyDriving, 0);
            EXPECT_GT(w.voice->pitchValue, 0) << "it does sing";
        }
    }
}

TEST(Singer, WaitsItsReactionTimeAfterEachNewNoteThenSings) {
    WorldOptions o;
    o.level = 4;  // a new note every 2.5 s
    o.singer.reactionSeconds = 0.5f;
    SingingWorld w(o);
    int notes = 0;
    StaffReading last = ReadStaff(w.staff);
    double seenAt = 0;
    bool changed = false;
    for (int f = 0; f < 1000; ++f) {
        w.engine.Step(0.02);
        // The singer chooses at the start of each frame, from the staff as
        // the frame before left it: it first sees a new note one frame after
        // the drill wrote it.
        if (changed) seenAt = w.now(), changed = false;
        if (last.kind != StaffReading::Kind::Nothing) {
            // (Frame times are sums of 0.02 s: the frame at exactly 0.5 s may fall either side.)
            const double since = w.now() - seenAt;
            if (since < 0.5 - 1e-6) {
                ASSERT_FALSE(w.singer->singing().has_value()) << "at " << w.now();
            } else if (since > 0.5 + 1e-6) {
                ASSERT_EQ(w.singer->singing(), last.forward) << "at " << w.now();
            }
        }
        const StaffReading r = ReadStaff(w.staff);
        if (r != last) last = r, changed = true, ++notes;
    }
    EXPECT_GE(notes, 6);
}

TEST(Singer, SingsTheSetPitchErrorLevelAndRangeAtTheReferencePitch) {
    WorldOptions o;
    o.tuning = "442";
    o.singer.pitchErrorCents = 30;
    o.singer.amplitude = 0.2f;
    o.singer.reactionSeconds = 0;
    SingingWorld w(o);
    const auto chosen = [&](float height, float flat) {
        MoveToHeight(w.voice->notehead->transform(), height);
        MoveToHeight(w.voice->flatsign->transform(), flat);
        return w.singer->Choose(w.now());
    };
    // Treble C4, sung 30 cents sharp of 442-Hz equal temperament.
    engine::SungNote n = chosen(2.14f, kHiddenHeight);
    EXPECT_NEAR(n.frequency, 442.0 * std::exp2(-9 / 12.0) * std::exp2(30 / 1200.0), 1e-3);
    EXPECT_FLOAT_EQ(n.amplitude, 0.2f);

    // A bass A flat 2 lies below the singer's range (from A2): sung an octave up.
    MoveToHeight(w.engine.activeScene()->Find("trebleclef")->transform(), kHiddenHeight);
    MoveToHeight(w.engine.activeScene()->Find("bassclef")->transform(), 1.0f);
    chosen(2.45f, 2.45f);
    EXPECT_EQ(w.singer->reading().written.Name(), "Ab2");
    EXPECT_EQ(w.singer->singing(), 56);  // Ab3
    chosen(2.45f, kHiddenHeight);
    EXPECT_EQ(w.singer->singing(), 45) << "A2 itself is in range";
}

TEST(Singer, RestsForItsBreathAndTheDrillsGoOn) {
    WorldOptions o;
    o.singer.restEverySeconds = 4;
    o.singer.restSeconds = 1.5f;
    SingingWorld w(o);
    w.Run(4);
    int resting = 0, singing = 0;
    for (int f = 0; f < 800; ++f) {
        w.engine.Step(0.02);
        const double t = std::fmod(w.now(), 4.0);
        const bool sings = w.singer->singing().has_value();
        if (t > 2.5 + 1e-6 && t < 4 - 1e-6) {
            EXPECT_FALSE(sings) << "at " << w.now();
        }
        (sings ? singing : resting)++;
    }
    EXPECT_GT(singing, 400);
    EXPECT_GT(resting, 200);
}

TEST(Singer, TheSameSeedSingsTheSameSamples) {
    WorldOptions o;
    o.level = 4;
    o.singer.pitchErrorCents = -12;
    std::vector<float> first;
    {
        SingingWorld w(o);
        w.Run(12);
        first = w.tap->heard;
    }
    SingingWorld again(o);
    again.Run(12);
    ASSERT_EQ(first.size(), again.tap->heard.size());
    EXPECT_TRUE(first == again.tap->heard);
    o.seed = 4;
    SingingWorld other(o);
    other.Run(12);
    EXPECT_FALSE(first == other.tap->heard);
}

TEST(Singer, ChoosesTheSideTheNextWaypointLiesOn) {
    engine::Engine e;
    e.RegisterScene("s", [](engine::Scene& s) { s.CreateObject("kart"); });
    ASSERT_TRUE(e.LoadSceneNow("s").ok());
    engine::Transform& kart = e.activeScene()->Find("kart")->transform();
    kart.SetPositionAndRotation({10, 0, 10}, engine::math::Yaw(90));  // facing +X
    const struct {
        glm::vec3 waypoint;
        SteeringChoice before, expected;
    } cases[] = {
        {{30, 5, 10}, SteeringChoice::Go, SteeringChoice::Go},       // straight ahead, higher up
        {{30, 0, 13}, SteeringChoice::Go, SteeringChoice::Go},       // 8.5 degrees left: inside the dead zone
        {{30, 0, 0}, SteeringChoice::Go, SteeringChoice::Right},     // -Z from +X is to the right
        {{30, 0, 20}, SteeringChoice::Go, SteeringChoice::Left},
        {{10, 0, 30}, SteeringChoice::Go, SteeringChoice::Left},     // square to the left
        {{-10, 0, 9}, SteeringChoice::Go, SteeringChoice::Right},    // behind, just to the right
        {{30, 0, 13}, SteeringChoice::Left, SteeringChoice::Left},   // a turn holds until within half
        {{30, 0, 11}, SteeringChoice::Left, SteeringChoice::Go},
        {{30, 0, 7}, SteeringChoice::Left, SteeringChoice::Right},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StaffSinger::ChooseSide(kart, c.waypoint, 10, c.before), c.expected)
            << c.waypoint.x << "," << c.waypoint.z;
}

TEST(Singer, OnTheSteeringStaffItSteersTowardsTheNextWaypoint) {
    WorldOptions o;
    o.level = kSteeringLevel;
    o.transposition = 2;  // go G, left A, right F
    SingingWorld w(o);
    w.Run(5);
    struct Case {
        glm::vec3 waypoint;
        float acceleration, steering;
    };
    // The kart faces +Z from the origin.
    const Case cases[] = {{{0, 0, 100}, 1, 0}, {{-60, 0, 60}, 0.5f, -0.75f}, {{60, 0, 60}, 0.5f, 0.75f}, {{0, 0, 100}, 1, 0}};
    for (const Case& c : cases) {
        w.waypoint->transform().SetPosition(c.waypoint);
        w.Run(1.0);
        EXPECT_EQ(w.voice->Acceleration(), c.acceleration) << c.waypoint.x;
        EXPECT_EQ(w.voice->Steering(), c.steering) << c.waypoint.x;
    }
}

TEST(Singer, WithoutASetupOrAfterItsSceneItIsSilent) {
    engine::Engine e;
    auto synth = std::make_shared<engine::SynthSinger>(engine::SingerVoice::Pure(), 1);
    synth->Hold(440, 0.5f);
    auto& setup = e.AddSystem<SingerSetup>(synth, SingerSettings{});
    StaffSinger* singer = nullptr;
    e.RegisterScene("s", [&](engine::Scene& s) { singer = &s.CreateObject("singer").AddComponent<StaffSinger>(); });
    ASSERT_TRUE(e.LoadSceneNow("s").ok());
    EXPECT_TRUE(singer->attached());
    e.UnloadScene();
    // The singer outlives the scene: no chooser left that would reach the gone component.
    engine::Time t;
    synth->OnFrame(t);
    std::vector<float> out(4800);
    synth->Generate(out, 48000);
    EXPECT_EQ(out.back(), 0.0f);
    setup.singer = nullptr;
    ASSERT_TRUE(e.LoadSceneNow("s").ok());
    EXPECT_FALSE(singer->attached());
}

}  // namespace
