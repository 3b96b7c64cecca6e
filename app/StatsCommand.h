#pragma once
// `notekart stats`: what the note statistics say, per written note and staff,
// slowest first.
//
//   notekart stats [--data-dir D]          a table for people
//   notekart stats --csv                   note,clef,shown,found,median_s
//   notekart stats --plot OUT.png          and the chart as a picture
//
// median_s is the median game seconds from showing the note to its first
// right sound, of the times it was found (empty when it never was).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Image.h"
#include "game/stats/NoteFigures.h"

namespace app {

inline constexpr const char* kStatsHeader = "note,clef,shown,found,median_s";

struct StatsRequest {
    std::optional<std::string> dataDir;
    bool csv = false;
    std::optional<std::string> plot;
    int plotWidth = 1200, plotHeight = 600;
};

// Exit code 0; 1 with a one-line reason on `err` when the data folder cannot
// be found, the file cannot be read or the picture cannot be written.
int RunStatsCommand(const StatsRequest& request, std::FILE* out, std::FILE* err);

// A bar per note, from low to high, its height the median seconds to sound;
// a note never found is a full-height grey bar. Treble and bass side by side.
engine::render::Image DrawNoteChart(const std::vector<KartGame::Stats::NoteFigure>& figures, int width, int height,
                                    const std::string& title);

// The bar colours, so that tests can find the bars.
inline constexpr engine::render::Image::Pixel kChartFoundColour{70, 130, 200, 255};
inline constexpr engine::render::Image::Pixel kChartNeverColour{190, 190, 190, 255};

}  // namespace app
