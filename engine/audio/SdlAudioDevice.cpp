/*
 * Connects SDL's audio callbacks to the engine: playback asks a renderer to fill SDL's buffer, and
 * capture hands SDL's buffer to a sink. Each static callback gets its object back from the
 * userdata pointer, so that object must stay at one address while its device is open. Devices open
 * paused and are started only once their fields are set. Closing waits for a running callback,
 * which makes the teardown order matter.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

namespace engine {
namespace {

class SdlCaptureStream : public ICaptureStream {
public:
    explicit SdlCaptureStream(IAudioDevice::CaptureSink sink) : m_Sink(std::move(sink)) {}
    ~SdlCaptureStream() override {
        if (m_Device) SDL_CloseAudioDevice(m_Device);  // waits for a running callback
    }
    // SDL stops a device it has lost; we never pause or stop ours ourselves.
    bool lost() const override { return m_Device == 0 || SDL_GetAudioDeviceStatus(m_Device) == SDL_AUDIO_STOPPED; }
    static void Callback(void* self, Uint8* stream, int bytes) {
        auto* me = static_cast<SdlCaptureStream*>(self);
        // Capture is opened as mono float, so the number of floats is also the number of samples:
        // 2048 bytes give 512.
        me->m_Sink(reinterpret_cast<const float*>(stream), bytes / static_cast<int>(sizeof(float)));
    }
    SDL_AudioDeviceID m_Device = 0;

private:
    IAudioDevice::CaptureSink m_Sink;
};

}  // namespace

Result<std::unique_ptr<SdlAudioDevice>> SdlAudioDevice::Create(int wantedRate) {
    // On failure no object exists yet, so the destructor's SDL_QuitSubSystem runs only after an
    // init that succeeded.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Error{std::string("no audio driver: ") + SDL_GetError()};
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(wantedRate));
}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Status SdlAudioDevice::Open(IAudioRenderer& renderer) {
    Close();
    m_Renderer = &renderer;
    SDL_AudioSpec want{};
    want.freq = m_Rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // ~11 ms at 48 kHz
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The rate may change (the card's own); format and channels SDL converts for us.
    m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_Device == 0) return Error{std::string("no playback device: ") + SDL_GetError()};
    // The card's rate replaces the wanted one: ask for 48000, get 44100, and sampleRate() reports
    // 44100, which a later Open then requests.
    m_Rate = have.freq;
    m_Channels = have.channels;
    SDL_PauseAudioDevice(m_Device, 0);
    return Ok{};
}

void SdlAudioDevice::Close() {
    // Closed before the renderer is cleared, so no callback can still be using it afterwards.
    if (m_Device) SDL_CloseAudioDevice(m_Device);
    m_Device = 0;
    m_Renderer = nullptr;
}

void SdlAudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    auto* me = static_cast<SdlAudioDevice*>(self);
    // One frame holds a sample per channel: 4096 bytes are 1024 floats, or 512 stereo frames.
    const int frames = bytes / static_cast<int>(sizeof(float)) / me->m_Channels;
    std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(frames) * me->m_Channels);
    if (me->m_Renderer)
        me->m_Renderer->Render(out, frames);
    else
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

std::vector<std::string> SdlAudioDevice::captureDeviceNames() const {
    std::vector<std::string> names;
    // The argument 1 selects capture devices; a negative count, SDL's answer when it cannot tell,
    // leaves the list empty.
    const int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    return names;
}

Result<std::unique_ptr<ICaptureStream>> SdlAudioDevice::OpenCapture(const std::string& name, int frequency,
                                                                   CaptureSink sink) {
    auto stream = std::make_unique<SdlCaptureStream>(std::move(sink));
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlCaptureStream::Callback;
    // Moving the unique_ptr on return leaves the stream itself in place, so this pointer stays
    // valid.
    want.userdata = stream.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to exactly the rate and format asked for.
    stream->m_Device = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 1, &want, &have, 0);
    if (stream->m_Device == 0) return Error{std::string("cannot open the microphone: ") + SDL_GetError()};
    SDL_PauseAudioDevice(stream->m_Device, 0);
    return std::unique_ptr<ICaptureStream>(std::move(stream));
}

}  // namespace engine
