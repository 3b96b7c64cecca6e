#pragma once
// Where the mixed sound goes and where the microphone's comes from.
//
// A device calls its renderer for each block of output: on the audio thread
// for a sound card, on the main thread for the offline device, which has no
// sound card and renders exactly as many frames as the engine's unscaled clock
// has advanced (simulated in headless runs, so a run repeats exactly; unscaled,
// so the microphone does not slow down while the game is paused).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class IAudioRenderer {
public:
    virtual ~IAudioRenderer() = default;
    // Fills `interleaved` (frames x channels) with the next block of output.
    virtual void Render(std::span<float> interleaved, int frames) = 0;
};

// An open capture device; closing it (destruction) waits for its callback to finish.
class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;
    // True once the device has gone (a headset unplugged): it sends nothing more.
    virtual bool lost() const { return false; }
};

class IAudioDevice {
public:
    using CaptureSink = std::function<void(const float* mono, int count)>;

    virtual ~IAudioDevice() = default;
    // Starts calling the renderer. The device keeps the reference until Close.
    virtual Status Open(IAudioRenderer& renderer) = 0;
    virtual void Close() = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;

    // Capture devices the platform knows; empty when there is no microphone.
    virtual std::vector<std::string> captureDeviceNames() const = 0;
    // Mono float capture at `frequency` Hz; `sink` is called on the capture thread.
    virtual Result<std::unique_ptr<ICaptureStream>> OpenCapture(const std::string& name, int frequency,
                                                               CaptureSink sink) = 0;

    // True for a device that renders only when told to, in step with the engine's clock.
    virtual bool pacedByEngine() const { return false; }
    // Renders `frames` more frames now (paced devices only).
    virtual void RenderFrames(std::int64_t) {}
};

// No sound card: renders on the main thread when the engine's clock says so,
// and keeps the latest second of what would have reached the speakers.
class OfflineAudioDevice : public IAudioDevice {
public:
    explicit OfflineAudioDevice(int sampleRate = 48000, int channels = 2);

    Status Open(IAudioRenderer& renderer) override;
    void Close() override { m_Renderer = nullptr; }
    int sampleRate() const override { return m_Rate; }
    int channels() const override { return m_Channels; }
    std::vector<std::string> captureDeviceNames() const override { return {}; }
    Result<std::unique_ptr<ICaptureStream>> OpenCapture(const std::string&, int, CaptureSink) override {
        return Error{"the offline audio device has no capture devices"};
    }
    bool pacedByEngine() const override { return true; }
    void RenderFrames(std::int64_t frames) override;

    std::int64_t framesRendered() const { return m_Rendered; }
    // The latest `frames` frames of one output channel, oldest first (zeros before the start).
    std::vector<float> LatestOutput(int frames, int channel = 0) const;

private:
    static constexpr int kChunk = 1024;
    int m_Rate;
    int m_Channels;
    IAudioRenderer* m_Renderer = nullptr;
    std::vector<float> m_Block;
    std::vector<float> m_Tap;  // ring of m_Rate frames x channels
    std::size_t m_TapWrite = 0;
    std::int64_t m_Rendered = 0;
};

}  // namespace engine
