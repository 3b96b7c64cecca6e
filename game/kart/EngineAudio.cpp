/*
 * Synthesizes an engine note by restarting four short sounds in turn, faster as the kart speeds
 * up. Awake builds the sample buffers and the noise table, and OnEnable attaches the audio
 * callback that reads them, so the buffers must be complete by then. Update turns the kart's speed
 * into a smoothed fraction, its change and a gate, and passes them over in atomics. The callback
 * derives volume and stroke interval from them once per block, then advances its own clock sample
 * by sample, firing strokes and mixing them into the block.
 */
#include "game/kart/EngineAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace KartGame::KartSystems {

// ---- Stroke ----

void EngineAudio::Stroke::Init(engine::IRandom& random) {
    if (!clip) {
        buffer.resize(k_ToneSamples);
        for (int i = 0; i < k_ToneSamples; ++i) {
            // Radians per sample of 440 / 44100: about 70 Hz at 44.1 kHz, a low hum.
            const float noise = 0.05f * static_cast<float>(random.Range(-1, 1));
            buffer[static_cast<std::size_t>(i)] = std::sin(static_cast<float>(i) * (1.0f / 44100.0f) * 440.0f) + noise;
        }
        return;
    }
    // Interleaved as the clip holds them; the stroke clips are mono.
    const int frames = clip->frames();
    // Sized in samples, not frames, to hold all channels.
    buffer.resize(static_cast<std::size_t>(frames) * clip->channels());
    clip->GetData(buffer, 0);
}

float EngineAudio::Stroke::Sample() {
    // Once played out, the position stays at the end and the stroke is silent until Reset.
    if (position >= 0 && position < static_cast<int>(buffer.size()))
        return buffer[static_cast<std::size_t>(position++)] * gain;
    return 0;
}

// ---- EngineAudio ----

EngineAudio::Stroke& EngineAudio::StrokeAt(int index) {
    switch (index) {
        case 0: return intake;
        case 1: return compression;
        case 2: return combustion;
        default: return exhaust;
    }
}

void EngineAudio::Awake() {
    m_KartInfo = kartInfo.Resolve();
    if (!m_KartInfo)
        engine::Log::Warning("EngineAudio on \"" + gameObject().name() +
                             "\": kartInfo does not implement IKartInfo; the engine idles");

    std::unique_ptr<engine::IRandom> random = engine().random().NewSource();
    // Each entry is -1 or 0, since the integer range leaves out its upper end.
    for (float& r : m_RandomBuffer) r = static_cast<float>(random->Range(-1, 1));
    for (int s = 0; s < 4; ++s) StrokeAt(s).Init(*random);

    m_Time = 0;
    m_Stroke = 0;
    const engine::AudioSystem* audio = engine::AudioOf(*this);
    m_SecondsPerSample = 1.0 / (audio ? audio->outputSampleRate() : 48000);
}

void EngineAudio::OnEnable() {
    m_Source = GetComponent<engine::AudioSource>();
    if (!m_Source) {
        engine::Log::Warning("EngineAudio on \"" + gameObject().name() + "\": no AudioSource on the object; silent");
        return;
    }
    m_Source->AddFilter(this);
}

void EngineAudio::OnDisable() {
    // Under the mixer's lock: once this returns the callback is not running
    // and never runs again for this component.
    if (m_Source) m_Source->RemoveFilter(this);
    m_Source = nullptr;
}

void EngineAudio::Update() {
    float rpm = 0;
    if (m_KartInfo) rpm = m_KartInfo->LocalSpeed() / m_KartInfo->CurrentStats().topSpeed;
    // A top speed of 0 (or a broken speed) would poison the smoothing for good.
    if (!std::isfinite(rpm)) rpm = 0;
    RPM = rpm;

    const float last = m_LastRPM.load(std::memory_order_relaxed);
    // Measured against the smoothed value before it moves, so it is negative while the kart slows
    // down.
    m_DeltaRPM.store(RPM - last, std::memory_order_relaxed);
    // A frame of 10 ms or longer takes the new value at once; one of 5 ms moves half the way.
    const float t = std::clamp(time().deltaTime() * 100.0f, 0.0f, 1.0f);
    m_LastRPM.store(last + (RPM - last) * t, std::memory_order_relaxed);
    // Any time scale below 1, slow motion as well as a pause, closes the gate.
    m_Volume.store(time().timeScale() < 1 ? 0.0f : 1.0f, std::memory_order_relaxed);
}

