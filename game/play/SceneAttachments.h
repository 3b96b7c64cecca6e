#pragma once
// Attaches the race's instruments to every scene that loads (a restart
// reloads the scene, and they come back with it): the singer that reads the
// staff, when a SingerSetup is installed, and the trace recorder, when there
// is a trace file. Install after the systems it reads (audio, SingerSetup).
#include "engine/core/Engine.h"
#include "engine/core/System.h"
#include "game/play/RaceParts.h"
#include "game/trace/TraceRecorder.h"

namespace KartGame::KartSystems {
class StaffSinger;
}

namespace game {

class SceneAttachments : public engine::EngineSystem {
public:
    // Not owned; null: no trace.
    SceneAttachments(engine::Engine& engine, TraceFile* trace) : m_Engine(engine), m_Trace(trace) {}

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
    KartGame::KartSystems::StaffSinger* m_Singer = nullptr;
    TraceRecorder* m_Recorder = nullptr;
};

}  // namespace game
