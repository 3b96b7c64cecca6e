/*
 * Builds the ghost kart from coloured meshes, wires a GhostRace to the player's kart, racer and
 * track, and adds the label for split times. A split travels from the race's onSplit to
 * SplitDisplay, which writes and shows the label, then hides it again from its own Update. The
 * toggle for the setting is built separately and meets the rest only through the stored
 * preference.
 */
#include "game/scenes/GhostBuilder.h"

#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/platform/Folders.h"
#include "game/track/Racer.h"
#include "game/ghost/GhostFile.h"
#include "game/track/TrackManager.h"
#include "game/ui/AddedPreferenceKeys.h"
#include "game/ui/Preferences.h"

namespace game {
namespace {

// Shows each split for kSplitShownSeconds in its colour.
class SplitDisplay : public engine::Component {
public:
    engine::Text* label = nullptr;
    void Listen(GhostRace& race) {
        m_Listener = race.onSplit.AddListener([this](float seconds) { Show(seconds); });
    }
    void Show(float seconds) {
        if (!label) return;
        label->SetText(SplitText(seconds));
        label->color = seconds < 0   ? engine::Color{0.25f, 0.95f, 0.3f, 1}
                       : seconds > 0 ? engine::Color{1.0f, 0.3f, 0.25f, 1}
                                     : engine::Color::White();
        label->gameObject().SetActive(true);
        // A split that arrives while another is up replaces the text and starts the time again, as
        // there is one label and one deadline.
        m_ShownUntil = time().timeAsDouble() + kSplitShownSeconds;
    }

protected:
    void Update() override {
        if (label && label->gameObject().activeSelf() && time().timeAsDouble() >= m_ShownUntil)
            label->gameObject().SetActive(false);
    }

private:
    double m_ShownUntil = 0;
    // The listener captures this, so its connection is held by the component itself.
    engine::ScopedConnection m_Listener;
};

// The toggle's keeper: restores the stored choice before the first frame, stores each change.
class GhostSettingKeeper : public engine::Component {
protected:
    void Awake() override {
        m_Toggle = GetComponent<engine::Toggle>();
        if (!m_Toggle) return;
        // Set without notifying, and before the listener below is added, so that restoring the
        // stored value does not count as a change.
        m_Toggle->SetIsOnWithoutNotify(Preferences::Of(*this).Get(AddedPreferenceKeys::ghost));
        m_Listener = m_Toggle->onValueChanged.AddListener(
            [this](bool on) { Preferences::Of(*this).Set(AddedPreferenceKeys::ghost, on); });
    }

private:
    engine::Toggle* m_Toggle = nullptr;
    engine::ScopedConnection m_Listener;
};

// The kart's outline in eleven parts: the player's model has a few dozen
// (tread bars, spokes, a steering wheel), and every see-through part is one
// more sorted draw; a ghost is seen whole, not in detail.
void BuildGhostModel(engine::GameObject& ghost, float groundY) {
    const engine::Color body{0.75f, 0.88f, 1.0f, kGhostOpacity};
    const engine::Color dark{0.5f, 0.6f, 0.75f, kGhostOpacity};
    // Height of the ground in the ghost's own space; every part is placed upwards from it.
    const float g = groundY;
    auto part = [&](const char* name, engine::MeshDesc mesh, engine::Color color, glm::vec3 at,
                    glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        // Each part is a child of the ghost, so moving the ghost carries the whole outline along.
        auto& o = ghost.scene().CreateObject(name, &ghost);
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalRotation(rotation);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = std::move(mesh);
        r.material.SetColor("_Color", color);
    };
    part("Ghost Body", engine::MeshDesc::Box({0.86f, 0.22f, 1.5f}), body, {0, g + 0.3f, 0});
    part("Ghost Nose", engine::MeshDesc::Box({0.7f, 0.18f, 0.4f}), body, {0, g + 0.28f, 0.9f});
    part("Ghost Pod L", engine::MeshDesc::Box({0.24f, 0.3f, 1.1f}), body, {-0.5f, g + 0.3f, -0.05f});
    part("Ghost Pod R", engine::MeshDesc::Box({0.24f, 0.3f, 1.1f}), body, {0.5f, g + 0.3f, -0.05f});
    part("Ghost Spoiler", engine::MeshDesc::Box({1.1f, 0.06f, 0.3f}), body, {0, g + 0.86f, -0.8f});
    // A quarter turn about z lays the cylinders on their side, with the axle across the kart.
    const glm::quat axisAlongX = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // The last number is the radius, used both for the diameter and for the height of the centre,
    // so each wheel touches the ground: a rear one is 0.56 across with its centre 0.28 up.
    for (const auto& [name, x, z, r] : {std::tuple{"Ghost Wheel FL", -0.62f, 0.62f, 0.24f},
                                        std::tuple{"Ghost Wheel FR", 0.62f, 0.62f, 0.24f},
                                        std::tuple{"Ghost Wheel RL", -0.62f, -0.55f, 0.28f},
                                        std::tuple{"Ghost Wheel RR", 0.62f, -0.55f, 0.28f}})
        part(name, engine::MeshDesc::Cylinder(2 * r, 0.22f), dark, {x, g + r, z}, axisAlongX);
    part("Ghost Driver", engine::MeshDesc::Box({0.46f, 0.5f, 0.3f}), body, {0, g + 0.7f, -0.2f});
    part("Ghost Helmet", engine::MeshDesc::Sphere(0.34f), body, {0, g + 1.1f, -0.18f});
}

}  // namespace

std::string SplitText(float seconds) {
    char buf[32];
    // Rounded before the sign is chosen, so a tiny split gets none: -0.004 becomes zero and gives
    // "0.00", where the format alone would give "-0.00". -0.42 stays "-0.42".
    const float shown = std::round(seconds * 100) / 100;
    if (shown == 0) return "0.00";
    std::snprintf(buf, sizeof buf, "%+.2f", static_cast<double>(shown));
    return buf;
}

BuiltGhost BuildGhost(engine::Scene& scene, const PlayerKart& kart, KartGame::Track::TrackManager& manager,
                      engine::Canvas& canvas) {
    BuiltGhost out;
    auto& ghost = scene.CreateObject("Ghost");
    // The ground lies below the origin by the kart's rest height, hence the minus sign.
    BuildGhostModel(ghost, -kart.settings.RestHeight());
    out.ghost = &ghost;

    auto& raceObject = scene.CreateObject("Ghost Race");
    GhostRace& race = raceObject.AddComponent<GhostRace>();
    race.racer = kart.racer;
    race.manager = &manager;
    race.kart = &kart.object().transform();
    race.ghost = &ghost;
    race.trackName = manager.trackName;
    // Without a data folder or a track name no path is set, and the race's file keeps its default.
    if (auto* data = scene.engine().FindSystem<engine::PersistentDataFolder>(); data && !manager.trackName.empty())
        race.file = GhostFilePath(data->path(), manager.trackName);
    out.race = &race;

    auto& text = scene.CreateObject("Split", &canvas.gameObject()).AddComponent<engine::Text>();
    // Under the race times, top right.
    text.layout = {{1, 0}, {-170, 230}, {300, 40}};
    text.fontSize = 30;
    // Hidden until the first split, when Show activates it.
    text.gameObject().SetActive(false);
    out.split = &text;
    // The display sits on the race's object and not on the label's, so that hiding the label does
    // not switch off the component that controls it.
    auto& display = raceObject.AddComponent<SplitDisplay>();
    display.label = &text;
    display.Listen(race);
    return out;
}

// The page should be one that is active when the scene loads, since the keeper restores the stored
// choice in its Awake.
engine::Toggle& AddGhostSetting(engine::Scene& scene, engine::GameObject& page, const engine::UiLayout& layout) {
    auto& object = scene.CreateObject("ghostenabled", &page);
    auto& toggle = object.AddComponent<engine::Toggle>();
    toggle.layout = layout;
    toggle.label = "Ghost of your best lap";
    // Added after the toggle, which the keeper looks up on this same object; if it found none, it
    // would neither restore nor store anything.
    object.AddComponent<GhostSettingKeeper>();
    return toggle;
}

}  // namespace game
