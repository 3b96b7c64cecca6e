// The voice component's auto-steering drives the game's track at a kart's
// top speed: it follows the waypoint loop round every corner without
// touching a wall, and a lap takes 30-40 s.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "game/scenes/SceneLinks.h"
#include "game/voice/KeyboardInput.h"
#include "tests/support/SceneFixture.h"

namespace {

using KartGame::KartSystems::KeyboardInput;

// Moves its object along its horizontal heading, at the road's height of the centre line.
class Cruise : public engine::Component {
public:
    const game::CentreLine* line = nullptr;
    float unitsPerSecond = 0;

protected:
    void Update() override {
        glm::vec3 forward = transform().forward();
        forward.y = 0;
        if (glm::length(forward) < 1e-6f) return;
        glm::vec3 p = transform().position() + glm::normalize(forward) * unitsPerSecond * time().deltaTime();
        p.y = line->PointAt(line->ClosestDistance(p)).y + 0.45f;
        transform().SetPosition(p);
    }
};

class AutoSteerLapTest : public testing_support::SceneFixture, public testing::WithParamInterface<float> {};

TEST_P(AutoSteerLapTest, FollowsTheLoopWithoutTouchingAWall) {
    const float topSpeed = GetParam();
    auto data = game::LoadTrackFile(game::DefaultTrackPath());
    ASSERT_TRUE(data.ok()) << data.error();
    auto line = game::BuildCentreLine(*data);
    ASSERT_TRUE(line.ok());
    game::BuiltTrack track;
    KeyboardInput* voice = nullptr;
    Load([&](engine::Scene& s) {
        track = game::BuildTrack(s, *data, *line);
        game::BuiltStaff staff = game::BuildStaff(s);
        auto& kart = s.CreateObject("kart");
        kart.transform().SetPositionAndRotation(track.startPosition + glm::vec3(0, 0.45f, 0), track.startRotation);
        voice = &kart.AddComponent<KeyboardInput>();
        game::LinkVoiceToScene(*voice, track, staff);
        auto& cruise = kart.AddComponent<Cruise>();
        cruise.line = &track.centreLine;
        cruise.unitsPerSecond = topSpeed;
    });
    // Room between the centre line and a wall for a kart half 0.75 wide.
    const float room = data->roadWidth * 0.5f + data->vergeWidth - 0.75f;
    const auto& kart = voice->transform();
    float worst = 0;
    int wraps = 0, last = voice->num;
    double lapSeconds = 0;
    const double dt = 1.0 / 60;
    for (int frame = 0; frame < 60 * 90 && wraps < 2; ++frame) {
        Step(1, dt);
        const glm::vec3 p = kart.position();
        const glm::vec3 c = track.centreLine.PointAt(track.centreLine.ClosestDistance(p));
        worst = std::max(worst, glm::length(glm::vec2(p.x - c.x, p.z - c.z)));
        if (voice->num < last) {
            ++wraps;
            if (wraps == 1) lapSeconds = -frame * dt;
            if (wraps == 2) lapSeconds += frame * dt;
        }
        last = voice->num;
    }
    ASSERT_EQ(wraps, 2) << "the kart went round the waypoint loop twice";
    EXPECT_LT(worst, room) << "furthest from the centre line at " << topSpeed << " units/s";
    EXPECT_NEAR(lapSeconds, track.centreLine.length() / topSpeed, 1.5);
    RecordProperty("worst_offset", std::to_string(worst));
}

// The speeds the kart is tuned for, and a speed pad's boost above them.
INSTANTIATE_TEST_SUITE_P(TopSpeeds, AutoSteerLapTest, testing::Values(15.0f, 17.5f, 20.0f, 25.0f));

}  // namespace
