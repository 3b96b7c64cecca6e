#pragma once
// The screen's resolution, as a game sets it. The windowed shell implements
// it; headless runs have none, so a component asking finds nullptr and does nothing.
#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace engine {

class Screen : public EngineSystem {
public:
    // The picture's size in pixels and whether it fills the screen.
    virtual void SetResolution(int width, int height, bool fullscreen) = 0;
};

Screen* ScreenOf(const Component& component);

}  // namespace engine
