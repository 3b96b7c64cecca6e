#pragma once
// The press latch IInput promises, in one place for every producer of input:
// a press raised in a frame stays raised until the first frame after a fixed
// physics step, so that every fixed step in between sees it, however frames
// and fixed steps interleave.
//
// Its owner calls, every frame, BeginFrame() and then Press(...) with that
// frame's presses (clearing comes first, so a press in the very frame that
// clears survives), and OnFixedStep() in every fixed step.

namespace KartGame::KartSystems {

class PressLatch {
public:
    void BeginFrame() {
        if (!m_FixedStepSince) return;
        m_Hop = m_Boost = m_Fire = false;
        m_FixedStepSince = false;
    }
    void Press(bool hop, bool boost, bool fire) {
        m_Hop = m_Hop || hop;
        m_Boost = m_Boost || boost;
        m_Fire = m_Fire || fire;
    }
    void OnFixedStep() { m_FixedStepSince = true; }

    bool hop() const { return m_Hop; }
    bool boost() const { return m_Boost; }
    bool fire() const { return m_Fire; }

private:
    bool m_Hop = false;
    bool m_Boost = false;
    bool m_Fire = false;
    bool m_FixedStepSince = false;  // a fixed step ran since the last clearing
};

}  // namespace KartGame::KartSystems
