/*
 * Runs frames in a fixed order and swaps scenes, telling the systems about each load and unload.
 * LoadScene only records a name; Step acts on it once the frame's work is done.
 */
#include "engine/core/Engine.h"

#include "engine/core/Log.h"

namespace engine {

Engine::Engine() = default;

// Unloads explicitly so that the systems, still alive here, hear of the scene's end before it is
// destroyed.
Engine::~Engine() { UnloadScene(); }

void Engine::RegisterScene(std::string name, SceneBuilder builder) { m_Builders[std::move(name)] = std::move(builder); }

void Engine::UnloadScene() {
    if (!m_Scene) return;
    for (auto& s : m_Systems) s->OnSceneUnloading(*m_Scene);
    m_Scene.reset();
}

Status Engine::LoadSceneNow(const std::string& name) {
    // The name is looked up before anything is unloaded, so an unknown one leaves the current
    // scene running.
    auto it = m_Builders.find(name);
    if (it == m_Builders.end()) return engine::Error{"no scene named \"" + name + "\""};
    UnloadScene();
    m_Scene = std::make_unique<Scene>(*this, name);
    it->second(*m_Scene);
    m_Scene->Start();
    for (auto& s : m_Systems) s->OnSceneLoaded(*m_Scene);
    return Ok{};
}

void Engine::LoadScene(const std::string& name) { m_PendingLoad = name; }

void Engine::Step(double realSeconds) {
    m_Time.BeginFrame(realSeconds);
    for (auto& s : m_Systems) s->BeginFrame();

    // This raw pointer is used until the draw, so the scene must not be replaced in between.
    if (Scene* scene = m_Scene.get()) {
        scene->RunPendingStarts();
        while (m_Time.BeginNextFixedStep()) {
            scene->FixedUpdate(m_Time.fixedDeltaTime());
            m_Time.EndFixedStep();
            scene->RunPendingStarts();
        }
        scene->Update();
        scene->RunTimers(m_Time.timeAsDouble());
        scene->ResumeRoutines(m_Time.frameCount(), m_Time.timeAsDouble());
        scene->LateUpdate();
        scene->FlushDestroyed();
        for (auto& s : m_Systems) s->Draw(*scene);
    }

    if (!m_PendingLoad.empty()) {
        // The name is cleared before loading, so a LoadScene call made during the load stays
        // pending for the next frame.
        std::string name = std::exchange(m_PendingLoad, {});
        if (auto loaded = LoadSceneNow(name); !loaded) Log::Error("LoadScene: " + loaded.error());
    }
}

void Engine::Run(int frames, double frameSeconds) {
    for (int i = 0; i < frames && !m_QuitRequested; ++i) Step(frameSeconds);
}

}  // namespace engine
