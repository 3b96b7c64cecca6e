/*
 * Records into a mono clip from either the device's capture stream or a capture source. Start
 * creates a Capture and publishes it under the audio system's mutex. A stream then writes to it
 * through its callback, while a source is pulled by ProduceLocked as output is mixed; both end in
 * Capture::Write. End withdraws the Capture, and the clip lives on with whoever holds it.
 */
#include "engine/audio/Microphone.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace engine {

// Writes in runs that stop at the clip's end. In a looping clip of 48000 frames at position 47900,
// 300 samples become a run of 100, then 200 from the start, leaving position 200. The clip must
// not be empty or the loop would not advance; Start's limits ensure at least 1000 frames.
void Microphone::Capture::Write(const float* samples, int count) {
    if (!recording.load(std::memory_order_relaxed)) return;
    int pos = position.load(std::memory_order_relaxed);
    const int frames = clip->frames();
    for (int done = 0; done < count;) {
        const int run = std::min(count - done, frames - pos);
        clip->WriteChannel(pos, 0, samples + done, run);
        done += run;
        pos += run;
        if (pos == frames) {
            if (!loop) {
                recording.store(false, std::memory_order_relaxed);
                // Counts only what fitted. The position stays at the clip's length here instead of
                // wrapping to 0.
                total.fetch_add(done, std::memory_order_relaxed);
                position.store(pos, std::memory_order_release);
                return;
            }
            pos = 0;
        }
    }
    total.fetch_add(count, std::memory_order_relaxed);
    // The release store pairs with the acquire load in GetPosition: a reader that sees this
    // position also sees the samples written before it.
    position.store(pos, std::memory_order_release);
}

Microphone::~Microphone() { m_Stream.reset(); }

void Microphone::UseCaptureDevice() {
    // Ends the running capture while its kind is still set; the new choice takes effect with the
    // next Start.
    End();
    std::lock_guard lock(m_System.mutex());
    m_Kind = Kind::Device;
    m_Source.reset();
}

void Microphone::UseCaptureSource(std::shared_ptr<ICaptureSource> source) {
    End();
    std::lock_guard lock(m_System.mutex());
    m_Kind = source ? Kind::Source : Kind::Nothing;
    m_Source = std::move(source);
}

void Microphone::UseNothing() { UseCaptureSource(nullptr); }

std::vector<std::string> Microphone::devices() const {
    switch (m_Kind) {
        case Kind::Device: return m_System.device().captureDeviceNames();
        case Kind::Source:
            if (m_Source->connected()) return {m_Source->deviceName()};
            break;
        case Kind::Nothing: break;
    }
    return {};
}

bool Microphone::Matches(const std::string& deviceName) const {
    // Matches even when nothing is listed, so End() still cleans up after a device has vanished.
    if (deviceName.empty()) return true;
    auto names = devices();
    return std::find(names.begin(), names.end(), deviceName) != names.end();
}

Result<std::shared_ptr<AudioClip>> Microphone::Start(const std::string& deviceName, bool loop, int lengthSeconds,
                                                     int frequency) {
    // These limits also keep the clip's length within an int: 3600 x 192000 is 691200000. A
    // request refused here leaves a running capture alone.
    if (lengthSeconds < 1 || lengthSeconds > 3600) return Error{"a capture clip lasts 1 s to an hour"};
    if (frequency < 1000 || frequency > 192000) return Error{"a capture rate lies between 1 and 192 kHz"};
    auto names = devices();
    if (names.empty()) return Error{"no microphone"};
    if (!Matches(deviceName)) return Error{"no microphone named \"" + deviceName + "\""};
    End();

    auto capture = std::make_shared<Capture>();
    capture->clip = AudioClip::Create("Microphone", lengthSeconds * frequency, 1, frequency);
    capture->loop = loop;
    // Set before the stream opens, because Write drops samples while it is false.
    capture->recording.store(true);

    if (m_Kind == Kind::Device) {
        // The callback shares ownership of the capture, so it can still write safely to it until
        // the stream is gone.
        auto stream = m_System.device().OpenCapture(deviceName.empty() ? names.front() : deviceName, frequency,
                                                    [capture](const float* s, int n) { capture->Write(s, n); });
        if (!stream) return Error{stream.error()};
        std::lock_guard lock(m_System.mutex());
        m_Stream = std::move(stream.value());
        m_Capture = capture;
    } else {
        std::lock_guard lock(m_System.mutex());
        // ProduceLocked needs a buffer that is not empty, or its loop would not end.
        m_Scratch.assign(4096, 0.0f);
        m_PullRemainder = 0;
        m_Capture = capture;
    }
    return capture->clip;
}

void Microphone::End(const std::string& deviceName) {
    if (!Matches(deviceName)) return;
    std::unique_ptr<ICaptureStream> stream;
    {
        std::lock_guard lock(m_System.mutex());
        stream = std::move(m_Stream);
        if (m_Capture) m_Capture->recording.store(false);
        m_Capture.reset();
    }
    stream.reset();  // outside the lock: closing waits for the capture callback
}

bool Microphone::IsRecording(const std::string& deviceName) const {
    if (!Matches(deviceName)) return false;
    std::lock_guard lock(m_System.mutex());
    // A lost device is noticed here, when somebody asks, and the flag then stays false for this
    // capture.
    if (m_Stream && m_Stream->lost() && m_Capture) m_Capture->recording.store(false);
    return m_Capture && m_Capture->recording.load();
}

int Microphone::GetPosition(const std::string& deviceName) const {
    if (!Matches(deviceName)) return 0;
    std::lock_guard lock(m_System.mutex());
    return m_Capture ? m_Capture->position.load(std::memory_order_acquire) : 0;
}

std::int64_t Microphone::framesCaptured() const {
    std::lock_guard lock(m_System.mutex());
    return m_Capture ? m_Capture->total.load() : 0;
}

void Microphone::OnFrame(const Time& time) {
    std::shared_ptr<ICaptureSource> source;
    {
        std::lock_guard lock(m_System.mutex());
        // The copy keeps the source alive while OnFrame runs without the audio system's mutex, so
        // the mix need not wait for it.
        source = m_Source;
    }
    if (source) source->OnFrame(time);
}

void Microphone::ProduceLocked(int outputFrames, int outputRate) {
    if (m_Kind != Kind::Source || !m_Source || !m_Capture || !m_Capture->recording.load()) return;
    if (!m_Source->connected()) {  // unplugged: the capture ends, as a lost device's does
        m_Capture->recording.store(false);
        return;
    }
    const int rate = m_Capture->clip->frequency();
    // The capture runs at its own rate, paced by the output: carry the fraction.
    const double exact = static_cast<double>(outputFrames) * rate / outputRate + m_PullRemainder;
    // For 1024 output frames at 48000 Hz, a 44100 Hz capture is due 940.8 samples: 940 now, and
    // the 0.8 carried over makes the next block 941.
    int count = static_cast<int>(std::floor(exact));
    m_PullRemainder = exact - count;
    while (count > 0) {
        // High capture rates can exceed the buffer: 1024 frames at 44100 Hz call for 4458 samples
        // at 192000 Hz, pulled as 4096 and 362.
        const int n = std::min<int>(count, static_cast<int>(m_Scratch.size()));
        std::span<float> block(m_Scratch.data(), static_cast<std::size_t>(n));
        m_Source->Generate(block, rate);
        m_Capture->Write(block.data(), n);
        count -= n;
    }
}

}  // namespace engine
