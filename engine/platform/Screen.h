#pragma once
// The screen's resolution, as a game sets it. The windowed shell implements
// it; headless runs have none, so a component asking finds nullptr and does nothing.
#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace engine {

class Screen : public EngineSystem {
public:
    // The picture's size in pixels and whether it fills the screen.
    void SetResolution(int width, int height, bool fullscreen) {
        m_ResolutionSet = true;
        Apply(width, height, fullscreen);
    }
    // Whether anything has set the resolution in this run: a scene reload
    // must not undo what the player chose since (F11).
    bool resolutionSet() const { return m_ResolutionSet; }

protected:
    virtual void Apply(int width, int height, bool fullscreen) = 0;

private:
    bool m_ResolutionSet = false;
};

Screen* ScreenOf(const Component& component);

}  // namespace engine
