#pragma once
// Plays an authored sequence of timed actions on game time: show a text
// label with a text, hide an object, play a sound, raise an event. A cut
// scene or a countdown is data for it:
//
//   player.timeline.actions = {
//       {0.0f, engine::ShowText{&label, "3"}}, {1.0f, engine::ShowText{&label, "2"}},
//       {3.0f, engine::HideObject{&label.gameObject()}}};
//   player.Play();
//
// Each frame while playing, every action whose time (seconds from Play) has
// been reached runs once, in time order (authored order among equal times);
// the clock is read before the frame's game time is added, so actions at 0
// run in the first frame after Play. The player stops by itself once every
// action has run and `duration` has passed. Stop() ends it: nothing more runs.
// The clock is game time, so a paused game holds the sequence.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class AudioSource;
class GameObject;
class Text;

// Sets the label's text and makes its object active.
struct ShowText {
    Text* label = nullptr;
    std::string text;
};
struct HideObject {
    GameObject* object = nullptr;
};
// From the start of the source's clip.
struct PlaySound {
    AudioSource* source = nullptr;
};
// Listeners wired by whoever builds the scene.
struct RaiseEvent {
    SceneEvent event;
};

struct TimelineAction {
    float time = 0;  // seconds after Play
    std::variant<ShowText, HideObject, PlaySound, RaiseEvent> what;
};

struct Timeline {
    std::vector<TimelineAction> actions;
    // Seconds the sequence lasts; it ends no earlier than its last action.
    float duration = 0;
};

class TimelinePlayer : public Component {
public:
    Timeline timeline;

    // From the beginning, whether playing or not.
    void Play();
    void Stop();
    bool isPlaying() const { return m_Playing; }
    // Seconds since Play, as the next frame will read it.
    float playTime() const { return static_cast<float>(static_cast<double>(m_Micros) / 1e6); }

protected:
    void Update() override;

private:
    void Run(const TimelineAction& action);

    std::vector<std::size_t> m_Order;  // indices into timeline.actions by time
    std::size_t m_Next = 0;
    // Microseconds since Play: frames summed as whole microseconds, so ten
    // frames of 0.1 s reach an action at 1 s exactly (float and double sums fall short).
    std::int64_t m_Micros = 0;
    bool m_Playing = false;
};

}  // namespace engine
