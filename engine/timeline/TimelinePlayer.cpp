/*
 * Runs a list of timed actions against a microsecond clock. Play builds a time-sorted index and
 * rewinds, Update runs what is due and then advances the clock, and Run dispatches on the action's
 * type.
 */
#include "engine/timeline/TimelinePlayer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/ui/Controls.h"

namespace engine {
namespace {

// Rounds because 0.7f lies just below 0.7: truncating would give 699999, not 700000.
std::int64_t Micros(float seconds) { return std::llround(static_cast<double>(seconds) * 1e6); }

}  // namespace

void TimelinePlayer::Play() {
    // Indices are sorted, not the authored list; they stay valid only while that list keeps its
    // size.
    m_Order.resize(timeline.actions.size());
    std::iota(m_Order.begin(), m_Order.end(), std::size_t{0});
    std::stable_sort(m_Order.begin(), m_Order.end(), [this](std::size_t a, std::size_t b) {
        return timeline.actions[a].time < timeline.actions[b].time;
    });
    m_Next = 0;
    m_Micros = 0;
    m_Playing = true;
}

void TimelinePlayer::Stop() { m_Playing = false; }

// m_Next advances before Run is entered, so an action that calls Play restarts cleanly from 0.
void TimelinePlayer::Update() {
    if (!m_Playing) return;
    // An action may stop the player (or the scene may switch it off) mid-frame.
    while (m_Playing && m_Next < m_Order.size() && Micros(timeline.actions[m_Order[m_Next]].time) <= m_Micros)
        Run(timeline.actions[m_Order[m_Next++]]);
    // With duration 2 and the last action at 3, playing ends at 3.
    if (m_Playing && m_Next >= m_Order.size() && m_Micros >= Micros(timeline.duration)) {
        m_Playing = false;
        return;
    }
    m_Micros += Micros(time().deltaTime());
}

void TimelinePlayer::Run(const TimelineAction& action) {
    std::visit(
        [](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, ShowText>) {
                if (!a.label) return;
                a.label->SetText(a.text);
                a.label->gameObject().SetActive(true);
            } else if constexpr (std::is_same_v<A, HideObject>) {
                if (a.object) a.object->SetActive(false);
            } else if constexpr (std::is_same_v<A, PlaySound>) {
                if (a.source) a.source->Play();
            } else {
                // RaiseEvent is the one alternative left; a new variant type needs its own branch
                // above.
                a.event.Invoke();
            }
        },
        action.what);
}

}  // namespace engine
