#pragma once
// A scene with karts built by BuildKart on the shared test tracks, driven by
// scripted inputs, stepped one fixed step (0.02 s) per frame.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/math/Math.h"
#include "game/kart/KartBuilder.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ScriptedKartInput.h"
#include "tests/support/TestTrack.h"

namespace testing_support {

struct TestKart {
    KartGame::KartSystems::BuiltKart built;
    ScriptedKartInput* input = nullptr;
    KartGame::KartSystems::KartMovement& movement() const { return *built.movement; }
    glm::vec3 position() const { return built.object->transform().position(); }
    glm::quat rotation() const { return built.object->transform().rotation(); }
    // Forward speed in the kart's own frame.
    float forwardSpeed() const { return (glm::inverse(rotation()) * built.movement->Velocity()).z; }
};

class KartFixture : public SceneFixture {
protected:
    static constexpr float kStep = 0.02f;
    std::vector<TestKart> karts;

    // Adds a kart whose capsule rests on the ground at `groundPoint`, with control on.
    TestKart& AddKart(engine::Scene& scene, glm::vec3 groundPoint, glm::quat rotation = engine::math::Identity(),
                      KartGame::KartSystems::KartSettings settings = {}) {
        auto built = KartGame::KartSystems::BuildKart(scene, groundPoint + glm::vec3(0, settings.RestHeight(), 0),
                                                      rotation, settings);
        auto* input = &built.object->AddComponent<ScriptedKartInput>();
        built.movement->input = input;
        built.movement->EnableControl();
        karts.push_back({built, input});
        return karts.back();
    }
    // Loads a scene built by `build`, then runs the first frame (Start, no
    // fixed step yet when frameSeconds is 0).
    void LoadTrack(std::function<void(engine::Scene&)> build) {
        karts.reserve(16);
        Load(std::move(build));
    }
    TestKart& kart(int i = 0) { return karts[static_cast<std::size_t>(i)]; }
};

}  // namespace testing_support
