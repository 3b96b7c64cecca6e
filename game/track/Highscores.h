#pragma once
// The web high-score board's client: uploads a score, downloads the list and
// hands it to the DisplayHighscores on the same object. The scene may carry
// one; nothing else in the game creates it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/platform/ServicesSettings.h"
#include "game/track/Highscore.h"

class DisplayHighscores;

class Highscores : public engine::Component {
public:
    DisplayHighscores* highscoreDisplay = nullptr;  // found at wake-up
    std::vector<Highscore> highscoresList;          // the last list received, in its order
    // The one AddNewHighscore uses: the last woken, cleared when it goes.
    static Highscores* instance;
    // webURL, privateCode, publicCode; when not all set, services.json's serve.
    engine::WebBoardSettings webBoard;

    // Starts UploadNewHighscore on `instance` (a warning when there is none).
    static void AddNewHighscore(std::string username, float score);
    // Uploads (the score in its general form, the user's decimal separator),
    // then on success downloads the list again.
    engine::Routine UploadNewHighscore(std::string username, float score);
    // Starts DownloadHighscoresFromDatabase. Does nothing while the board is off.
    void DownloadHighscores();
    engine::Routine DownloadHighscoresFromDatabase();
    // Parses "name|score" lines (further fields ignored, empty lines dropped)
    // and logs each entry. The list is replaced only when every line parses:
    // at the first bad line it stops, keeps the previous list and returns false.
    // Only the first kMaxEntries entries are read, kept and logged; the rest
    // of a longer reply is skipped unread, with one line saying so.
    bool FormatHighscores(std::string_view textStream);

    // What a board server lists at most; the display shows the first few. A
    // reply of 80,000 entries took a second of one frame and as many log lines.
    static constexpr std::size_t kMaxEntries = 100;

protected:
    void Awake() override;
    void OnDestroy() override;
};
