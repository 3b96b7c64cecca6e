/*
 * Shows stored notes as two charts: one point per written note for a chosen period, and one median
 * per race over time. BuildProgressPage makes the canvas and controls and links the opening
 * button; Start hides the page and attaches the listeners of its own buttons. Opening the page and
 * changing the period take the same path: Open reads the notes again, Fill rebuilds the charts,
 * and SetShown reveals the result. Nothing is cached between presses, so notes stored since the
 * last one are picked up.
 */
#include "game/scenes/ProgressPage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/scenes/ResultsScreen.h"
#include "game/scenes/StaffMark.h"
#include "game/stats/NoteFigures.h"
#include "game/stats/NoteStats.h"

namespace game {
namespace {

constexpr double kDay = 24 * 3600;
constexpr engine::Color kBackground{0.05f, 0.06f, 0.1f, 1};  // opaque: the settings page lies under it
constexpr engine::Color kLine{0.95f, 0.8f, 0.3f, 1};

// Wall time rather than a steady clock, because the result is compared with the Unix times stored
// with the notes.
double SystemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

template <class T>
T& Control(engine::Scene& scene, engine::GameObject& parent, const char* name, engine::UiLayout layout) {
    auto& c = scene.CreateObject(name, &parent).AddComponent<T>();
    c.layout = layout;
    return c;
}

const char* PeriodName(ProgressPage::Period p) {
    switch (p) {
        case ProgressPage::Period::LastRace: return "the last race";
        case ProgressPage::Period::SevenDays: return "the last 7 days";
        case ProgressPage::Period::AllTime: return "all time";
    }
    return "";
}

}  // namespace

void ProgressPage::Start() {
    // A clock set before Start is kept, which lets the seven-day limit be counted from a chosen
    // moment.
    if (!wallClock) wallClock = SystemSeconds;
    SetShown(false);
    if (lastRace) lastRace->onClick.AddListener([this] { Open(Period::LastRace); });
    if (sevenDays) sevenDays->onClick.AddListener([this] { Open(Period::SevenDays); });
    if (allTime) allTime->onClick.AddListener([this] { Open(Period::AllTime); });
    if (back) back->onClick.AddListener([this] { Close(); });
}

// Kept enabled with its controls off while hidden, as the results screen is:
// the UI orders canvases when they first appear.
void ProgressPage::SetShown(bool shown) {
    // The canvas itself stays enabled, so its background must turn fully transparent or it would
    // cover the screen while the page is hidden.
    if (canvas) canvas->background = shown ? kBackground : engine::Color{0, 0, 0, 0};
    for (engine::Component* c : std::initializer_list<engine::Component*>{title, perNote, overTimeTitle, overTime,
                                                                           lastRace, sevenDays, allTime, back})
        if (c) c->SetEnabled(shown);
    m_Shown = shown;
}

// The period narrows only the per-note chart and the title. The chart over time is always made
// from all the notes passed in.
void ProgressPage::Fill(const std::vector<KartGame::Stats::StoredNote>& notes, Period period, double now) {
    std::vector<KartGame::Stats::StoredNote> chosen;
    std::optional<std::int64_t> last;
    // The last race is the one with the highest race number, so the order of the notes does not
    // matter. With no notes it stays empty, and the loop below has nothing to compare with it.
    for (const auto& n : notes) last = std::max(last.value_or(n.race), n.race);
    for (const auto& n : notes) {
        if (period == Period::LastRace && n.race != last) continue;
        // A sliding window of 7 * 86400 = 604800 seconds, not calendar days. With now at 1000000
        // the limit is 395200: a note shown at exactly 395200 is kept, one at 395199 is dropped.
        if (period == Period::SevenDays && n.note.shownUnix < now - 7 * kDay) continue;
        chosen.push_back(n);
    }
    const auto figures = KartGame::Stats::FiguresOf(chosen);
    if (perNote) {
        float longest = 1;
        for (const auto& f : figures)
            if (f.medianSeconds) longest = std::max(longest, static_cast<float>(*f.medianSeconds));
        // The top of the scale stays between 1 and 5 whole seconds: a longest median of 2.3 gives
        // 3, while 7.2 gives 5 and that point's value lies beyond the top.
        perNote->top = std::min(std::ceil(longest), 5.0f);
        perNote->points.clear();
        // Slow as on the results screen: half as long again as the median note, and a half second more at least.
        std::vector<double> medians;
        for (const auto& f : figures)
            if (f.medianSeconds) medians.push_back(*f.medianSeconds);
        const double middle = KartGame::Stats::Median(medians).value_or(0);
        // The half second decides below a middle of 1 second, the factor above it: 0.8 gives
        // max(1.2, 1.3) = 1.3, and 2 gives max(3, 2.5) = 3. If no note has a median the middle is
        // 0, but then the limit is never compared with anything.
        const double slow = std::max(middle * 1.5, middle + 0.5);
        for (const auto& f : figures) {
            engine::Chart::Point p;
            char share[16];
            std::snprintf(share, sizeof share, " %d%%", static_cast<int>(std::lround(f.shareFound() * 100)));
            // Reads the last character of the written name, which must therefore not be empty. A
            // share of 0.756 is rounded to " 76%".
            p.label = StaffMark::SpokenName(f.written) + std::string(1, f.written.back()) + share;
            // A note without a median has no time to plot, so it gets the full height of the scale
            // and the missed colour.
            p.value = f.medianSeconds ? static_cast<float>(*f.medianSeconds) : perNote->top;
            // Orange: slow, or missed one time in four or more.
            p.color = !f.medianSeconds                                     ? kChartMissed
                      : f.shareFound() < 0.75 || *f.medianSeconds >= slow ? kChartSlow
                                                                           : kChartQuick;
            perNote->points.push_back(std::move(p));
        }
    }
    if (title)
        title->text = "Your notes, " + std::string(PeriodName(period)) + ": median seconds to sound each, and the share found";
    if (overTime) {
        const auto medians = KartGame::Stats::MediansPerRace(notes);
        float longest = 1;
        for (const auto& m : medians) longest = std::max(longest, static_cast<float>(m.medianSeconds));
        overTime->top = std::min(std::ceil(longest), 5.0f);
        overTime->points.clear();
        std::string previousDay;
        for (const auto& m : medians) {
            engine::Chart::Point p;
            p.value = static_cast<float>(m.medianSeconds);
            p.color = kLine;
            // The day under its first race.
            const auto t = static_cast<std::time_t>(m.startedUnix);
            char day[16] = "";
            std::tm local{};
            // Days follow the local time zone. If the conversion fails, the text stays empty and
            // the point goes unlabelled.
            if (localtime_r(&t, &local)) std::strftime(day, sizeof day, "%d %b", &local);
            // Compares with the race just before: races on 3, 3 and 4 May are labelled "03 May",
            // nothing and "04 May".
            if (day != previousDay) p.label = day;
            previousDay = day;
            overTime->points.push_back(std::move(p));
        }
    }
}

// A missing statistics system, a reader that does not open or a failed read all leave the list
// empty, and the page still opens, with charts that have no points. The charts are filled before
// the page is shown, so figures from an earlier opening do not appear first.
void ProgressPage::Open(Period period) {
    std::vector<KartGame::Stats::StoredNote> notes;
    if (auto* stats = engine().FindSystem<KartGame::Stats::NoteStats>()) {
        if (auto reader = stats->OpenReader()) {
            if (auto read = (*reader)->Notes()) notes = std::move(*read);
        }
    }
    // The fallback covers a call that comes before Start has set the clock.
    Fill(notes, period, wallClock ? wallClock() : SystemSeconds());
    SetShown(true);
}

void ProgressPage::Close() { SetShown(false); }

ProgressPage& BuildProgressPage(engine::Scene& scene, engine::Button* openButton) {
    auto& object = scene.CreateObject("Progress Page");
    auto& page = object.AddComponent<ProgressPage>();
    page.canvas = &object.AddComponent<engine::Canvas>();
    page.canvas->sortOrder = 60;  // over the menu it is opened from
    // Pixels from the screen's centre, as the menu's pages are: all of it inside 1280 x 720.
    page.title = &Control<engine::Text>(scene, object, "Progress Title", {{0.5f, 0.5f}, {0, -320}, {1180, 34}});
    page.title->fontSize = 22;
    page.lastRace = &Control<engine::Button>(scene, object, "Progress Last Race", {{0.5f, 0.5f}, {-300, -276}, {260, 38}});
    page.lastRace->label = "Last race";
    page.sevenDays = &Control<engine::Button>(scene, object, "Progress 7 Days", {{0.5f, 0.5f}, {0, -276}, {260, 38}});
    page.sevenDays->label = "Last 7 days";
    page.allTime = &Control<engine::Button>(scene, object, "Progress All Time", {{0.5f, 0.5f}, {300, -276}, {260, 38}});
    page.allTime->label = "All time";
    page.perNote = &Control<engine::Chart>(scene, object, "Progress Per Note", {{0.5f, 0.5f}, {0, -95}, {1180, 290}});
    page.perNote->fontSize = 16;
    page.perNote->emptyText = "no notes yet: race, and they appear here";
    page.overTimeTitle = &Control<engine::Text>(scene, object, "Progress Over Time Title", {{0.5f, 0.5f}, {0, 78}, {1180, 30}});
    page.overTimeTitle->fontSize = 20;
    page.overTimeTitle->text = "Median seconds to sound a note, race by race";
    page.overTime = &Control<engine::Chart>(scene, object, "Progress Over Time", {{0.5f, 0.5f}, {0, 190}, {1180, 190}});
    page.overTime->kind = engine::Chart::Kind::Line;
    page.overTime->fontSize = 16;
    page.overTime->emptyText = "no races yet";
    // Positions count downwards from the centre: the button's lower edge is at 320 + 20 = 340,
    // within the half height of 360.
    page.back = &Control<engine::Button>(scene, object, "Progress Back", {{0.5f, 0.5f}, {0, 320}, {320, 40}});
    page.back->label = "Back";
    // The listener keeps a reference to the page, so the page must exist for as long as the button
    // can be clicked.
    if (openButton) openButton->onClick.AddListener([&page] { page.Open(); });
    return page;
}

}  // namespace game
