#pragma once
// The default microphone: captures into a looping clip and reports how far
// it has written. What it hears is chosen by whoever runs the game: the sound
// card's capture device, a recording or the synthesized singer, or nothing.
//
// The desktop has no runtime recording permission; the stand-in grants it
// whenever there is something to record from, and refuses it when there is
// no capture device at all (the game then says so, plays on without voice and
// asks again now and then). A device that goes away while recording (a headset
// unplugged) ends the capture: IsRecording turns false, and a new Start
// records again once a device is back.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/CaptureSource.h"
#include "engine/core/Result.h"

namespace engine {

class AudioSystem;
class Time;

class Microphone {
public:
    explicit Microphone(AudioSystem& system) : m_System(system) {}
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    // What the microphone hears from the next Start on. The sound card's
    // default capture device is the default with a real audio device.
    void UseCaptureDevice();
    void UseCaptureSource(std::shared_ptr<ICaptureSource> source);
    void UseNothing();

    // Names of what can be recorded from; empty when there is no microphone.
    std::vector<std::string> devices() const;
    bool HasUserAuthorization() const { return !devices().empty(); }
    // Nothing to ask on the desktop; kept so that callers read like the platform's flow.
    void RequestUserAuthorization() {}

    // Starts capture into a new clip of lengthSeconds x frequency mono frames;
    // an empty name is the default device. With loop the clip is overwritten
    // from the start when full; without, capture stops there. A running
    // capture is ended first.
    Result<std::shared_ptr<AudioClip>> Start(const std::string& deviceName, bool loop, int lengthSeconds,
                                             int frequency);
    void End(const std::string& deviceName = "");
    // False once the capture has ended: its clip was full (without loop), End
    // was called, or the device went away.
    bool IsRecording(const std::string& deviceName = "") const;
    // Frames written into the clip so far, wrapped within the clip's length.
    int GetPosition(const std::string& deviceName = "") const;
    // Frames captured since Start, not wrapped.
    std::int64_t framesCaptured() const;

private:
    friend class AudioSystem;
    struct Capture {
        std::shared_ptr<AudioClip> clip;
        bool loop = true;
        std::atomic<int> position{0};
        std::atomic<bool> recording{false};
        std::atomic<std::int64_t> total{0};
        void Write(const float* samples, int count);
    };
    enum class Kind { Device, Source, Nothing };

    // Audio system's mutex held: pull `outputFrames` frames' worth of samples
    // from a capture source.
    void ProduceLocked(int outputFrames, int outputRate);
    void OnFrame(const Time& time);
    bool Matches(const std::string& deviceName) const;

    AudioSystem& m_System;
    Kind m_Kind = Kind::Nothing;
    std::shared_ptr<ICaptureSource> m_Source;
    std::shared_ptr<Capture> m_Capture;
    std::unique_ptr<ICaptureStream> m_Stream;
    std::vector<float> m_Scratch;
    double m_PullRemainder = 0;
};

}  // namespace engine
