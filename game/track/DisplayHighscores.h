#pragma once
// Shows the web board's list in a column of labels, refreshes it every 30 s
// of game time, signs the player in to the games service once per scene load
// and can open the games service's leaderboard screen.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Controls.h"
#include "game/track/Highscore.h"

class Highscores;

class DisplayHighscores : public engine::Component {
public:
    // One label per place, top first; set in the scene. Drawn without rich
    // text, so a name cannot restyle the board.
    std::vector<engine::Text*> highscoreFields;
    Highscores* highscoresManager = nullptr;  // found at start
    // The games service's leaderboard; empty: the one of services.json.
    std::string leaderboard;

    static constexpr float kRefreshSeconds = 30;

    void OnHighscoresDownloaded(const std::vector<Highscore>& highscoreList);
    engine::Routine RefreshHighscores();
    // Bound to a scene control, if any.
    void OnShowLeaderBoard();

protected:
    void Start() override;
};
