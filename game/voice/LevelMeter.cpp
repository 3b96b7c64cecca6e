#include "game/voice/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/Controls.h"
#include "game/voice/KeyboardInput.h"
#include "game/voice/SoundAnalysis.h"

namespace KartGame::KartSystems {

float LevelOverThresholdDb(std::span<const float> spectrum, float threshold) {
    if (!(threshold > 0)) return -160.0f;
    float peak = 0;
    for (float v : spectrum)
        if (v > peak) peak = v;  // a NaN bin is never the peak
    return LevelDb(peak, threshold);
}

std::string LevelMeterText(float db) {
    constexpr float cellDb = (kMeterHighDb - kMeterLowDb) / kMeterCells;
    // Cells filled from the left: a level of exactly 0 dB fills the cells below the mark.
    const int filled = std::clamp(static_cast<int>(std::floor((db - kMeterLowDb) / cellDb)), 0, kMeterCells);
    std::string bar = "Mic ";
    for (int i = 0; i < kMeterCells; ++i) {
        if (i == kMeterCells / 2) bar += '|';
        bar += i < filled ? '#' : '.';
    }
    if (db <= -160.0f) return bar + "  silent";
    char figure[24];
    std::snprintf(figure, sizeof figure, "  %+.0f dB", static_cast<double>(db));
    return bar + figure;
}

void LevelMeter::Update() {
    if (voice && text) text->SetText(LevelMeterText(voice->levelOverThresholdDb));
}

}  // namespace KartGame::KartSystems
