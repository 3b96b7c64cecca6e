#pragma once
// Puts the game in full screen with a 1920 x 1080 picture at start-up. Once
// per run: a restart of the race must not undo the player's own choice (F11).
// A run without a screen (headless, --windowed) is left as it is.
#include "engine/core/Component.h"

class SixteenToNineScript : public engine::Component {
public:
    static constexpr int kWidth = 1920;   // pixels
    static constexpr int kHeight = 1080;  // pixels

protected:
    void Start() override;
};
