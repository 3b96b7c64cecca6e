#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace engine {

void Time::SetTimeScale(float scale) {
    NK_ASSERT(scale >= 0, "time scale must not be negative");
    m_TimeScale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    NK_ASSERT(seconds > 0, "fixed step must be longer than 0");
    m_FixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
    NK_ASSERT(seconds > 0, "frame cap must be longer than 0");
    m_MaximumDeltaTime = seconds;
}

void Time::BeginFrame(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    ++m_FrameCount;
    m_UnscaledDeltaTime = static_cast<float>(realSeconds);
    m_UnscaledTime += realSeconds;
    double scaled = std::min(realSeconds, static_cast<double>(m_MaximumDeltaTime)) * m_TimeScale;
    m_DeltaTime = static_cast<float>(scaled);
    m_Time += scaled;
}

bool Time::BeginNextFixedStep() {
    // A frame of exactly one step length must run exactly one step even when the
    // two sums of doubles differ in their last bits; hence the small tolerance.
    const double step = m_FixedDeltaTime;
    if (m_Time - m_FixedTime < step - 1e-9) return false;
    m_FixedTime += step;
    m_InFixedStep = true;
    return true;
}

}  // namespace engine
