/*
 * Turns the race's state into text and a bar once a frame. BuildRaceDashboard creates the labels
 * and hands the component pointers to the manager, racer and kart; from then on LateUpdate polls
 * them and writes only to its own labels. LapClock formats the three lap times, with a negative
 * number as the sign for "no time yet" throughout.
 */
#include "game/scenes/RaceDashboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/ui/Controls.h"
#include "game/kart/KartMovement.h"
#include "game/track/Racer.h"
#include "game/track/TrackManager.h"

namespace game {

std::string LapClock(float seconds) {
    // Written as a negated >= so that NaN, which fails every comparison, also gives "--"; lround
    // would have no usable result for it or for infinity.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return "--";
    // Rounded to hundredths first, so 59.999 reads "1:00.00", not "0:60.00".
    const long hundredths = std::lround(static_cast<double>(seconds) * 100);
    char text[32];
    if (hundredths < 6000)
        std::snprintf(text, sizeof text, "%ld.%02ld", hundredths / 100, hundredths % 100);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

void RaceDashboard::LateUpdate() {
    if (!manager || !racer || !laps) return;
    // At least 1, since std::clamp below needs its upper bound no lower than its lower one.
    const int total = std::max(manager->raceLapTotal, 1);
    // Lap 0 is the run up to the line before the first crossing.
    const int lap = std::clamp(racer->GetCurrentLap(), 1, total);
    const std::vector<float>& done = racer->GetLapTimes();
    // Negative while the session has no best; this race's laps are then merged in, so the first
    // valid one replaces it.
    float best = manager->SessionBestLap();
    for (float t : done)
        if (t >= 0 && (best < 0 || t < best)) best = t;
    std::string text = "Lap " + std::to_string(lap) + " of " + std::to_string(total);
    text += "\nThis lap  " + LapClock(racer->GetCurrentLap() > 0 && manager->IsRaceRunning() ? racer->GetLapTime() : -1);
    text += "\nLast lap  " + LapClock(done.empty() ? -1 : done.back());
    text += "\nBest lap  " + LapClock(best);
    if (text != laps->text) laps->SetText(std::move(text));
    if (speedBar && kart) {
        const float top = kart->CurrentStats().topSpeed;
        const float fraction = top > 0 ? std::clamp(std::abs(kart->LocalSpeed()) / top, 0.0f, 1.0f) : 0;
        // The position is the bar's centre, so it moves by half the width to hold the left edge at
        // 20: at half of top speed, 100 wide and centred on 70. Reversing fills it too.
        speedBar->layout.size.x = std::max(speedBarWidth * fraction, 1.0f);
        speedBar->layout.position.x = 20 + speedBar->layout.size.x * 0.5f;
    }
}

// The component keeps plain pointers to manager, racer and kart, so these must outlive it.
BuiltDashboard BuildRaceDashboard(engine::Scene& scene, engine::Canvas& raceCanvas,
                                  const KartGame::Track::TrackManager& manager, const KartGame::Track::Racer& racer,
                                  const KartGame::KartSystems::KartMovement& kart) {
    BuiltDashboard out;
    engine::GameObject& root = scene.CreateObject("Race Dashboard", &raceCanvas.gameObject());
    auto label = [&](const char* name, engine::UiLayout layout) -> engine::Text& {
        auto& t = scene.CreateObject(name, &root).AddComponent<engine::Text>();
        t.layout = layout;
        return t;
    };
    // Bottom left: the kart is in the middle, the microphone line along the bottom.
    out.laps = &label("Lap Times", {{0, 1}, {130, -166}, {220, 100}});
    out.laps->fontSize = 20;
    out.laps->background = {0.03f, 0.05f, 0.1f, 0.6f};
    auto& frame = label("Speed Frame", {{0, 1}, {120, -96}, {200, 14}});
    frame.background = {0.03f, 0.05f, 0.1f, 0.6f};
    out.speedBar = &label("Speed Bar", {{0, 1}, {21, -96}, {1, 10}});
    out.speedBar->background = {1.0f, 0.72f, 0.15f, 1};
    out.dashboard = &root.AddComponent<RaceDashboard>();
    out.dashboard->manager = &manager;
    out.dashboard->racer = &racer;
    out.dashboard->kart = &kart;
    out.dashboard->laps = out.laps;
    out.dashboard->speedBar = out.speedBar;
    return out;
}

}  // namespace game
