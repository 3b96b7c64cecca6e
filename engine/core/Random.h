#pragma once
// Uniform pseudo-random integers through an injectable source: the game seeds
// from the clock, headless runs from a fixed seed (so a run repeats exactly),
// and tests decide every draw themselves.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>

namespace engine {

class IRandom {
public:
    virtual ~IRandom() = default;
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
};

class SeededRandom : public IRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_Engine(seed) {}
    int Range(int minInclusive, int maxExclusive) override;

private:
    std::mt19937_64 m_Engine;
};

// Hands out the queued draws in order; each draw is the value Range returns.
// A draw outside the asked range, or no draw left, is a test's own mistake and
// stops the program.
class ScriptedRandom : public IRandom {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int> draws) : m_Draws(draws) {}
    void Push(int value) { m_Draws.push_back(value); }
    int Range(int minInclusive, int maxExclusive) override;
    std::size_t remaining() const { return m_Draws.size(); }

private:
    std::deque<int> m_Draws;
};

// Where components get their random sources. The default factory seeds each new
// source from the clock; a headless run or a test installs its own.
class RandomSources {
public:
    using Factory = std::function<std::unique_ptr<IRandom>()>;

    RandomSources();
    // A fresh source, as "new Random()" would give: the game makes one per drill tick.
    std::unique_ptr<IRandom> NewSource() const { return m_Factory(); }
    // One long-lived source for components that draw often.
    IRandom& shared();

    void SetFactory(Factory factory);
    // Every new source draws from one deterministic sequence started at seed.
    void UseSeed(std::uint64_t seed);
    // Every new source and the shared one hand out these draws, in order.
    void UseScript(std::shared_ptr<ScriptedRandom> script);

private:
    Factory m_Factory;
    std::unique_ptr<IRandom> m_Shared;
};

}  // namespace engine
