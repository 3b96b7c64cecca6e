#pragma once
// Systems are the engine's own services around the scene: input, audio, the
// renderer, the preference store (engine-wide, they outlive scenes) and the
// collision world (one per scene). The frame loop calls their hooks at fixed
// points of the frame; each hook does nothing unless a system needs it.

namespace engine {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // First thing in every frame: poll devices, latch "went down this frame".
    virtual void BeginFrame() {}
    // After the scene's late update: draw the frame.
    virtual void Draw(Scene&) {}
    virtual void OnSceneLoaded(Scene&) {}
    // Before any object of the scene is destroyed.
    virtual void OnSceneUnloading(Scene&) {}
};

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // After every component's FixedUpdate in each fixed step (the physics step).
    virtual void FixedStep(float) {}
};

}  // namespace engine
