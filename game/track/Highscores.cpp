#include "game/track/Highscores.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/platform/HttpClient.h"
#include "game/track/DisplayHighscores.h"
#include "game/track/ScoreText.h"
#include "game/track/WebBoard.h"

using namespace KartGame::Track;

Highscores* Highscores::instance = nullptr;

namespace {

// A decimal integer in the 32-bit range, with an optional sign and white space
// around it, as the board's readers have always accepted.
bool ParseScore(std::string_view text, std::int32_t& out) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

void Highscores::Awake() {
    highscoreDisplay = GetComponent<DisplayHighscores>();
    instance = this;
}

void Highscores::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Highscores::AddNewHighscore(std::string username, float score) {
    if (!instance) {
        engine::Log::Warning("AddNewHighscore: there is no Highscores in the scene");
        return;
    }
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
    if (!board.configured() || !http) co_return;
    const engine::HttpReply reply = co_await http->Get(ListUrl(board));
    if (!reply.ok()) {
        engine::Log::Info("Error Downloading: " + reply.error);
        co_return;
    }
    if (FormatHighscores(reply.body) && highscoreDisplay) highscoreDisplay->OnHighscoresDownloaded(highscoresList);
}

bool Highscores::FormatHighscores(std::string_view textStream) {
    std::vector<Highscore> list;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= textStream.size()) {
        std::size_t end = textStream.find('\n', start);
        if (end == std::string_view::npos) end = textStream.size();
        const std::string_view piece = textStream.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        ++lineNumber;
        const std::size_t bar = piece.find('|');
        std::int32_t value = 0;
        const std::string_view rest = bar == std::string_view::npos ? std::string_view() : piece.substr(bar + 1);
        if (bar == std::string_view::npos || !ParseScore(rest.substr(0, rest.find('|')), value)) {
            engine::Log::Warning("high-score list: entry " + std::to_string(lineNumber) +
                                 " is not name|score; the list is kept as it was");
            return false;
        }
        list.emplace_back(std::string(piece.substr(0, bar)), static_cast<float>(value));
        engine::Log::Info(EscapeForLog(list.back().username) + ": " + GeneralText(list.back().score));
    }
    highscoresList = std::move(list);
    return true;
}
