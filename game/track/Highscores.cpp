/*
 * Talks to the web high-score board through coroutines that wait for HTTP replies. A successful
 * upload starts a download; a downloaded reply is parsed by FormatHighscores, and only a list that
 * parsed goes to the DisplayHighscores. Failed requests are logged and leave the stored list
 * alone.
 */
#include "game/track/Highscores.h"

#include "engine/core/Core.h"
#include "engine/platform/HttpClient.h"
#include "game/track/DisplayHighscores.h"
#include "game/track/HighscoreList.h"
#include "game/track/ScoreText.h"
#include "game/track/WebBoard.h"

using namespace KartGame::Track;

Highscores* Highscores::instance = nullptr;


void Highscores::Awake() {
    highscoreDisplay = GetComponent<DisplayHighscores>();
    instance = this;
}

void Highscores::OnDestroy() {
    // Another Highscores may have woken since and taken the pointer, so only the current holder
    // clears it.
    if (instance == this) instance = nullptr;
}

void Highscores::AddNewHighscore(std::string username, float score) {
    if (!instance) {
        engine::Log::Warning("AddNewHighscore: there is no Highscores in the scene");
        return;
    }
    // The routine takes the name by value, so its frame owns the text however long the caller's
    // string lives.
    instance->StartRoutine(instance->UploadNewHighscore(std::move(username), score));
}

engine::Routine Highscores::UploadNewHighscore(std::string username, float score) {
    const engine::WebBoardSettings& board = WebBoardFor(*this, webBoard);
    engine::HttpClient* http = engine::HttpOf(*this);
    if (!board.configured() || !http) {
        engine::Log::Info(std::string("Error uploading: ") + kBoardOff);
        co_return;
    }
    const engine::HttpReply reply = co_await http->Get(AddScoreUrl(board, username, GeneralText(score)));
    if (reply.ok()) {
        engine::Log::Info("Upload Successful");
        DownloadHighscores();
    } else {
        engine::Log::Info("Error uploading: " + reply.error);
    }
}

void Highscores::DownloadHighscores() {
    // The refresh asks every 30 s: while the board is off (said once at start) it stays quiet.
    if (!WebBoardFor(*this, webBoard).configured() || !engine::HttpOf(*this)) return;
    StartRoutine(DownloadHighscoresFromDatabase());
}

engine::Routine Highscores::DownloadHighscoresFromDatabase() {
    const engine::WebBoardSettings& board = WebBoardFor(*this, webBoard);
    engine::HttpClient* http = engine::HttpOf(*this);
    // Checked again because the routine is public and can be started without going through
    // DownloadHighscores.
    if (!board.configured() || !http) co_return;
    const engine::HttpReply reply = co_await http->Get(ListUrl(board));
    if (!reply.ok()) {
        engine::Log::Info("Error Downloading: " + reply.error);
        co_return;
    }
    if (FormatHighscores(reply.body) && highscoreDisplay) highscoreDisplay->OnHighscoresDownloaded(highscoresList);
}

bool Highscores::FormatHighscores(std::string_view textStream) {
    // Parsing fills a local list because the reader clears its target and may stop halfway; the
    // member is replaced only after success. An empty reply counts as success and so empties the
    // stored list.
    std::vector<Highscore> list;
    if (!ReadHighscoreList(textStream, kMaxEntries, list)) return false;
    highscoresList = std::move(list);
    return true;
}
