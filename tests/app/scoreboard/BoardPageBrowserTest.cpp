// The board's page in a real browser: headless Chromium loads it from a
// server on 127.0.0.1, runs its script, and the DOM it renders is read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <regex>
#include <thread>

#include "app/scoreboard/HttpFront.h"
#include "app/scoreboard/ScoreboardServer.h"
#include "app/scoreboard/ScoreboardStore.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace app::scoreboard;
using namespace std::chrono_literals;
using testing_support::TempFolder;

constexpr const char* kChromium = "/usr/bin/chromium";

struct Row {
    std::string place, name, score;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << r.place << " " << r.name << " " << r.score;
}

// The rows of the rendered table, as the DOM serialises them.
std::vector<Row> Rows(const std::string& dom) {
    static const std::regex row(
        "<tr><td class=\"place\">([^<]*)</td><td class=\"name\">([^<]*)</td><td class=\"score\">([^<]*)</td></tr>");
    std::vector<Row> rows;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back({(*it)[1], (*it)[2], (*it)[3]});
    return rows;
}

// The DOM after the page has run for `budget` of the browser's own virtual
// time: timers fire without waiting for the clock, and the time stands still
// while a request is on its way, so the result does not depend on how fast
// this machine is.
std::string RenderedDom(const std::string& url, const std::filesystem::path& profile, int budgetMs) {
    const std::string command = std::string("timeout 120 ") + kChromium +
                                " --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions"
                                " --user-data-dir=" + profile.string() +
                                " --virtual-time-budget=" + std::to_string(budgetMs) + " --dump-dom '" + url +
                                "' 2>" + (profile / "chromium.log").string();
    std::filesystem::create_directories(profile);
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    ::pclose(pipe);
    return out;
}

TEST(BoardPageInABrowser, ShowsThePlacesInOrderNamesAsTextAndALaterScoreAfterItsRefresh) {
    if (::access(kChromium, X_OK) != 0) GTEST_SKIP() << kChromium << " is not installed (Debian package chromium)";
    TempFolder folder;
    auto store = std::move(ScoreboardStore::Open(folder / "b.sqlite").value());
    const BoardCodes codes = store->CreateBoard().value();
    for (const auto& [name, score] : std::vector<std::pair<std::string, int>>{
             {"ann", 120}, {"<b>bold</b>", 300}, {"<img src=x onerror=alert(1)>", 50}, {"bob", 120}})
        ASSERT_TRUE(store->Add(codes.writeCode, name, score).value());

    // The real routing behind the real HTTP front; once the page itself has
    // been served, one more score arrives, which only the page's refresh can show.
    std::atomic<bool> pageServed{false}, lateAdded{false};
    HttpFrontOptions options;
    options.workers = 4;
    HttpFront front(
        [&](const std::string& method, const std::string& target) {
            if (method != "GET") return Reply{405, "only GET\n"};
            Reply reply = Answer(*store, target, 500ms);
            if (target.rfind("/board/", 0) == 0 && !pageServed.exchange(true))
                lateAdded = store->Add(codes.writeCode, "late", 200).value();
            return reply;
        },
        options);
    const int port = front.Bind("127.0.0.1", 0).value();
    std::thread serving([&] { front.Run(); });
    while (!front.IsRunning()) std::this_thread::sleep_for(1ms);

    const std::string dom =
        RenderedDom("http://127.0.0.1:" + std::to_string(port) + "/board/" + codes.readCode, folder / "profile", 3000);
    front.Stop();
    serving.join();

    ASSERT_TRUE(pageServed) << dom << TempFolder::Read(folder / "profile" / "chromium.log");
    ASSERT_TRUE(lateAdded);
    const std::vector<Row> expected = {{"1", "&lt;b&gt;bold&lt;/b&gt;", "300"},
                                       {"2", "late", "200"},
                                       {"3", "ann", "120"},
                                       {"3", "bob", "120"},
                                       {"5", "&lt;img src=x onerror=alert(1)&gt;", "50"}};
    EXPECT_EQ(Rows(dom), expected) << dom << TempFolder::Read(folder / "profile" / "chromium.log");
    // The names are text in the DOM, not elements.
    EXPECT_EQ(dom.find("<b>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<p id=\"empty\" hidden=\"\">"), std::string::npos) << dom;
}

}  // namespace
