#pragma once
// A small race for tests: a ground box, three checkpoints across it and
// scripted karts that drive a loop through them on real rigid bodies and
// colliders, through the real collision world's trigger entries.
//
//   z:  -5 ........ 0 (start/finish) ... 8 (checkpoint 1) ... 16 (checkpoint 2) ... 25 -> back to -5
//
// A kart at 10 units/s drives one loop (30 units) in 3 s exactly.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "game/kart/IKartInfo.h"
#include "game/kart/IMovable.h"
#include "game/kart/KartStats.h"
#include "game/track/Checkpoint.h"
#include "game/track/KartRepositioner.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace race_testing {

// A movement that only holds the control switch.
class ControlSwitch : public engine::Component, public KartGame::KartSystems::IControllable {
public:
    void EnableControl() override { m_On = true; }
    void DisableControl() override { m_On = false; }
    bool IsControlled() const override { return m_On; }

private:
    bool m_On = false;
};

// Drives straight along its velocity while controlled and jumps back by
// `loopLength` past `loopEndZ`, so it laps the checkpoints. Moves only by
// its kinematic body, in fixed steps, like the real kart.
class ScriptedKart : public engine::Component,
                     public KartGame::KartSystems::IMovable,
                     public KartGame::KartSystems::IKartInfo {
public:
    glm::vec3 velocity{0.0f, 0.0f, 10.0f};  // world units per second while controlled
    float loopEndZ = 25.0f;
    float loopLength = 30.0f;
    // Sideways position to take at the next jump back (to drive past a narrow checkpoint).
    std::optional<float> laneAtLoop;
    // Moves there in the next fixed step, controlled or not.
    std::optional<glm::vec3> teleport;

    void EnableControl() override { m_Controlled = true; }
    void DisableControl() override { m_Controlled = false; }
    bool IsControlled() const override { return m_Controlled; }
    void ForceMove(const glm::vec3& positionDelta, const glm::quat& rotationDelta) override {
        // Applied to the pose it was measured from, so the kart lands exactly on the target.
        glm::quat r = rotationDelta;
        if (glm::length(r) < 0.5f) r = glm::quat(1, 0, 0, 0);
        m_Forced = {m_Position + positionDelta, glm::normalize(r * Rotation())};
    }
    KartGame::Track::IRacer* GetRacer() override { return GetComponent<KartGame::Track::IRacer>(); }
    IKartInfo& GetKartInfo() override { return *this; }

    glm::vec3 Position() const override { return m_Position; }
    glm::quat Rotation() const override { return body().rotation(); }
    const KartGame::KartSystems::KartStats& CurrentStats() const override { return m_Stats; }
    glm::vec3 Velocity() const override { return m_Controlled ? velocity : glm::vec3(0.0f); }
    glm::vec3 Movement() const override { return m_Movement; }
    float LocalSpeed() const override { return m_Controlled ? velocity.z : 0.0f; }
    bool IsGrounded() const override { return true; }
    KartGame::KartSystems::GroundInfo CurrentGroundInfo() const override { return {true, true, true, {0, 1, 0}}; }

protected:
    void Awake() override { m_Position = transform().position(); }
    void FixedUpdate() override {
        m_Position = body().position();
        m_Movement = glm::vec3(0.0f);
        if (m_Forced) {
            body().MovePosition(m_Forced->first);
            body().MoveRotation(m_Forced->second);
            m_Forced.reset();
            return;
        }
        if (teleport) {
            body().MovePosition(*teleport);
            teleport.reset();
            return;
        }
        if (!m_Controlled) return;
        glm::vec3 next = m_Position + velocity * time().deltaTime();
        if (next.z > loopEndZ) {
            next.z -= loopLength;
            if (laneAtLoop) next.x = *laneAtLoop;
            laneAtLoop.reset();
        }
        m_Movement = next - m_Position;
        body().MovePosition(next);
    }

private:
    engine::Rigidbody& body() const { return *GetComponent<engine::Rigidbody>(); }

    bool m_Controlled = false;
    glm::vec3 m_Position{0.0f};
    glm::vec3 m_Movement{0.0f};
    std::optional<std::pair<glm::vec3, glm::quat>> m_Forced;
    KartGame::KartSystems::KartStats m_Stats{};
};

struct TrackOptions {
    std::string trackName = "Test";
    int sceneLapTotal = 3;
    int dropdownIndex = 2;   // 3 laps
    float checkpoint2Width = 20.0f;
    int checkpointCount = 3;
};

constexpr int kGroundLayer = 8;
constexpr float kLoopSeconds = 3.0f;
// Crossings fall on fixed steps of 0.02 s; float positions may move one by a step.
constexpr float kStepTolerance = 0.021f;

