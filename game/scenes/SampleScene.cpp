#include "game/scenes/SampleScene.h"

#include "engine/core/Core.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Math.h"

namespace game {
namespace {

// Until the track, the karts and the staff are built from data, the scene is
// a ground and a marker that turns, so that a run shows the engine going.
class Turntable : public engine::Component {
public:
    float degreesPerSecond = 45;

protected:
    void Update() override {
        auto& t = transform();
        t.SetRotation(glm::angleAxis(glm::radians(degreesPerSecond * time().deltaTime()), glm::vec3(0, 1, 0)) *
                      t.rotation());
    }
};

void BuildSampleScene(engine::Scene& scene) {
    auto& ground = scene.CreateObject("Ground");
    ground.AddComponent<engine::MeshRenderer>().mesh = engine::MeshDesc::Plane(40, 40);
    ground.GetComponent<engine::MeshRenderer>()->material.SetColor("_Color", {0.35f, 0.6f, 0.3f, 1});

    auto& marker = scene.CreateObject("Marker");
    marker.transform().SetPosition({0, 1, 0});
    marker.AddComponent<Turntable>();
    auto& body = marker.AddComponent<engine::MeshRenderer>();
    body.mesh = engine::MeshDesc::Box({1.2f, 0.6f, 2.0f});
    body.material.SetColor("_Color", {0.9f, 0.25f, 0.2f, 1});

    auto& camera = scene.CreateObject("Main Camera");
    camera.transform().SetPosition({0, 4, -8});
    camera.transform().SetRotation(engine::math::LookRotation(glm::vec3(0, -4, 8), glm::vec3(0, 1, 0)));
    camera.AddComponent<engine::Camera>();
}

}  // namespace

void RegisterScenes(engine::Engine& engine) { engine.RegisterScene(kSampleScene, BuildSampleScene); }

}  // namespace game
