#pragma once
// The platform's games service: sign-in, leaderboard scores and the
// leaderboard screen. Completions arrive later, on the main thread, through
// the callbacks (a callback must not hold a component: the scene may be gone).
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace engine {

class GamesService : public EngineSystem {
public:
    using Done = std::function<void(bool success)>;

    virtual bool IsSignedIn() const = 0;
    virtual void SignIn(Done done) = 0;
    virtual void ReportScore(std::int64_t score, const std::string& leaderboard, Done done) = 0;
    // Makes this service the active games platform.
    virtual void Activate() = 0;
    // The leaderboard screen: every leaderboard, or one of them.
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowLeaderboardUI(const std::string& leaderboard) = 0;
};

// The desktop has no games service: the player is never signed in, a sign-in
// ends as failed and a report as not made. Completions come in the next frame,
// as they would from a real service.
class DesktopGamesService : public GamesService {
public:
    bool IsSignedIn() const override { return false; }
    void SignIn(Done done) override { m_Due.push_back([done] { done(false); }); }
    void ReportScore(std::int64_t, const std::string&, Done done) override {
        m_Due.push_back([done] { done(false); });
    }
    void Activate() override {}
    void ShowLeaderboardUI() override {}
    void ShowLeaderboardUI(const std::string&) override {}

    void BeginFrame() override {
        std::deque<std::function<void()>> due;
        due.swap(m_Due);
        for (auto& f : due) f();
    }

private:
    std::deque<std::function<void()>> m_Due;
};

// The installed games service, or nullptr in a run without one.
GamesService* GamesServiceOf(const Component& component);

}  // namespace engine
