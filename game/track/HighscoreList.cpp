/*
 * Reads a text of name|score lines into high-score entries. ReadHighscoreList cuts the text at
 * line breaks and each line at its bars, and ParseScore checks the number strictly. One bad line
 * ends the reading with false, while reaching the entry limit ends it with true.
 */
#include "game/track/HighscoreList.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Log.h"
#include "game/track/ScoreText.h"

namespace KartGame::Track {
namespace {

// A decimal integer in the 32-bit range, with an optional sign and white space
// around it, as the board's readers have always accepted.
bool ParseScore(std::string_view text, std::int32_t& out) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return false;
    // A character other than white space was found above, so the trimmed text is not empty and
    // front() has something to read.
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    // std::from_chars takes a minus but no plus, so the plus is removed here. Without the check
    // after it, "+-5" would pass as -5.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must reach the end of the text: "12x" and "4.5" stop early and are refused.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ReadHighscoreList(std::string_view textStream, std::size_t maxEntries, std::vector<Highscore>& list) {
    list.clear();
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= textStream.size()) {
        std::size_t end = textStream.find('\n', start);
        if (end == std::string_view::npos) end = textStream.size();
        const std::string_view piece = textStream.substr(start, end - start);
        start = end + 1;
        // A final line break leaves an empty last piece. It is skipped before the limit is
        // checked, so exactly maxEntries lines with a closing break do not log the message about
        // ignored entries.
        if (piece.empty()) continue;
        if (list.size() == maxEntries) {
            engine::Log::Info("high-score list: only the first " + std::to_string(maxEntries) +
                              " entries are read; the rest of the reply is ignored");
            break;
        }
        ++lineNumber;
        const std::size_t bar = piece.find('|');
        std::int32_t value = 0;
        const std::string_view rest = bar == std::string_view::npos ? std::string_view() : piece.substr(bar + 1);
        // The score ends at the second bar, if there is one: "ann|120|x" gives 120.
        if (bar == std::string_view::npos || !ParseScore(rest.substr(0, rest.find('|')), value)) {
            engine::Log::Warning("high-score list: entry " + std::to_string(lineNumber) +
                                 " is not name|score; the list is kept as it was");
            return false;
        }
        list.emplace_back(std::string(piece.substr(0, bar)), static_cast<float>(value));
        engine::Log::Info(EscapeForLog(list.back().username) + ": " + GeneralText(list.back().score));
    }
    return true;
}

}  // namespace KartGame::Track
