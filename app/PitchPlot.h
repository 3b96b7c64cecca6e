#pragma once
// `notekart analyze FILE --plot OUT.png`: a picture of the analysis, drawn in
// memory (no window, no display): the heard pitch over time on a note-name
// axis, one grid line per semitone, the level below it, and in classic mode
// the notes whose accepted sets would take each block's pitch.
#include <string>
#include <vector>

#include "app/AnalysisRow.h"
#include "engine/core/Result.h"
#include "engine/render/Image.h"
#include "game/voice/Listening.h"

namespace app {

struct PlotSettings {
    int width = 1200;  // pixels
    int height = 600;  // pixels
    int referenceHz = 440;  // A, Hz: where the note rows lie
    KartGame::KartSystems::ListeningMode listening = KartGame::KartSystems::ListeningMode::Classic;
    std::string title;  // shown at the top (the file's name)
};

// Where things go on the picture, decided by the rows: the note range covers
// every heard pitch with two semitones to spare (at least an octave, C3-C6
// when nothing was heard).
class PlotLayout {
public:
    PlotLayout(const std::vector<AnalysisRow>& rows, const PlotSettings& settings);

    // Semitones from A4 at the reference, lowest and highest row of the grid.
    int lowestSemitone() const { return m_Low; }
    int highestSemitone() const { return m_High; }
    // Pixel row (from the top) of a pitch in Hz, and of a semitone's grid line.
    float PitchY(float hz) const;
    float SemitoneY(double semitones) const;
    // Pixel column of a time, s.
    float TimeX(double seconds) const;
    // Pixel row of a level, dB (clamped to the level panel).
    float LevelY(float db) const;

    int left, right, pitchTop, pitchBottom, levelTop, levelBottom;  // pixels
    double duration;                                                 // s

private:
    int m_Low = -21, m_High = 15;
    int m_Reference = 440;
};

engine::render::Image DrawPitchPlot(const std::vector<AnalysisRow>& rows, const PlotSettings& settings);
// Draws and writes the PNG; a write that fails is an error naming the file.
engine::Status WritePitchPlot(const std::string& path, const std::vector<AnalysisRow>& rows,
                              const PlotSettings& settings);

// The colours the picture uses, so that tests can find the pitch line and the
// accepted notes' bands.
inline constexpr engine::render::Image::Pixel kPlotPitchColour{220, 40, 40, 255};
inline constexpr engine::render::Image::Pixel kPlotAcceptedColour{120, 200, 120, 255};
inline constexpr engine::render::Image::Pixel kPlotBackground{255, 255, 255, 255};

}  // namespace app
