#pragma once
// A mixer group with exposed float parameters, set by name. "masterVolume"
// (decibels, 0 at creation) scales every source routed to the group on its
// way to the speakers; it never changes what the source itself reports
// (output samples, spectrum), so muting the echo of the microphone leaves the
// pitch analysis untouched.
#include <atomic>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class AudioMixer {
public:
    static constexpr std::string_view kMasterVolume = "masterVolume";
    // Decibels at or below this are silence (not a faint 1e-4).
    static constexpr float kSilentDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    explicit AudioMixer(std::string name = "Master");

    const std::string& name() const { return m_Name; }
    // False (and nothing changes) for a parameter the mixer does not expose or
    // a value that is not a number. Volumes are kept within -80 .. +20 dB.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    // Main thread, before audio runs.
    void ExposeParameter(std::string parameter, float value);

    // Linear gain from "masterVolume", safe to read on the audio thread.
    float gain() const { return m_Gain.load(std::memory_order_relaxed); }
    static float DbToGain(float db);

private:
    std::string m_Name;
    std::map<std::string, float, std::less<>> m_Parameters;
    std::atomic<float> m_Gain{1.0f};
};

}  // namespace engine
