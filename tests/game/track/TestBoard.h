/*
 * Gives tests of the game's client two things to talk to. One opens a board store on a database
 * file, creates a board in it and serves it from a background thread, handing out the URL and
 * codes a client needs. The other completes nothing by itself: each sign-in or score report is
 * written down and its callback queued until the test finishes it, oldest first.
 */
#pragma once
// A real board server on a free port of 127.0.0.1, with one board, for the
// tests of the game's client; and a games service the test answers itself.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "engine/platform/GamesService.h"
#include "engine/platform/ServicesSettings.h"

namespace testing_support {

class TestBoard {
public:
    explicit TestBoard(const std::filesystem::path& db) {
        m_Store = std::move(app::scoreboard::ScoreboardStore::Open(db).value());
        codes = m_Store->CreateBoard().value();
        m_Server = std::make_unique<app::scoreboard::ScoreboardServer>(*m_Store, 4, /*keepAliveSeconds=*/0);
        port = m_Server->Bind("127.0.0.1", 0).value();
        // Run occupies its own thread. The constructor returns only once the server reports itself
        // running, so a test can connect at once.
        m_Thread = std::thread([this] { m_Server->Run(); });
        while (!m_Server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestBoard() {
        // Stop has to come before join, which would otherwise wait for a Run that nobody ended.
        m_Server->Stop();
        m_Thread.join();
    }

    engine::WebBoardSettings settings() const {
        return {"http://127.0.0.1:" + std::to_string(port) + "/lb/", codes.writeCode, codes.readCode};
    }
    app::scoreboard::ScoreboardStore& store() { return *m_Store; }

    app::scoreboard::BoardCodes codes;
    int port = 0;

private:
    // Declared before the server, which is built on *m_Store, so it is destroyed after it.
    std::unique_ptr<app::scoreboard::ScoreboardStore> m_Store;
    std::unique_ptr<app::scoreboard::ScoreboardServer> m_Server;
    std::thread m_Thread;
};

// Records every call; the test completes sign-ins and reports when it likes.
class ScriptedGamesService : public engine::GamesService {
public:
    bool signedIn = false;
    std::vector<std::string> calls;
    std::deque<Done> pending;

    bool IsSignedIn() const override { return signedIn; }
    void SignIn(Done done) override {
        calls.push_back("SignIn");
        pending.push_back(std::move(done));
    }
    void ReportScore(std::int64_t score, const std::string& leaderboard, Done done) override {
        calls.push_back("ReportScore(" + std::to_string(score) + ", " + leaderboard + ")");
        pending.push_back(std::move(done));
    }
    void Activate() override { calls.push_back("Activate"); }
    void ShowLeaderboardUI() override { calls.push_back("ShowLeaderboardUI()"); }
    void ShowLeaderboardUI(const std::string& leaderboard) override {
        calls.push_back("ShowLeaderboardUI(" + leaderboard + ")");
    }
    void CompleteNext(bool success) {
        // Needs a pending call. The callback leaves the queue before it runs, so it may start
        // another call.
        Done done = std::move(pending.front());
        pending.pop_front();
        done(success);
    }
};

}  // namespace testing_support
