#pragma once
// What the default microphone hears when it is not a sound card: a recording
// or a synthesized singer. A capture source is pulled for samples just before
// each block of output is mixed, so it runs at the output device's pace: on
// the audio thread with a real device, in step with the engine's unscaled
// clock with the offline device. Game-time state (a recording played in game
// time, a singer whose note is chosen by the game) is updated on the main
// thread once a frame through OnFrame.
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"

namespace engine {

class Time;

class ICaptureSource {
public:
    virtual ~ICaptureSource() = default;
    // The name the microphone lists it under.
    virtual std::string deviceName() const = 0;
    // The next out.size() mono samples at sampleRate Hz.
    virtual void Generate(std::span<float> out, int sampleRate) = 0;
    // Main thread, once a frame, before that frame's audio is produced.
    virtual void OnFrame(const Time&) {}
    // False while it cannot be recorded from, as a headset that is unplugged:
    // the microphone then lists nothing, and a running capture ends.
    virtual bool connected() const { return true; }
};

// A recording as the microphone. Real time: it plays on at the device's pace
// whatever the game does. Game time: it advances only as game time does, so a
// paused game hears silence and the recording resumes where it stopped (for
// headless runs whose notes must line up with the race).
class WavCapture : public ICaptureSource {
public:
    enum class Clock { Real, Game };

    // Channel 0 of the recording; resampled (linearly) when its rate differs
    // from the rate asked for.
    WavCapture(SoundData recording, Clock clock, bool loop, std::string name = "Recording");
    static Result<std::shared_ptr<WavCapture>> Open(const std::string& path, Clock clock, bool loop);

    std::string deviceName() const override { return m_Name; }
    void Generate(std::span<float> out, int sampleRate) override;
    void OnFrame(const Time& time) override;
    // Seconds of the recording played so far.
    double position() const;
    bool finished() const;

private:
    std::string m_Name;
    std::vector<float> m_Samples;
    int m_Rate;
    Clock m_Clock;
    bool m_Loop;
    mutable std::mutex m_Mutex;
    double m_Position = 0;  // in recording samples
    // Game time not yet played, in seconds: added by OnFrame, spent by Generate.
    double m_GameBudget = 0;
};

}  // namespace engine
