#pragma once
// Game time. It advances each frame by the frame's real length (capped) times
// the time scale; fixed steps run on game time, so a paused game (scale 0)
// runs no fixed step, fires no timer and resumes no timed routine.
// Kept in double inside so that long runs do not drift; read as float like
// every other time value in the game.
#include <cstdint>

namespace engine {

// Game-time instants that should meet exactly (0.2 added 25 times and 5) may
// differ in the last bits of a double: a timer or a timed routine counts as due
// this much before its instant.
inline constexpr double kDueTolerance = 1e-9;

// Durations arrive as floats written by people (0.2 s); as doubles they would be
// 0.200000003, and a timer due every 0.2 s would slip behind frames that sum to
// exactly 0.2. Rounding to the microsecond gives back what was meant.
inline double SecondsFromFloat(float seconds) {
    return static_cast<double>(static_cast<long long>(static_cast<double>(seconds) * 1e6 +
                                                      (seconds >= 0 ? 0.5 : -0.5))) /
           1e6;
}

class Time {
public:
    // Seconds of game time since the engine started.
    float time() const { return static_cast<float>(timeAsDouble()); }
    double timeAsDouble() const { return m_InFixedStep ? m_FixedTime : m_Time; }
    // Seconds of game time this frame covers; inside a fixed step, the step's length.
    float deltaTime() const { return m_InFixedStep ? m_FixedDeltaTime : m_DeltaTime; }
    float fixedDeltaTime() const { return m_FixedDeltaTime; }
    // Game time at the most recent fixed step.
    double fixedTimeAsDouble() const { return m_FixedTime; }
    // Real (wall or simulated) time, untouched by the time scale or the cap.
    float unscaledTime() const { return static_cast<float>(m_UnscaledTime); }
    double unscaledTimeAsDouble() const { return m_UnscaledTime; }
    float unscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    float timeScale() const { return m_TimeScale; }
    // Frames begun so far; the first frame is frame 1.
    std::int64_t frameCount() const { return m_FrameCount; }
    // A frame longer than this (a stall, a breakpoint) advances game time by this much only.
    float maximumDeltaTime() const { return m_MaximumDeltaTime; }
    bool inFixedStep() const { return m_InFixedStep; }

    // 0 stops game time; any value >= 0 is allowed (the menu uses 0.00001).
    void SetTimeScale(float scale);
    // Seconds of game time per fixed step; must be > 0. 0.02 by default.
    void SetFixedDeltaTime(float seconds);
    void SetMaximumDeltaTime(float seconds);

    // The engine's frame loop drives these; nothing else should.
    void BeginFrame(double realSeconds);
    // True while another fixed step is due this frame; advances fixed time by one step.
    bool BeginNextFixedStep();
    void EndFixedStep() { m_InFixedStep = false; }

private:
    double m_Time = 0;
    double m_FixedTime = 0;
    double m_UnscaledTime = 0;
    float m_DeltaTime = 0;
    float m_UnscaledDeltaTime = 0;
    float m_FixedDeltaTime = 0.02f;
    float m_TimeScale = 1;
    float m_MaximumDeltaTime = 1.0f / 3.0f;
    std::int64_t m_FrameCount = 0;
    bool m_InFixedStep = false;
};

}  // namespace engine