void EngineAudio::OnAudioFilterRead(std::span<float> data, int channels) {
    if (channels != 2) return;

    const float lastRPM = m_LastRPM.load(std::memory_order_relaxed);
    const float slowing = m_DeltaRPM.load(std::memory_order_relaxed) < 0 ? 1.0f : 0.0f;
    const float gate = m_Volume.load(std::memory_order_relaxed);
    // Cubing holds the note low for longer: half speed counts as 0.125.
    float x = usePow ? lastRPM * lastRPM * lastRPM : lastRPM;
    x = std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
    const float volume = minVolume + (maxVolume - minVolume) * x;
    // With the defaults, 900 rpm gives 30 strokes a second, about 33 ms apart, and 10000 rpm gives
    // one every 3 ms.
    const float rpm = minRPM + (maxRPM - minRPM) * x;
    // Four strokes per two revolutions.
    const double interval = 1.0 / (2.0 * rpm / 60.0);

    // Drops an odd last sample, so data[i + 1] stays inside the block.
    const std::size_t samples = data.size() - data.size() % 2;
    for (std::size_t i = 0; i < samples; i += 2) {
        m_Time += m_SecondsPerSample;
        const float noise = m_RandomBuffer[i % k_RandomValues] * lumpyCamFactor;
        // Restarts the stroke that is due, then moves m_Stroke on to the one after it. Below,
        // m_Stroke thus names the next stroke to fire: 1, compression, once intake has started.
        if (m_NextStrokeTime <= m_Time) {
            StrokeAt(m_Stroke).Reset();
            m_Stroke = (m_Stroke + 1) % 4;
            m_Damper = 0;
            // The noise is 0 or negative: a stroke comes early, never late, and only while slowing.
            m_NextStrokeTime += interval + interval * noise * slowing;
        }

        // All four are drawn on each pass, so every sound keeps advancing whichever side it is
        // mixed into.
        const float in = intake.Sample();
        const float co = compression.Sample();
        const float cb = combustion.Sample();
        const float ex = exhaust.Sample();
        float l = 0, r = 0;
        // The stroke about to fire is scaled by the noise, which is 0 or -0.05 by default, so what
        // remains of its last firing is nearly muted. The others play in full, and the sides they
        // go to change with each stroke.
        switch (m_Stroke) {
            case 0: l = noise * in + cb; r = co + ex; break;
            case 1: l = noise * co + ex; r = in + cb; break;
            case 2: l = noise * cb + ex; r = in + co; break;
            default: l = in + co; r = cb + noise * ex; break;
        }

        // Climbs from 0 after each stroke, so at 0.1 the output moves from the previous sample to
        // the new mix over ten samples instead of jumping, which would click.
        m_Damper = std::min(m_Damper + strokeDamping, 1.0f);
        const float sL = std::clamp(volume * (m_LastSampleL + (l - m_LastSampleL) * m_Damper), -1.0f, 1.0f);
        const float sR = std::clamp(volume * (m_LastSampleR + (r - m_LastSampleR) * m_Damper), -1.0f, 1.0f);
        // Each side also gets three quarters of the other, which narrows the stereo image. The
        // gate multiplies what the block already held too, so a closed gate silences the whole
        // block.
        data[i] = (data[i] + sL + 0.75f * sR) * gate;
        data[i + 1] = (data[i + 1] + sR + 0.75f * sL) * gate;
        m_LastSampleL = sL;
        m_LastSampleR = sR;
    }
}

}  // namespace KartGame::KartSystems
