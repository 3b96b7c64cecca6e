#pragma once
// The sound card through SDL2: default playback device (float, stereo), and
// capture from the default microphone. SDL calls both back on its own audio
// threads.
#include <memory>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice : public IAudioDevice {
public:
    // Initialises SDL's audio; an error when there is no audio driver at all.
    static Result<std::unique_ptr<SdlAudioDevice>> Create(int wantedRate = 48000);
    ~SdlAudioDevice() override;

    Status Open(IAudioRenderer& renderer) override;
    void Close() override;
    int sampleRate() const override { return m_Rate; }
    int channels() const override { return m_Channels; }
    std::vector<std::string> captureDeviceNames() const override;
    Result<std::unique_ptr<ICaptureStream>> OpenCapture(const std::string& name, int frequency,
                                                       CaptureSink sink) override;

private:
    explicit SdlAudioDevice(int wantedRate) : m_Rate(wantedRate) {}
    static void Callback(void* self, unsigned char* stream, int bytes);

    int m_Rate;
    int m_Channels = 2;
    unsigned m_Device = 0;
    IAudioRenderer* m_Renderer = nullptr;
};

}  // namespace engine
