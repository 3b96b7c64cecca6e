#pragma once
// How loud the microphone is against what the voice needs to be heard: the
// strongest spectrum bin in dB over KeyboardInput's `threshold` (a bin at or
// below it is ignored by the pitch check). 0 dB is the edge: a player who
// sings and sees the bar stay left of the mark is not heard at all.
#include <span>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace KartGame::KartSystems {

class KeyboardInput;

// dB of the strongest bin over `threshold`; -160 for silence (or a threshold that is not above 0).
float LevelOverThresholdDb(std::span<const float> spectrum, float threshold);

// The bar covers kMeterLowDb .. kMeterHighDb in kMeterCells cells of
// kMeterCellDb each, with the threshold's mark "|" between the cells below
// and above 0 dB: "Mic ####|##....  +6 dB". Below the bar's range: "Mic
// ......|......  silent" or the figure when it is a number.
inline constexpr float kMeterLowDb = -30;
inline constexpr float kMeterHighDb = 30;
inline constexpr int kMeterCells = 12;
std::string LevelMeterText(float dbOverThreshold);

// Writes the voice's level into a text at every frame.
class LevelMeter : public engine::Component {
public:
    const KeyboardInput* voice = nullptr;
    engine::Text* text = nullptr;

protected:
    void Update() override;
};

}  // namespace KartGame::KartSystems
