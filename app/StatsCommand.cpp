/*
 * Opens the note statistics read-only and turns them into one set of figures that feeds both
 * outputs: an optional PNG bar chart, then a CSV or a padded table. A step that fails ends the run
 * with code 1 before any row is printed. The order matters, because the chart uses the figures as
 * FiguresOf returns them and the lists then sort the same vector in place.
 */
#include "app/StatsCommand.h"

#include <algorithm>
#include <cmath>

#include "app/PlotCanvas.h"
#include "engine/platform/Folders.h"
#include "game/stats/NoteStatsStore.h"

namespace app {
namespace {

using KartGame::Stats::NoteFigure;
using Pixel = engine::render::Image::Pixel;

// Two decimals, so 1.236 gives "1.24". Without a median the result is empty, which leaves the last
// CSV field blank.
std::string Seconds(const std::optional<double>& s) {
    if (!s) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *s);
    return text;
}

// The written names are ours ("F#4"), but a file may have been edited:
// anything that would break a CSV field is shown as "?".
std::string Field(const std::string& text) {
    std::string out;
    // The cast keeps bytes of 0x80 and above, such as parts of a UTF-8 character, from counting as
    // negative where char is signed and so being replaced as control characters.
    for (char c : text) out += (c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

}  // namespace

engine::render::Image DrawNoteChart(const std::vector<NoteFigure>& figures, int width, int height,
                                    const std::string& title) {
    PlotCanvas c(width, height);
    constexpr Pixel kInk{30, 30, 30, 255};
    constexpr Pixel kGrid{220, 220, 226, 255};
    const int left = 70, right = width - 20, top = 60, bottom = height - 70;
    c.Text(title, static_cast<float>(left), 34, 22, kInk);
    // Starting at 1.0 keeps the scale from dividing by zero when no figure has a median.
    double longest = 1.0;
    for (const NoteFigure& f : figures)
        if (f.medianSeconds) longest = std::max(longest, *f.medianSeconds);
    // Rounded up to whole seconds so that the last grid line falls on the top edge of the plot: a
    // longest median of 3.2 gives a scale of 0 to 4.
    longest = std::ceil(longest);
    // Image rows grow downwards, so more seconds give a smaller y. At height 600 the plot runs
    // from 60 to 530, and on a 4-second scale 2 s lands at 530 - 470 * 0.5 = 295.
    auto y = [&](double s) { return static_cast<float>(bottom - (bottom - top) * std::min(s / longest, 1.0)); };
    for (int s = 0; s <= static_cast<int>(longest); ++s) {
        c.HorizontalLine(left, right, y(s), kGrid);
        c.Text(std::to_string(s) + " s", static_cast<float>(left - 8), y(s) + 6, 16, kInk, 1.0f);
    }
    if (figures.empty()) {
        c.Text("no notes yet", (left + right) / 2.0f, (top + bottom) / 2.0f, 22, kInk, 0.5f);
        return c.Take();
    }
    // The early return above keeps this from dividing by zero. At width 1200 ten notes get 1110 /
    // 10 = 111 pixels each; the margins of 0.15 on both sides leave a bar about 77 wide.
    const float slot = static_cast<float>(right - left) / static_cast<float>(figures.size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const NoteFigure& f = figures[i];
        const float x0 = left + slot * static_cast<float>(i) + slot * 0.15f;
        const float x1 = left + slot * static_cast<float>(i + 1) - slot * 0.15f;
        const float yTop = f.medianSeconds ? y(*f.medianSeconds) : static_cast<float>(top);
        c.Fill(static_cast<int>(x0), static_cast<int>(yTop), static_cast<int>(x1), bottom,
               f.medianSeconds ? kChartFoundColour : kChartNeverColour);
        const float mid = (x0 + x1) / 2;
        c.Text(f.written, mid, static_cast<float>(bottom + 22), 16, kInk, 0.5f);
        c.Text(f.clef == "bass" ? "bass" : "treble", mid, static_cast<float>(bottom + 40), 12, kInk, 0.5f);
        c.Text(std::to_string(f.found) + "/" + std::to_string(f.shown), mid, static_cast<float>(bottom + 56), 12, kInk,
               0.5f);
    }
    return c.Take();
}

int RunStatsCommand(const StatsRequest& request, std::FILE* out, std::FILE* err) {
    auto folders = engine::ResolveAppFolders(request.dataDir);
    if (!folders) {
        std::fprintf(err, "notekart: %s\n", folders.error().c_str());
        return 1;
    }
    const auto file = folders->data / KartGame::Stats::kStatsFileName;
    auto store = KartGame::Stats::NoteStatsStore::Open(file, KartGame::Stats::NoteStatsStore::Access::ReadOnly);
    if (!store) {
        std::fprintf(err, "notekart: %s\n", store.error().c_str());
        return 1;
    }
    auto notes = (*store)->Notes();
    if (!notes) {
        std::fprintf(err, "notekart: cannot read %s: %s\n", file.c_str(), notes.error().c_str());
        return 1;
    }
    std::vector<NoteFigure> figures = KartGame::Stats::FiguresOf(*notes);
    if (request.plot) {
        // The chart reads low to high; the lists read slowest first.
        const auto image = DrawNoteChart(figures, request.plotWidth, request.plotHeight,
                                         "Seconds to sound each note (median), found/shown");
        // Written before any list, so a failed picture leaves nothing on out.
        if (auto written = engine::render::WritePng(*request.plot, image); !written) {
            std::fprintf(err, "notekart: %s\n", written.error().c_str());
            return 1;
        }
    }
    KartGame::Stats::SortSlowestFirst(figures);
    if (request.csv) {
        std::fprintf(out, "%s\n", kStatsHeader);
        for (const NoteFigure& f : figures)
            std::fprintf(out, "%s,%s,%d,%d,%s\n", Field(f.written).c_str(), Field(f.clef).c_str(), f.shown, f.found,
                         Seconds(f.medianSeconds).c_str());
        return 0;
    }
    // Only the table says this in words; an empty CSV is just its header line, which a program can
    // still parse.
    if (figures.empty()) {
        std::fprintf(out, "no notes yet: %s holds none (play a race first)\n", file.c_str());
        return 0;
    }
    std::fprintf(out, "%-6s %-7s %6s %6s %9s\n", "note", "clef", "shown", "found", "median_s");
    for (const NoteFigure& f : figures) {
        const std::string median = f.medianSeconds ? Seconds(f.medianSeconds) : "never";
        std::fprintf(out, "%-6s %-7s %6d %6d %9s\n", Field(f.written).c_str(), Field(f.clef).c_str(), f.shown, f.found,
                     median.c_str());
    }
    return 0;
}

}  // namespace app