class RaceFixture : public testing_support::SceneFixture {
protected:
    testing_support::TempFolder temp;
    engine::ScriptedInput* input = nullptr;
    engine::PreferenceStore* preferences = nullptr;

    KartGame::Track::TrackManager* manager = nullptr;
    std::vector<KartGame::Track::Checkpoint*> checkpoints;
    KartGame::Track::InstantKartRepositioner* repositioner = nullptr;
    engine::GameObject* finishsign = nullptr;
    engine::Dropdown* lapsdropdown = nullptr;

    struct Kart {
        ScriptedKart* movement;
        KartGame::Track::Racer* racer;
    };
    std::vector<Kart> karts;

    // Installs the data folder and preferences (set dataFolder first to move it).
    std::optional<std::filesystem::path> dataFolder;
    void InstallPlatform() {
        auto in = std::make_unique<engine::ScriptedInput>();
        input = in.get();
        engine.AddSystem<engine::Input>(std::move(in));
        engine.AddSystem<engine::PersistentDataFolder>(dataFolder.value_or(temp.path()));
        preferences = &engine.AddSystem<engine::PreferenceStore>(temp.path() / "preferences.json");
    }

    static engine::GameObject& Box(engine::Scene& s, const std::string& name, glm::vec3 at, glm::vec3 size,
                                   bool trigger, int layer = 0) {
        auto& o = s.CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }

    void BuildTrack(engine::Scene& s, const TrackOptions& options) {
        Box(s, "Ground", {0, -0.5f, 10}, {40, 1, 100}, false, kGroundLayer);
        const float z[3] = {0, 8, 16};
        const float width[3] = {20, 20, options.checkpoint2Width};
        checkpoints.clear();
        for (int i = 0; i < options.checkpointCount; ++i) {
            auto& o = Box(s, "Checkpoint " + std::to_string(i), {0, 0.9f, z[i]}, {width[i], 2, 1}, true);
            auto& cp = o.AddComponent<KartGame::Track::Checkpoint>();
            cp.isStartFinishLine = i == 0;
            cp.groundLayers = engine::LayerMask::Layer(kGroundLayer);
            checkpoints.push_back(&cp);
        }
        auto& sign = s.CreateObject("Finish sign");
        sign.transform().SetPosition({3, 0.5f, 7});
        finishsign = &sign;
        auto& ui = s.CreateObject("Laps");
        lapsdropdown = &ui.AddComponent<engine::Dropdown>();
        lapsdropdown->options = {"1", "2", "3", "4", "5"};
        lapsdropdown->SetValueWithoutNotify(options.dropdownIndex);
        auto& managerObject = s.CreateObject("Track manager");
        repositioner = &managerObject.AddComponent<KartGame::Track::InstantKartRepositioner>();
        repositioner->restHeight = 0.0f;  // the scripted kart lands with its origin on the reset point
        manager = &managerObject.AddComponent<KartGame::Track::TrackManager>();
        manager->trackName = options.trackName;
        manager->raceLapTotal = options.sceneLapTotal;
        manager->lapsdropdown = lapsdropdown;
        manager->checkpoints = checkpoints;
        manager->kartRepositioner = repositioner;
        manager->finishsign = finishsign;
    }

    Kart& AddKart(engine::Scene& s, const std::string& name, glm::vec3 at, float speed = 10.0f) {
        auto& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<engine::Rigidbody>();
        o.AddComponent<engine::BoxCollider>().size = {1, 1, 1};
        auto& movement = o.AddComponent<ScriptedKart>();
        movement.velocity = {0, 0, speed};
        auto& racer = o.AddComponent<KartGame::Track::Racer>();
        racer.kartMovement.Set(&movement);
        karts.push_back({&movement, &racer});
        return karts.back();
    }

    // One kart at the back of the loop, the usual race.
    void LoadRace(const TrackOptions& options = {}, glm::vec3 kartAt = {0, 0.5f, -5}) {
        InstallPlatform();
        // By value: a reload of the scene builds it again.
        Load([this, options, kartAt](engine::Scene& s) {
            karts.clear();
            BuildTrack(s, options);
            AddKart(s, "Kart", kartAt);
        });
    }

    // The countdown's end: after the scene's first frame, when the start step has registered the racers.
    void BeginRace() {
        Step(1);
        manager->StartRace();
    }

    std::filesystem::path RecordFile(const std::string& track, int laps) const {
        return dataFolder.value_or(temp.path()) / KartGame::Track::TrackRecord::k_FolderName /
               (track + std::to_string(laps) + ".dat");
    }
};

}  // namespace race_testing
