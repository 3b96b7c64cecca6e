/*
 * Fills a column of labels with the downloaded high scores and keeps asking for new ones. Start
 * puts up placeholders and launches the refresh routine, which asks the Highscores component for a
 * download; the list comes back later through OnHighscoresDownloaded. Until one arrives, the
 * placeholders stay.
 */
#include "game/track/DisplayHighscores.h"

#include "engine/core/Core.h"
#include "engine/platform/GamesService.h"
#include "engine/platform/ServicesSettings.h"
#include "game/track/Highscores.h"
#include "game/track/ScoreText.h"

using namespace KartGame::Track;

void DisplayHighscores::Start() {
    for (std::size_t i = 0; i < highscoreFields.size(); ++i) {
        if (!highscoreFields[i]) continue;
        highscoreFields[i]->richText = false;
        highscoreFields[i]->SetText(std::to_string(i + 1) + ". Fetching...");
    }
    // Looked up before the routine starts, since the routine reads it on each pass; when it is
    // null the loop only waits.
    highscoresManager = GetComponent<Highscores>();
    StartRoutine(RefreshHighscores());
    engine::GamesService* games = engine::GamesServiceOf(*this);
    if (games && !games->IsSignedIn()) {
        games->Activate();
        // Only logs: the completion may come after this scene is gone.
        games->SignIn([](bool success) { engine::Log::Info(success ? "Login Sucess" : "Login failed"); });
    }
}

engine::Routine DisplayHighscores::RefreshHighscores() {
    for (;;) {
        if (highscoresManager) highscoresManager->DownloadHighscores();
        co_await engine::WaitForSeconds{kRefreshSeconds};
    }
}

void DisplayHighscores::OnHighscoresDownloaded(const std::vector<Highscore>& highscoreList) {
    for (std::size_t i = 0; i < highscoreFields.size(); ++i) {
        if (!highscoreFields[i]) continue;
        std::string text = std::to_string(i + 1) + ". ";
        // A place beyond the end of the list keeps just its number: with two entries, the third
        // label reads "3. ", which also clears the placeholder. Entries beyond the last label are
        // not shown.
        if (i < highscoreList.size()) text += highscoreList[i].username + " - " + GeneralText(highscoreList[i].score);
        highscoreFields[i]->SetText(std::move(text));
    }
}

void DisplayHighscores::OnShowLeaderBoard() {
    engine::GamesService* games = engine::GamesServiceOf(*this);
    if (!games) return;
    games->ShowLeaderboardUI();
    games->ShowLeaderboardUI(leaderboard.empty() ? engine::ServicesOf(*this).leaderboard : leaderboard);
}
