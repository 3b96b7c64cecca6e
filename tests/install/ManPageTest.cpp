// The manual page covers what --help lists: every flag, every command. The
// page is written by hand, so a flag added to an option table and not to the
// page is named here.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/scoreboard/ScoreboardCommand.h"

namespace {

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The page's text as a reader sees it: roff's "\-" is a hyphen, and font
// changes ("\fB", "\fR", "\fI", "\fP") are no characters at all.
std::string PlainText(const std::string& roff) {
    std::string out;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') {
            out += '-';
            ++i;
        } else if (roff[i] == '\\' && i + 2 < roff.size() && roff[i + 1] == 'f') {
            i += 2;
        } else {
            out += roff[i];
        }
    }
    return out;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// `word` stands alone in `text`: "--laps" is not found in "--lapsed".
bool HasWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !IsWordChar(text[at - 1]);
        const bool after = at + word.size() == text.size() || !IsWordChar(text[at + word.size()]);
        if (before && after) return true;
    }
    return false;
}

// Every "--flag" and "-h" the text names, wherever it stands.
std::set<std::string> Flags(const std::string& text) {
    std::set<std::string> flags;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-' || (i > 0 && IsWordChar(text[i - 1]))) continue;
        std::size_t end = i + 1;
        if (end < text.size() && text[end] == '-') ++end;
        const std::size_t nameStart = end;
        while (end < text.size() && IsWordChar(text[end])) ++end;
        if (end > nameStart && std::isalpha(static_cast<unsigned char>(text[nameStart])))
            flags.insert(text.substr(i, end - i));
        i = end;
    }
    return flags;
}

std::string AllHelp() { return app::UsageText() + app::AnalyzeUsageText() + app::scoreboard::UsageLines(); }

TEST(ManPageTest, NamesEveryFlagThatHelpLists) {
    const std::string page = PlainText(ReadText("packaging/notekart.6.in"));
    ASSERT_FALSE(page.empty()) << "packaging/notekart.6.in is missing";
    const std::set<std::string> flags = Flags(AllHelp());
    ASSERT_TRUE(flags.count("--help") && flags.count("--laps")) << "the flags are read from --help";
    std::string missing;
    for (const std::string& flag : flags)
        if (!HasWord(page, flag)) missing += " " + flag;
    EXPECT_TRUE(missing.empty()) << "packaging/notekart.6.in does not name these flags of --help:" << missing;
}

TEST(ManPageTest, NamesEveryCommand) {
    const std::string page = PlainText(ReadText("packaging/notekart.6.in"));
    std::string missing;
    for (const char* command : {"analyze", "records", "scoreboard new", "scoreboard serve"}) {
        ASSERT_NE(AllHelp().find(std::string("  ") + command), std::string::npos) << command << " left --help";
        if (!HasWord(page, std::string("notekart ") + command)) missing += std::string(" \"") + command + "\"";
    }
    EXPECT_TRUE(missing.empty()) << "packaging/notekart.6.in does not show these commands of --help:" << missing;
}

TEST(ManPageTest, FlagsAreReadAsWholeWords) {
    // The reading the two checks above rely on, on a page's own escapes.
    EXPECT_EQ(PlainText("\\fB\\-\\-laps\\fR \\fIN\\fP"), "--laps N");
    EXPECT_EQ(Flags("  --frame-ms MS  length (--frames N), -h; not e-mail or 1-2"),
              (std::set<std::string>{"--frame-ms", "--frames", "-h"}));
    EXPECT_TRUE(HasWord("see --laps.", "--laps"));
    EXPECT_FALSE(HasWord("--lapsed --singer-cents", "--laps"));
    EXPECT_FALSE(HasWord("--singer-cents", "--singer"));
}

}  // namespace
