#pragma once
// A scene with the web board's client and display on one object and a column
// of labels, as the game's scene carries them.
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/platform/ServicesSettings.h"
#include "engine/ui/Controls.h"
#include "game/track/DisplayHighscores.h"
#include "game/track/Highscores.h"
#include "tests/support/SceneFixture.h"

namespace testing_support {

class BoardFixture : public SceneFixture {
protected:
    Highscores* highscores = nullptr;
    DisplayHighscores* display = nullptr;
    std::vector<engine::Text*> labels;

    void Build(const engine::WebBoardSettings& board, int labelCount = 5) {
        Load([this, board, labelCount](engine::Scene& s) {
            labels.clear();
            auto& object = s.CreateObject("Highscores");
            highscores = &object.AddComponent<Highscores>();
            highscores->webBoard = board;
            display = &object.AddComponent<DisplayHighscores>();
            for (int i = 0; i < labelCount; ++i)
                labels.push_back(&s.CreateObject("place" + std::to_string(i + 1)).AddComponent<engine::Text>());
            display->highscoreFields = labels;
        });
    }

    std::vector<std::string> LabelTexts() const {
        std::vector<std::string> out;
        for (auto* l : labels) out.push_back(l->text);
        return out;
    }

    // Steps 20 ms frames (a moment of real time apart, for the worker thread)
    // until `done` holds; false after `realSeconds`. Counts the frames stepped.
    bool StepUntil(const std::function<bool()>& done, double realSeconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step(1);
            ++framesStepped;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Logged(const std::string& line) const {
        for (const auto& t : log.texts())
            if (t == line) return true;
        return false;
    }
    bool LoggedStartingWith(const std::string& prefix) const {
        for (const auto& t : log.texts())
            if (t.rfind(prefix, 0) == 0) return true;
        return false;
    }

    int framesStepped = 0;
};

}  // namespace testing_support
