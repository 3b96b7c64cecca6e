#include "game/voice/PreciseCheck.h"

namespace KartGame::KartSystems {

void PreciseCheck::Prepare(int blockSize, int sampleRate) {
    m_Detector.Prepare(blockSize, sampleRate);
    m_Evidence.Prepare(blockSize);
}

float PreciseCheck::Check(std::span<const float> block, int sampleRate) {
    m_Heard = m_Detector.Detect(block, sampleRate);
    // The newest 10 ms fallen silent: the note is over, whatever the older samples say.
    const bool faded = FadedAtEnd(block, static_cast<std::size_t>(sampleRate / 100));
    if (faded) m_Heard = {};
    m_Continued = m_Continuation && !faded && m_Held.WouldMiss(m_Heard) &&
                  m_Evidence.Stands(block, m_Held.hz(), sampleRate);
    return m_Held.Feed(m_Heard, m_Continued);
}

}  // namespace KartGame::KartSystems
