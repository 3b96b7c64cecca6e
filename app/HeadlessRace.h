#pragma once
// A whole race without a person or a screen (notekart --headless --singer,
// --mic-file): the scene loads with its menu up; the run makes the player's
// choices in the menu, closes it as a player would (the "Menu" button), and
// runs simulated frames as fast as the machine allows until the race is
// over or the game time runs out. It prints, one line each, every note shown,
// every lap time, the race time and the four best times. Headless runs never
// read the clock: the same seed and arguments print the same lines.
#include <cstdio>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/RaceInstruments.h"
#include "engine/core/Engine.h"
#include "game/play/RaceParts.h"
#include "game/play/RaceStatus.h"

namespace app {

class HeadlessRace {
public:
    // The engine installed and the scene loaded; an error when a file cannot
    // be read or written, or the scene cannot be built.
    static engine::Result<std::unique_ptr<HeadlessRace>> Create(const Options& options, std::FILE* out);
    ~HeadlessRace();

    // Sets the command line's choices in the menu's controls, then taps "Menu".
    void ChooseAndStart();
    // One simulated frame, then a line for whatever changed.
    void Frame();
    // The "Menu" button goes down in the next frame: pauses or resumes.
    void TapMenu();
    // Frames until the race is over, max-seconds of game time have passed or
    // the --mic-file recording or the --midi-file take has ended (and the kart has come to rest);
    // prints the result and returns the exit code (0 finished, 1 not, with the
    // reason on `err`).
    int RunToEnd(std::FILE* err);

    engine::Engine& engine() { return *m_Engine; }
    const game::RaceParts& parts() const { return m_Parts; }
    game::RaceStatus status() const;
    bool finished() const { return status().finished; }

private:
    HeadlessRace(const Options& options, std::FILE* out);
    void ReportNote();
    void ReportLaps();
    std::string WhyNotFinished() const;
    // The recording has nothing more to say and the kart has stopped rolling.
    bool RecordingOver();
    // The --midi-file take has played its last event.
    bool TakeOver() const;

    Options m_Options;
    std::FILE* m_Out;
    std::unique_ptr<engine::Engine> m_Engine;
    RaceInstruments m_Instruments;
    game::RaceParts m_Parts;
    KartGame::KartSystems::StaffReading m_LastNote;
    std::size_t m_LapsReported = 0;
    bool m_KartMoved = false;
    std::optional<double> m_RecordingEndedAt;  // game time, s
};

// notekart --headless --singer / --mic-file: the exit code.
int RunHeadlessRace(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace app
