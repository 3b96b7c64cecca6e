#pragma once
// White noise for generated test and bench audio: xorshift64, its top 24
// bits as a float in [-1, 1). The same seed gives the same noise, so a
// corpus or a fixture is the same in every run.
#include <cstdint>

namespace testing_support {

struct WhiteNoise {
    std::uint64_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<float>(state >> 40) / static_cast<float>(1 << 23) - 1.0f;
    }
};

}  // namespace testing_support
