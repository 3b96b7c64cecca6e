#pragma once
// FFTW's planner is not thread-safe: every plan of ours is made and destroyed
// under this one lock, whichever analyser owns it.
#include <mutex>

namespace engine {
std::mutex& FftwPlannerMutex();
}  // namespace engine
