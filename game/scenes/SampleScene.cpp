#include "game/scenes/SampleScene.h"

#include "engine/core/Core.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/WorldText.h"
#include "engine/math/Math.h"
#include "game/scenes/StaffBuilder.h"
#include "game/scenes/TrackBuilder.h"

namespace game {
namespace {

// ---- Stand-in for the player's kart ------------------------------------
// Until the kart builder arrives, a box that drives round the centre line at
// a kart's top speed, so that the chase camera, the track and the frame
// rate can be seen and measured. Replace BuildPlayerKart's body with the
// kart builder (and link the voice with LinkVoiceToScene).
class StandInDriver : public engine::Component {
public:
    CentreLine line;
    float distance = 0;
    float unitsPerSecond = 17.5f;  // world units per second

protected:
    void Update() override {
        if (line.length() <= 0) return;
        distance += unitsPerSecond * time().deltaTime();
        transform().SetPositionAndRotation(line.PointAt(distance) + glm::vec3(0, 0.45f, 0),
                                           engine::math::Yaw(line.YawAt(distance)));
    }
};

engine::GameObject& BuildPlayerKart(engine::Scene& scene, const BuiltTrack& track) {
    auto& kart = scene.CreateObject("Player kart");
    kart.transform().SetPositionAndRotation(track.startPosition + glm::vec3(0, 0.45f, 0), track.startRotation);
    auto& body = kart.AddComponent<engine::MeshRenderer>();
    body.mesh = engine::MeshDesc::Box({1.4f, 0.7f, 2.2f});
    body.material.SetColor("_Color", {0.9f, 0.25f, 0.2f, 1});
    auto& driver = kart.AddComponent<StandInDriver>();
    driver.line = track.centreLine;
    driver.distance = track.centreLine.ClosestDistance(track.startPosition) - track.centreLine.length();
    return kart;
}
// -------------------------------------------------------------------------

// What the scene shows when the track file cannot be read: the error, on the ground.
BuiltTrack BuildNoTrack(engine::Scene& scene, const std::string& error) {
    BuiltTrack track;
    auto& ground = scene.CreateObject("Ground");
    auto& g = ground.AddComponent<engine::MeshRenderer>();
    g.mesh = engine::MeshDesc::Plane(200, 200);
    g.material.SetColor("_Color", {0.35f, 0.6f, 0.3f, 1});
    auto& note = scene.CreateObject("Track error");
    note.transform().SetPosition({0, 2, 12});
    auto& text = note.AddComponent<engine::WorldText>();
    text.text = error;
    text.font = engine::WorldText::Font::Sans;
    text.size = 0.4f;
    return track;  // no centre line: the stand-in kart stands still
}

void BuildSampleScene(engine::Scene& scene) {
    BuiltTrack track;
    auto data = LoadTrackFile(DefaultTrackPath());
    auto line = data ? BuildCentreLine(*data) : engine::Result<CentreLine>(engine::Error{data.error()});
    if (line) {
        track = BuildTrack(scene, *data, *line);
    } else {
        engine::Log::Error("track: " + line.error());
        track = BuildNoTrack(scene, line.error());
    }
    BuildStaff(scene);
    engine::GameObject& kart = BuildPlayerKart(scene, track);

    auto& camera = scene.CreateObject("Main Camera");
    auto& view = camera.AddComponent<engine::Camera>();
    view.farClip = 600;
    view.cullingMask = ~(1u << kStaffLayer);
    auto& chase = camera.AddComponent<engine::ChaseCamera>();
    chase.target = &kart.transform();
    chase.offset = {0, 3, -7.5f};
    chase.lookOffset = {0, 1, 4};
    chase.Snap();
}

}  // namespace

void RegisterScenes(engine::Engine& engine) { engine.RegisterScene(kSampleScene, BuildSampleScene); }

}  // namespace game
