/*
 * Holds each key's down flag, its pitch when pressed and a rising press number, so that when the
 * newest key goes up, the next newest still down sounds again.
 */
#include "game/voice/PianoKeys.h"

#include <algorithm>

namespace KartGame::KartSystems {

// The first key at octave 4 gives 12 * 5 + 0 = 60, the last at octave 7 gives 12 * 8 + 12 = 108.
int PianoKeys::PitchOf(std::size_t key) const { return 12 * (m_Octave + 1) + kPianoKeys[key].semitone; }

void PianoKeys::Press(std::size_t key) {
    if (key >= m_Held.size() || m_Held[key].down) return;
    m_Held[key] = {true, PitchOf(key), ++m_Presses};
}

void PianoKeys::Release(std::size_t key) {
    if (key < m_Held.size()) m_Held[key].down = false;
}

void PianoKeys::OctaveDown() { m_Octave = std::max(kLowestOctave, m_Octave - 1); }
void PianoKeys::OctaveUp() { m_Octave = std::min(kHighestOctave, m_Octave + 1); }
void PianoKeys::ReleaseAll() {
    for (Held& h : m_Held) h.down = false;
}

std::optional<std::size_t> PianoKeys::LitKey() const {
    std::optional<std::size_t> lit;
    for (std::size_t i = 0; i < m_Held.size(); ++i)
        if (m_Held[i].down && (!lit || m_Held[i].order > m_Held[*lit].order)) lit = i;
    return lit;
}

std::optional<int> PianoKeys::Sounding() const {
    const std::optional<std::size_t> lit = LitKey();
    if (!lit) return std::nullopt;
    return m_Held[*lit].pitch;
}

}  // namespace KartGame::KartSystems
