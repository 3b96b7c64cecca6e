#pragma once
// The engine: time, systems, the scene registry and the one place that fixes
// the order of a frame. The game has no loop of its own; whoever runs the
// engine (the windowed app, the headless runner, a test) calls Step once per
// frame with the frame's real length.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace engine {

using SceneBuilder = std::function<void(Scene&)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return m_Time; }
    const Time& time() const { return m_Time; }
    RandomSources& random() { return m_Random; }

    // Engine-wide systems, called in the order they were added.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        m_Systems.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        for (auto& s : m_Systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T>
    T& GetSystem() const {
        T* found = FindSystem<T>();
        NK_ASSERT(found, "engine system not installed");
        return *found;
    }
    // Every system in the order its hooks are called: how a run was put together.
    std::vector<const EngineSystem*> systems() const {
        std::vector<const EngineSystem*> out;
        for (auto& s : m_Systems) out.push_back(s.get());
        return out;
    }

    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return m_Builders.count(name) != 0; }
    // Replaces the current scene at once; for start-up and tests, not from inside a frame.
    Status LoadSceneNow(const std::string& name);
    // Replaces the current scene at the end of this frame.
    void LoadScene(const std::string& name);
    Scene* activeScene() const { return m_Scene.get(); }
    void UnloadScene();

    // One frame:
    //   systems' BeginFrame (input) -> Start of new components -> fixed steps
    //   (FixedUpdate, then scene systems' physics step, each step) -> Update ->
    //   timers due -> routines due -> LateUpdate -> destroy what was destroyed ->
    //   draw -> pending scene load.
    void Step(double realSeconds);
    // Runs `frames` frames of `frameSeconds` each: the headless way to play.
    void Run(int frames, double frameSeconds);

    void Quit() { m_QuitRequested = true; }
    bool quitRequested() const { return m_QuitRequested; }

private:
    Time m_Time;
    RandomSources m_Random;
    std::vector<std::unique_ptr<EngineSystem>> m_Systems;
    std::map<std::string, SceneBuilder> m_Builders;
    std::unique_ptr<Scene> m_Scene;
    std::string m_PendingLoad;
    bool m_QuitRequested = false;
};

}  // namespace engine
