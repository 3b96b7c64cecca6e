#include "game/scenes/SampleScene.h"

#include "engine/core/Core.h"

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
    scene.CreateObject("Ground");
    auto& marker = scene.CreateObject("Marker");
    marker.transform().SetPosition({0, 1, 0});
    marker.AddComponent<Turntable>();
}

}  // namespace

void RegisterScenes(engine::Engine& engine) { engine.RegisterScene(kSampleScene, BuildSampleScene); }

}  // namespace game
