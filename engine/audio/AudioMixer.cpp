/*
 * Keeps named parameters in a map for the caller and mirrors the master volume, converted to
 * linear gain, in an atomic, so that a reader of the gain never touches the map.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer::AudioMixer(std::string name) : m_Name(std::move(name)) {
    m_Parameters.emplace(std::string(kMasterVolume), 0.0f);
}

float AudioMixer::DbToGain(float db) {
    if (db <= kSilentDb) return 0.0f;
    // 20 dB is a factor of ten in amplitude: -20 gives 0.1, 0 gives 1, +20 gives 10.
    return std::pow(10.0f, db / 20.0f);
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    auto it = m_Parameters.find(parameter);
    if (it == m_Parameters.end() || std::isnan(value)) return false;
    if (parameter == kMasterVolume) {
        value = std::clamp(value, kSilentDb, kMaxDb);
        m_Gain.store(DbToGain(value), std::memory_order_relaxed);
    }
    it->second = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    auto it = m_Parameters.find(parameter);
    if (it == m_Parameters.end()) return false;
    value = it->second;
    return true;
}

void AudioMixer::ExposeParameter(std::string parameter, float value) {
    // SetFloat refuses names that are not in the map, so the entry has to exist first.
    m_Parameters[parameter] = 0.0f;
    SetFloat(parameter, value);
}

}  // namespace engine
