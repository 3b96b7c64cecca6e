/*
 * Turns analysis rows into a picture. A layout worked out from the rows first fixes the panel
 * edges and the note range; the drawing steps then map hertz, semitones, seconds and decibels to
 * pixels through it. Later steps paint over earlier ones, so their order matters. A row carries
 * the time its block ends, and its start is taken from the row before, so the rows must come in
 * time order.
 */
#include "app/PitchPlot.h"

#include <algorithm>
#include <cmath>

#include "app/PlotCanvas.h"
#include "game/voice/NoteCatalogue.h"

namespace app {
namespace {

using Pixel = engine::render::Image::Pixel;
using KartGame::KartSystems::ListeningMode;

using Canvas = PlotCanvas;
constexpr Pixel kInk{30, 30, 30, 255};
constexpr Pixel kGridC{150, 150, 160, 255};        // the C of every octave
constexpr Pixel kGridNatural{215, 215, 222, 255};  // white keys
constexpr Pixel kGridSharp{236, 236, 240, 255};    // black keys
constexpr Pixel kAccepted = kPlotAcceptedColour;
constexpr Pixel kLevel{60, 110, 200, 255};
constexpr Pixel kPanel{248, 248, 250, 255};
constexpr float kLevelLowDb = -60.0f;  // the level panel's range, dB relative to the game's reference RMS
constexpr float kLevelHighDb = 20.0f;

// Needs a positive `hz`, since the logarithm of 0 has no finite value; callers test the pitch
// first. Twice the reference gives 12.
double SemitonesFromA(float hz, int referenceHz) { return 12.0 * std::log2(static_cast<double>(hz) / referenceHz); }
// A lies 9 semitones above C, hence the shift. The second `+ 12` and `% 12` fold negative
// remainders back: -10 gives -1, then 11, a B.
int PitchClassOf(int semitonesFromA) { return ((semitonesFromA + 9) % 12 + 12) % 12; }  // 0 C .. 11 B
// The 48 adds four octaves so that A at the reference lands in octave 4 (57 / 12 rounds down to
// 4), and the number changes at C: 3 semitones up is 60 / 12 = 5. `floor` keeps this right below
// octave 0, where integer division would round up.
int OctaveOf(int semitonesFromA) { return static_cast<int>(std::floor((semitonesFromA + 9 + 48) / 12.0)); }
std::string NoteLabel(int semitonesFromA) {
    return std::string(KartGame::KartSystems::SharpName(PitchClassOf(semitonesFromA) + 1)) +
           std::to_string(OctaveOf(semitonesFromA));
}

// A round step for time ticks, about `pixels` apart.
double TimeStep(double duration, int span, int pixels) {
    // 30 s over 1110 pixels at 90 apart wants 2.43 s, which the list rounds up to 5. Rounding up
    // keeps ticks from standing closer than asked; the `max` avoids dividing by zero.
    const double wanted = duration * pixels / std::max(span, 1);
    for (double step : {0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0})
        if (step >= wanted) return step;
    return 1200.0;
}

void DrawNoteGrid(Canvas& c, const PlotLayout& l) {
    c.Fill(l.left, l.pitchTop, l.right, l.pitchBottom, kPanel);
    // The layout spans at least 12 semitones, so the divisor is never zero.
    const float rowPixels = (l.pitchBottom - l.pitchTop) / static_cast<float>(l.highestSemitone() - l.lowestSemitone());
    // Labels as large as a row allows; when rows are tight, only the naturals
    // that keep clear of their neighbours, and always the Cs.
    const int labelPixels = std::clamp(static_cast<int>(rowPixels * 0.85f), 9, 14);
    // False just when a row is under 9 pixels high, because the label size cannot shrink below 9.
    const bool everyRow = rowPixels >= labelPixels;
    auto isSharp = [](int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; };
    std::vector<float> labelled;
    auto clear = [&](float y) {
        for (float other : labelled)
            if (std::fabs(other - y) < labelPixels + 1.0f) return false;
        return true;
    };
    auto label = [&](int s) {
        const float y = l.SemitoneY(s);
        c.Text(NoteLabel(s), static_cast<float>(l.left - 6), y + labelPixels * 0.35f, labelPixels, kInk, 1.0f);
        labelled.push_back(y);
    };
    // The Cs are labelled in a pass of their own, so that they claim their places before any other
    // note is tested against them.
    for (int s = l.lowestSemitone(); s <= l.highestSemitone(); ++s) {
        const int pc = PitchClassOf(s);
        c.HorizontalLine(l.left, l.right, l.SemitoneY(s), pc == 0 ? kGridC : (isSharp(pc) ? kGridSharp : kGridNatural));
        if (pc == 0) label(s);
    }
    for (int s = l.lowestSemitone(); s <= l.highestSemitone(); ++s) {
        const int pc = PitchClassOf(s);
        if (pc != 0 && (everyRow || !isSharp(pc)) && clear(l.SemitoneY(s))) label(s);
    }
}

void DrawTimeAxis(Canvas& c, const PlotLayout& l) {
    const double step = TimeStep(l.duration, l.right - l.left, 90);
    // The small slack keeps the last tick when repeated adding of a step such as 0.2 drifts
    // slightly past the duration.
    for (double t = 0; t <= l.duration + 1e-9; t += step) {
        const float x = l.TimeX(t);
        c.Fill(static_cast<int>(x), l.levelBottom, static_cast<int>(x) + 1, l.levelBottom + 5, kInk);
        char label[32];
        std::snprintf(label, sizeof label, step < 1.0 ? "%.1f" : "%.0f", t);
        c.Text(label, x, static_cast<float>(l.levelBottom + 18), 12, kInk, 0.5f);
    }
    c.Text("time (s)", 10.0f, static_cast<float>(l.levelBottom + 18), 12, kInk);
}

void DrawLevel(Canvas& c, const PlotLayout& l, const std::vector<AnalysisRow>& rows) {
    c.Fill(l.left, l.levelTop, l.right, l.levelBottom, kPanel);
    for (float db : {-60.0f, -40.0f, -20.0f, 0.0f, 20.0f}) {
        const float y = l.LevelY(db);
        c.HorizontalLine(l.left, l.right, y, kGridNatural);
        c.Text(std::to_string(static_cast<int>(db)), static_cast<float>(l.left - 6), y + 4, 11, kInk, 1.0f);
    }
    c.Text("level (dB)", static_cast<float>(l.left + 4), static_cast<float>(l.levelTop + 12), 11, kInk);
    double start = 0;
    for (const AnalysisRow& r : rows) {
        const int x0 = static_cast<int>(l.TimeX(start));
        // At least one pixel wide, so blocks shorter than a pixel column still show.
        const int x1 = std::max(x0 + 1, static_cast<int>(l.TimeX(r.timeSeconds)));
        c.Fill(x0, static_cast<int>(l.LevelY(r.db)), x1, l.levelBottom, kLevel);
        start = r.timeSeconds;
    }
}

// Classic mode: every note whose accepted set takes the block's pitch, as a
// band on that note's row in the octave nearest the heard pitch.
void DrawAccepted(Canvas& c, const PlotLayout& l, const std::vector<AnalysisRow>& rows, int referenceHz) {
    // Pixel rows grow downwards, so semitone 0 lies below 1 and the difference is positive. Two
    // halves of 0.4 fill 80% of a row, leaving a gap between neighbouring bands.
    const float half = (l.SemitoneY(0) - l.SemitoneY(1)) * 0.4f;
    double start = 0;
    for (const AnalysisRow& r : rows) {
        // Moved on before the skip below, so a block without a pitch still advances the start of
        // the next one.
        const double begin = start;
        start = r.timeSeconds;
        if (r.note.empty() || !(r.pitchHz > 0)) continue;
        const double heard = SemitonesFromA(r.pitchHz, referenceHz);
        for (std::size_t i = 0; i <= r.note.size();) {
            // Names are parted by '/'. For the last one `find` gives npos, cut to the length, and
            // `i` then passes the length and ends the loop.
            const std::size_t end = std::min(r.note.find('/', i), r.note.size());
            const std::string name = r.note.substr(i, end - i);
            i = end + 1;
            for (int pc = 0; pc < 12; ++pc) {
                if (KartGame::KartSystems::SharpName(pc + 1) != name) continue;
                // The semitone of that class nearest the heard pitch.
                const double fromA = pc - 9;
                // Heard at 10.2 with C at -9: 19.2 / 12 = 1.6 rounds to 2 octaves, giving 15,
                // which is 4.8 away; the C at 3 would be 7.2 away.
                const double s = fromA + 12.0 * std::round((heard - fromA) / 12.0);
                const float y = l.SemitoneY(s);
                c.Fill(static_cast<int>(l.TimeX(begin)), static_cast<int>(y - half), static_cast<int>(l.TimeX(r.timeSeconds)),
                       static_cast<int>(y + half), kAccepted);
            }
        }
    }
}

void DrawPitch(Canvas& c, const PlotLayout& l, const std::vector<AnalysisRow>& rows) {
    bool joined = false;  // the previous block was drawn: join it to this one
    float lastX = 0, lastY = 0;
    double start = 0;
    for (const AnalysisRow& r : rows) {
        // The pitch of a block belongs to its middle.
        const float x = l.TimeX(0.5 * (start + r.timeSeconds));
        start = r.timeSeconds;
        const bool inside = r.pitchHz > 0 && l.PitchY(r.pitchHz) >= l.pitchTop && l.PitchY(r.pitchHz) <= l.pitchBottom;
        // A block without a drawable pitch breaks the line, so silence is not bridged by a stroke
        // between two notes.
        if (!inside) {
            joined = false;
            continue;
        }
        const float y = l.PitchY(r.pitchHz);
        if (joined) c.Line(lastX, lastY, x, y, kPlotPitchColour, 2);
        c.Dot(x, y, kPlotPitchColour, 5);
        joined = true;
        lastX = x;
        lastY = y;
    }
}

}  // namespace

PlotLayout::PlotLayout(const std::vector<AnalysisRow>& rows, const PlotSettings& s) : m_Reference(s.referenceHz) {
    left = 70;
    right = s.width - 20;
    pitchTop = 40;
    const int bottomAxis = 30;
    // The level panel gets a fifth of the free height but no less than 40 pixels: a height of 600
    // leaves 530, so 106.
    const int levelHeight = std::max(40, (s.height - pitchTop - bottomAxis) / 5);
    levelBottom = s.height - bottomAxis;
    levelTop = levelBottom - levelHeight;
    pitchBottom = levelTop - 14;
    // Kept above zero because TimeX divides by it.
    duration = rows.empty() ? 1.0 : std::max(rows.back().timeSeconds, 0.2);

    // Starting values that cross: if no row has a pitch, `low` stays above `high` and the default
    // range holds.
    double low = 1e9, high = -1e9;
    for (const AnalysisRow& r : rows)
        if (r.pitchHz > 0) {
            const double st = SemitonesFromA(r.pitchHz, m_Reference);
            low = std::min(low, st);
            high = std::max(high, st);
        }
    if (low > high) return;  // nothing heard: C3 .. C6
    m_Low = static_cast<int>(std::floor(low)) - 2;
    m_High = static_cast<int>(std::ceil(high)) + 2;
    // Widens below first, then above, until an octave fits. One pitch at 0.3 gives -2 to 3, which
    // grows to -6 to 6.
    while (m_High - m_Low < 12) {
        --m_Low;
        if (m_High - m_Low < 12) ++m_High;
    }
}

float PlotLayout::SemitoneY(double semitones) const {
    // Not clamped: a semitone outside the range gets a row outside the panel, which is why
    // DrawPitch compares against the panel's edges.
    const double share = (semitones - m_Low) / (m_High - m_Low);
    return static_cast<float>(pitchBottom - share * (pitchBottom - pitchTop));
}
float PlotLayout::PitchY(float hz) const { return SemitoneY(SemitonesFromA(hz, m_Reference)); }
float PlotLayout::TimeX(double seconds) const {
    return static_cast<float>(left + std::clamp(seconds / duration, 0.0, 1.0) * (right - left));
}
float PlotLayout::LevelY(float db) const {
    // 0 dB lies at 60 / 80 = 0.75 of the panel's height; levels beyond either end stick to that
    // edge.
    const float share = (std::clamp(db, kLevelLowDb, kLevelHighDb) - kLevelLowDb) / (kLevelHighDb - kLevelLowDb);
    return levelBottom - share * static_cast<float>(levelBottom - levelTop);
}

engine::render::Image DrawPitchPlot(const std::vector<AnalysisRow>& rows, const PlotSettings& settings) {
    Canvas c(settings.width, settings.height);
    const PlotLayout l(rows, settings);
    DrawNoteGrid(c, l);
    // Drawn before the pitch, so the red line stays visible on top of the green bands.
    if (settings.listening == ListeningMode::Classic) DrawAccepted(c, l, rows, settings.referenceHz);
    DrawPitch(c, l, rows);
    DrawLevel(c, l, rows);
    DrawTimeAxis(c, l);
    const std::string mode = settings.listening == ListeningMode::Classic
                                 ? "classic listening: strongest peak (red), notes accepted (green)"
                                 : "precise listening: the fundamental (red)";
    c.Text(settings.title, 10, 24, 16, kInk);
    c.Text(mode + ", A = " + std::to_string(settings.referenceHz) + " Hz", static_cast<float>(settings.width - 10), 24, 13,
           kInk, 1.0f);
    return c.Take();
}

engine::Status WritePitchPlot(const std::string& path, const std::vector<AnalysisRow>& rows,
                              const PlotSettings& settings) {
    return engine::render::WritePng(path, DrawPitchPlot(rows, settings));
}

}  // namespace app
