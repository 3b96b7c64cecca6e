/*
 * Supplies random integers from a clock-seeded engine, a fixed seed or a scripted queue.
 * RandomSources hides the choice behind one factory, which NewSource and shared() both call, so
 * replacing the factory switches both. For a seed or a script, the factory returns thin forwarding
 * wrappers around one common source, and separate owners then take turns drawing from a single
 * sequence.
 */
#include "engine/core/Random.h"

#include <chrono>

#include "engine/core/Assert.h"

namespace engine {

int SeededRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: Range(0, 3) yields 0, 1 or 2. The
    // early return keeps its bounds in order and consumes nothing from the engine.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(m_Engine);
}

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
    NK_ASSERT(!m_Draws.empty(), "ScriptedRandom: no draw left");
    int value = m_Draws.front();
    m_Draws.pop_front();
    NK_ASSERT(value >= minInclusive && (value < maxExclusive || maxExclusive <= minInclusive),
              "ScriptedRandom: draw outside the asked range");
    return value;
}

namespace {
// Forwards to a shared source so that many owners can draw from one script or sequence.
class SharedRandom : public IRandom {
public:
    explicit SharedRandom(std::shared_ptr<IRandom> inner) : m_Inner(std::move(inner)) {}
    int Range(int lo, int hi) override { return m_Inner->Range(lo, hi); }

private:
    std::shared_ptr<IRandom> m_Inner;
};
}  // namespace

RandomSources::RandomSources() {
    SetFactory([] {
        auto seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        return std::make_unique<SeededRandom>(seed);
    });
}

IRandom& RandomSources::shared() {
    if (!m_Shared) m_Shared = m_Factory();
    return *m_Shared;
}

void RandomSources::SetFactory(Factory factory) {
    m_Factory = std::move(factory);
    // The next shared() call builds from the new factory. A reference obtained from shared()
    // earlier dangles from here on, so callers must not keep one across a factory change.
    m_Shared.reset();
}

void RandomSources::UseSeed(std::uint64_t seed) {
    auto sequence = std::make_shared<SeededRandom>(seed);
    SetFactory([sequence] { return std::make_unique<SharedRandom>(sequence); });
}

void RandomSources::UseScript(std::shared_ptr<ScriptedRandom> script) {
    SetFactory([script] { return std::make_unique<SharedRandom>(script); });
}

}  // namespace engine
