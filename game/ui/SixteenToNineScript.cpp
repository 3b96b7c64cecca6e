/*
 * Requests the full-screen resolution only when a screen exists and none is set yet.
 */
#include "game/ui/SixteenToNineScript.h"

#include "engine/platform/Screen.h"

void SixteenToNineScript::Start() {
    engine::Screen* screen = engine::ScreenOf(*this);
    if (screen && !screen->resolutionSet()) screen->SetResolution(kWidth, kHeight, /*fullscreen=*/true);
}
