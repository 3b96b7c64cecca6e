#pragma once
// The trace of a run, one CSV line per fixed step, so that a program can check
// what happened (notekart --trace FILE.csv):
//
//   time_s,mic_s,note_shown,heard_hz,accelerate,steering,speed,lap,checkpoint
//
//   time_s      game time of the step, s
//   mic_s       seconds of the microphone stream consumed so far; in a race
//               played from a MIDI file, the file's own clock
//   note_shown  the note on the staff as a reader names it ("C#4", "Bb2"); on
//               the steering staff its "go" note; empty when none is shown
//   heard_hz    the last pitch of the analysis, rounded to whole hertz (classic
//               listening: folded into 220-440; precise: the fundamental)
//   accelerate, steering   the drive input's values
//   speed       the kart's speed, world units per second
//   lap         the racer's current lap (0 before the first crossing)
//   checkpoint  the index of the checkpoint the racer must cross next
//
// A column whose source is not linked stays empty. Each row shows the state
// as the step begins (the components' fixed updates run before the physics).
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "game/kart/IInput.h"
#include "game/kart/IKartInfo.h"
#include "game/track/IRacer.h"
#include "game/voice/StaffReader.h"

namespace engine {
class Microphone;
class MidiInput;
}
namespace KartGame::KartSystems {
class KeyboardInput;
}

namespace game {

struct TraceRow {
    double time = 0;  // s
    std::optional<double> mic;  // s
    std::string note;
    std::optional<int> heardHz;
    std::optional<float> accelerate;
    std::optional<float> steering;
    std::optional<float> speed;
    std::optional<int> lap;
    std::optional<int> checkpoint;
};

inline constexpr const char* kTraceHeader = "time_s,mic_s,note_shown,heard_hz,accelerate,steering,speed,lap,checkpoint";
std::string FormatTraceRow(const TraceRow& row);

// The file a trace goes to. It outlives scenes (a restart reloads the scene
// and its recorder; the trace goes on). A failed write is remembered and
// reported by Close, never lost silently.
class TraceFile {
public:
    static engine::Result<std::unique_ptr<TraceFile>> Open(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void Write(const TraceRow& row);
    long long rows() const { return m_Rows; }
    // Flushes and closes; the first failure of any write, or of the close.
    engine::Status Close();

private:
    TraceFile(std::FILE* file, std::string path) : m_File(file), m_Path(std::move(path)) {}
    void Fail(const char* what);

    std::FILE* m_File;
    std::string m_Path;
    std::string m_Error;
    long long m_Rows = 0;
};

class TraceRecorder : public engine::Component {
public:
    TraceFile* file = nullptr;  // not owned
    // Sources, all optional.
    const engine::Microphone* microphone = nullptr;
    // A MIDI file played into the note input: mic_s is its clock.
    const engine::MidiInput* midiTake = nullptr;
    const KartGame::KartSystems::KeyboardInput* voice = nullptr;  // heard pitch, and the rate for mic_s
    const KartGame::KartSystems::IInput* input = nullptr;
    KartGame::KartSystems::StaffObjects staff;
    const KartGame::KartSystems::IKartInfo* kart = nullptr;
    const KartGame::Track::IRacer* racer = nullptr;
    // The index of the racer's next checkpoint, or nothing.
    std::function<std::optional<int>()> checkpoint;

    // The row for the moment `time`.
    TraceRow Sample(double time) const;

protected:
    void FixedUpdate() override;
};

}  // namespace game
