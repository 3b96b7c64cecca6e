// The board's page as the server answers it: what it holds and what it
// never holds. (BoardPageBrowserTest.cpp loads it in a real browser.)
#include <gtest/gtest.h>

#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace app::scoreboard;
using testing_support::TempFolder;

// Calls Answer directly, with no socket or HTTP front between, and checks the status, headers and
// body of its replies. Each test builds its own Board, whose scores go in through the write code's
// path and are read back through the read code's page. Header returns the first value under
// exactly that name, or an empty string, so a reply without a policy fails the searches for its
// directives.
std::string Header(const Reply& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
        if (n == name) return v;
    return {};
}

// The order of the members matters: the store opens a file in `folder`, and the codes come from
// the store. Destruction runs the other way, so the store goes before its folder.
struct Board {
    TempFolder folder;
    std::unique_ptr<ScoreboardStore> store = std::move(ScoreboardStore::Open(folder / "b.sqlite").value());
    BoardCodes codes = store->CreateBoard().value();
    // The name must arrive percent-encoded, since it becomes one segment of the path; a bare slash
    // in it would split the segment.
    void Add(const std::string& encodedName, int score) {
        ASSERT_EQ(Answer(*store, "/lb/" + codes.writeCode + "/add/" + encodedName + "/" + std::to_string(score)).status,
                  200);
    }
};

TEST(BoardPage, ListsThePlacesWithNamesAsTextAndNoWriteCode) {
    Board b;
    b.Add("%3Cscript%3Ealert(1)%3C%2Fscript%3E", 50);  // "<script>alert(1)</script>"
    b.Add("%3Cb%3Ebold%3C%2Fb%3E", 90);
    b.Add("a%22%20onmouseover%3D%27x", 70);             // quotes that would end an attribute
    b.Add("tie", 70);
    // The interval given here must come out as data-refresh-ms="2500" in the page.
    const Reply page = Answer(*b.store, "/board/" + b.codes.readCode, std::chrono::milliseconds(2500));
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    const std::string& html = page.body;
    EXPECT_EQ(html.find("<script>alert"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("a\" onmouseover"), std::string::npos);
    const std::size_t bold = html.find("&lt;b&gt;bold&lt;/b&gt;"), quoted = html.find("a&quot; onmouseover=&#39;x"),
                      tie = html.find(">tie<"), script = html.find("&lt;script&gt;alert(1)&lt;/script&gt;");
    // All four must be found before they are compared: npos is the largest size_t, so a missing
    // name could pass as the later one.
    ASSERT_NE(bold, std::string::npos) << html;
    ASSERT_NE(quoted, std::string::npos);
    ASSERT_NE(tie, std::string::npos);
    ASSERT_NE(script, std::string::npos);
    EXPECT_LT(bold, quoted);  // best first; equal scores in the order reached
    EXPECT_LT(quoted, tie);
    EXPECT_LT(tie, script);
    // Equal scores share a place.
    EXPECT_NE(html.find("<td class=\"place\">2</td><td class=\"name\">tie"), std::string::npos) << html;
    // Scores of 90, 70, 70 and 50 take places 1, 2, 2 and 4: the tie uses up place 3.
    EXPECT_NE(html.find("<td class=\"place\">4</td>"), std::string::npos);
    EXPECT_NE(html.find("data-refresh-ms=\"2500\""), std::string::npos);
    EXPECT_NE(html.find("<script src=\"/board.js\" defer></script>"), std::string::npos);
    for (const std::string& path : std::vector<std::string>{"/", "/board/" + b.codes.readCode, "/board.js", "/board.css"}) {
        const Reply r = Answer(*b.store, path);
        ASSERT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.body.find(b.codes.writeCode), std::string::npos) << path;
        EXPECT_EQ(r.body.find("/add/"), std::string::npos) << path;
        const std::string policy = Header(r, "Content-Security-Policy");
        EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << path;
        EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << path;
        EXPECT_EQ(policy.find("unsafe"), std::string::npos) << path;
    }
    // Only the page's own script file: no inline code for the policy to allow.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    // A player's name holds " on" itself, so the first match must be that name and nothing before
    // it.
    EXPECT_EQ(html.find(" on"), html.find(" onmouseover")) << "no event-handler attributes";
    EXPECT_EQ(Answer(*b.store, "/").body.find(b.codes.readCode), std::string::npos) << "the home page names no board";
}

TEST(BoardPage, EscapesEveryCharacterThatCouldEndTextOrAnAttribute) {
    // An ampersand is escaped even where it already starts an entity, so a name typed as &amp; is
    // shown just as typed.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"}, {"<>", "&lt;&gt;"}, {"&amp;", "&amp;amp;"}, {"\"'", "&quot;&#39;"}, {"日本", "日本"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(EscapeHtml(in), out) << in;
}

TEST(BoardPage, AnEmptyBoardSaysSo) {
    Board b;
    // The trailing slash is deliberate: the path must work with it as well as without.
    const Reply page = Answer(*b.store, "/board/" + b.codes.readCode + "/");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<p id=\"empty\">No scores yet.</p>"), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find("<td"), std::string::npos);
}

}  // namespace
