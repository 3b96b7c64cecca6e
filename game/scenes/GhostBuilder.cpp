#include "game/scenes/GhostBuilder.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/platform/Folders.h"
#include "game/kart/KartModel.h"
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
        m_ShownUntil = time().timeAsDouble() + kSplitShownSeconds;
    }

protected:
    void Update() override {
        if (label && label->gameObject().activeSelf() && time().timeAsDouble() >= m_ShownUntil)
            label->gameObject().SetActive(false);
    }

private:
    double m_ShownUntil = 0;
    engine::ScopedConnection m_Listener;
};

// The toggle's keeper: restores the stored choice before the first frame, stores each change.
class GhostSettingKeeper : public engine::Component {
protected:
    void Awake() override {
        m_Toggle = GetComponent<engine::Toggle>();
        if (!m_Toggle) return;
        m_Toggle->SetIsOnWithoutNotify(Preferences::Of(*this).Get(AddedPreferenceKeys::ghost));
        m_Listener = m_Toggle->onValueChanged.AddListener(
            [this](bool on) { Preferences::Of(*this).Set(AddedPreferenceKeys::ghost, on); });
    }

private:
    engine::Toggle* m_Toggle = nullptr;
    engine::ScopedConnection m_Listener;
};

void MakeSeeThrough(engine::GameObject& object) {
    if (auto* r = object.GetComponent<engine::MeshRenderer>()) {
        engine::Color c = r->material.color();
        // Paler, so it reads as a ghost and never as a second racer.
        c = {0.55f + 0.45f * c.r, 0.6f + 0.4f * c.g, 0.7f + 0.3f * c.b, kGhostOpacity};
        r->material.SetColor("_Color", c);
    }
    for (engine::Transform* child : object.transform().children()) MakeSeeThrough(child->gameObject());
}

}  // namespace

std::string SplitText(float seconds) {
    char buf[32];
    const float shown = std::round(seconds * 100) / 100;
    if (shown == 0) return "0.00";
    std::snprintf(buf, sizeof buf, "%+.2f", static_cast<double>(shown));
    return buf;
}

BuiltGhost BuildGhost(engine::Scene& scene, const PlayerKart& kart, KartGame::Track::TrackManager& manager,
                      engine::Canvas& canvas) {
    BuiltGhost out;
    auto& ghost = scene.CreateObject("Ghost");
    KartGame::KartSystems::KartModelOptions look;
    look.groundY = -kart.settings.RestHeight();
    BuildKartModel(ghost, look);
    MakeSeeThrough(ghost);
    out.ghost = &ghost;

    auto& raceObject = scene.CreateObject("Ghost Race");
    GhostRace& race = raceObject.AddComponent<GhostRace>();
    race.racer = kart.racer;
    race.manager = &manager;
    race.kart = &kart.object().transform();
    race.ghost = &ghost;
    race.trackName = manager.trackName;
    if (auto* data = scene.engine().FindSystem<engine::PersistentDataFolder>(); data && !manager.trackName.empty())
        race.file = GhostFilePath(data->path(), manager.trackName);
    out.race = &race;

    auto& text = scene.CreateObject("Split", &canvas.gameObject()).AddComponent<engine::Text>();
    // Under the race times, top right.
    text.layout = {{1, 0}, {-170, 230}, {300, 40}};
    text.fontSize = 30;
    text.gameObject().SetActive(false);
    out.split = &text;
    auto& display = raceObject.AddComponent<SplitDisplay>();
    display.label = &text;
    display.Listen(race);
    return out;
}

engine::Toggle& AddGhostSetting(engine::Scene& scene, engine::GameObject& page, const engine::UiLayout& layout) {
    auto& object = scene.CreateObject("ghostenabled", &page);
    auto& toggle = object.AddComponent<engine::Toggle>();
    toggle.layout = layout;
    toggle.label = "Race against the ghost of your best lap";
    object.AddComponent<GhostSettingKeeper>();
    return toggle;
}

}  // namespace game
