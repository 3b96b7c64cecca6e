#pragma once
// The race times in a text label, rebuilt every frame: the racer's total,
// its laps, the lap being driven and the four best times, in the order of a
// list of options set in the scene (an option may appear twice).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/track/IRacer.h"
#include "game/util/RequireInterface.h"

namespace engine {
class Text;
}

namespace KartGame::Track {

class TrackManager;

class TimeDisplay : public engine::Component {
public:
    enum class DisplayOptions : int {
        Race = 0,
        AllLaps = 1,
        FinishedLaps = 2,
        FinishedAndCurrentLaps = 3,
        CurrentLap = 4,
        SessionBestLap = 5,
        SessionBestRace = 6,
        HistoricalBestLap = 7,
        HistoricalBestRace = 8,
    };
    // The text is built in a buffer of this size made once; a longer text grows it.
    static constexpr std::size_t kBufferCharacters = 300;

    std::vector<DisplayOptions> initialDisplayOptions;
    TrackManager* trackManager = nullptr;
    engine::Text* textComponent = nullptr;
    InterfaceLink<IRacer> initialRacer;
    // Of the user's locale unless the scene (or a test) sets it.
    char decimalSeparator;

    TimeDisplay();

    void RebindDisplayOptions(const std::vector<DisplayOptions>& newDisplay);
    void RebindRacer(IRacer* newRacer) { m_Racer = newRacer; }
    // The text of this frame; what Update puts on the label.
    const std::string& text() const { return m_StringBuilder; }

protected:
    void Awake() override;
    void Update() override;

private:
    using DisplayCall = void (TimeDisplay::*)();
    void AppendOptions(const std::vector<DisplayOptions>& options);
    void Build();

    void DisplayRaceTime();
    void DisplayAllLapTimes();
    void DisplayFinishedLapTimes();
    void DisplayFinishedAndCurrentLapTimes();
    void DisplayCurrentLapTime();
    void DisplaySessionBestLapTime();
    void DisplaySessionBestRaceTime();
    void DisplayHistoricalBestLapTime();
    void DisplayHistoricalBestRaceTime();
    void Line(const std::string& label, float seconds);
    void BestLine(const char* label, float seconds);

    std::vector<DisplayCall> m_DisplayCalls;
    IRacer* m_Racer = nullptr;
    std::string m_StringBuilder;
};

}  // namespace KartGame::Track
