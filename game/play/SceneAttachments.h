#pragma once
// Attaches the race's instruments to every scene that loads (a restart
// reloads the scene, and they come back with it): the singer that reads the
// staff, when a SingerSetup is installed, the trace recorder, when there
// is a trace file, and for the demo the player's choices and the menu's close. Install after the systems it reads (audio, SingerSetup).
#include "engine/core/Engine.h"
#include "engine/core/System.h"
#include <optional>

#include "game/play/RaceChoices.h"
#include "game/play/RaceParts.h"
#include "game/trace/TraceRecorder.h"

namespace KartGame::KartSystems {
class StaffSinger;
}

namespace game {

class SceneAttachments : public engine::EngineSystem {
public:
    // Not owned; null: no trace. With `autostart` (the demo) every scene makes
    // those choices and closes its menu at its first frame, so the race plays
    // by itself, after a restart too.
    SceneAttachments(engine::Engine& engine, TraceFile* trace, std::optional<RaceChoices> autostart = std::nullopt)
        : m_Engine(engine), m_Trace(trace), m_Autostart(std::move(autostart)) {}

    void OnSceneLoaded(engine::Scene& scene) override;

    // Of the scene loaded last; null when it has none.
    KartGame::KartSystems::StaffSinger* singer() const { return m_Singer; }
    TraceRecorder* recorder() const { return m_Recorder; }
    void OnSceneUnloading(engine::Scene&) override {
        m_Singer = nullptr;
        m_Recorder = nullptr;
    }

private:
    engine::Engine& m_Engine;
    TraceFile* m_Trace;
    std::optional<RaceChoices> m_Autostart;
    KartGame::KartSystems::StaffSinger* m_Singer = nullptr;
    TraceRecorder* m_Recorder = nullptr;
};

}  // namespace game
