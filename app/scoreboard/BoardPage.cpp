/*
 * Builds the replies for the board's web pages. HTML is joined from text pieces and passed to
 * Page, which adds status 200, the content type and the security headers; the script and the style
 * take the same path from string constants. The HTML and the script depend on each other: the ids
 * "board", "places", "empty" and "status", the two data attributes and the cell classes must be
 * changed on both sides together.
 */
#include "app/scoreboard/BoardPage.h"

namespace app::scoreboard {
namespace {

// Scripts and styles from this server only: no inline code, no other origin,
// no forms, not framed by another site.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The assignment sets the whole header list, so a caller that needs one more header must append it
// to the returned reply, as BoardPage does.
Reply Page(std::string body, std::string contentType) {
    Reply reply(200, std::move(body), std::move(contentType));
    reply.headers = {{"Content-Security-Policy", kPolicy}, {"Referrer-Policy", "no-referrer"}};
    return reply;
}

// Leaves the head element open, so that a caller can add its own tags, such as the script, before
// closing it.
std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           EscapeHtml(title) + "</title>\n<link rel=\"stylesheet\" href=\"/board.css\">\n";
}

// The first refresh waits one period because the HTML already holds the list. Each later one is
// scheduled only when the last has finished, so slow requests never overlap. A failed fetch keeps
// the old rows and shows a message, and unchanged text skips the redraw. A missing, zero or
// non-numeric period becomes 10000 ms. Place counts compare scores as text, and lines are split at
// the last "|".
constexpr const char* kScript = R"js("use strict";
// Rereads the board's list every refresh period and swaps the rows in one
// step. Names are set as text, never as HTML.
(function () {
  const board = document.getElementById("board");
  const rows = document.getElementById("places");
  const empty = document.getElementById("empty");
  const status = document.getElementById("status");
  const period = Number(board.dataset.refreshMs) || 10000;
  const list = "/lb/" + encodeURIComponent(board.dataset.read) + "/pipe/";
  let shown = null;

  function cell(text, kind) {
    const td = document.createElement("td");
    td.className = kind;
    td.textContent = text;
    return td;
  }

  // "name|score" lines, best first; a name never holds "|" or a line break.
  function show(text) {
    const entries = text.split("\n").filter((line) => line.length > 0).map((line) => {
      const bar = line.lastIndexOf("|");
      return { name: line.slice(0, bar), score: line.slice(bar + 1) };
    });
    let place = 0;
    const made = entries.map((e, i) => {
      if (i === 0 || e.score !== entries[i - 1].score) place = i + 1;
      const tr = document.createElement("tr");
      tr.append(cell(String(place), "place"), cell(e.name, "name"), cell(e.score, "score"));
      return tr;
    });
    rows.replaceChildren(...made);
    empty.hidden = entries.length > 0;
  }

  async function refresh() {
    try {
      const reply = await fetch(list, { cache: "no-store" });
      if (!reply.ok) throw new Error("status " + reply.status);
      const text = await reply.text();
      if (text !== shown) show(text);
      shown = text;
      status.textContent = "";
    } catch (e) {
      status.textContent = "The board cannot be reached just now; trying again.";
    } finally {
      setTimeout(refresh, period);
    }
  }

  setTimeout(refresh, period);
})();
)js";

// The bold rule picks the first three rows, not the first three places: with places 1, 2, 2, 2 the
// fourth row stays plain. The status line keeps its height while empty, so a message does not move
// the layout.
constexpr const char* kStyle = R"css(:root { color-scheme: light dark; font-family: system-ui, sans-serif; }
body { margin: 0; padding: 2vmin 4vw; font-size: clamp(1rem, 2.4vw + 0.4rem, 3.2rem); line-height: 1.3; }
h1 { font-size: 1.3em; margin: 0.3em 0 0.5em; }
table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 0.25em 0.4em; border-bottom: 1px solid rgba(128, 128, 128, 0.35); text-align: left; }
th { font-size: 0.7em; text-transform: uppercase; letter-spacing: 0.05em; opacity: 0.7; }
.place, .score { text-align: right; white-space: nowrap; width: 1%; }
.name { overflow-wrap: anywhere; }
tbody tr:nth-child(-n+3) td { font-weight: bold; }
#status { min-height: 1.3em; color: #c0392b; font-size: 0.7em; }
code { overflow-wrap: anywhere; }
)css";

}  // namespace

// Works in one pass over the input, so the "&" of a reference it has just written is not escaped
// again: "a<b&c" becomes "a&lt;b&amp;c". Text that is already escaped would be escaped a second
// time, so call it once per value.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Compares neighbours only, so equal scores must stand together. Scores 90, 80, 80, 70 give 1,
// then 2, then a copy of that 2, then index 3 + 1 = 4. An empty list gives an empty result.
std::vector<int> Places(const std::vector<ScoreEntry>& entries) {
    std::vector<int> places;
    for (std::size_t i = 0; i < entries.size(); ++i)
        places.push_back(i > 0 && entries[i].score == entries[i - 1].score ? places.back() : static_cast<int>(i) + 1);
    return places;
}

Reply HomePage() {
    return Page(Head("notekart scoreboard") +
                    "</head>\n<body>\n<main>\n<h1>notekart scoreboard</h1>\n"
                    "<p>This server keeps high-score boards for notekart. To see a board, open "
                    "<code>/board/</code> followed by its read code.</p>\n</main>\n</body>\n</html>\n",
                "text/html; charset=utf-8");
}

// The refresh period reaches the script as a plain count of milliseconds in an attribute, because
// the policy allows no inline code that could carry it.
Reply BoardPage(const std::string& readCode, const std::vector<ScoreEntry>& entries,
                std::chrono::milliseconds refresh) {
    std::string html = Head("notekart board") + "<script src=\"/board.js\" defer></script>\n</head>\n<body>\n" +
                       "<main id=\"board\" data-read=\"" + EscapeHtml(readCode) + "\" data-refresh-ms=\"" +
                       std::to_string(refresh.count()) + "\">\n<h1>notekart board</h1>\n<table>\n" +
                       "<thead><tr><th class=\"place\" scope=\"col\">Place</th><th class=\"name\" scope=\"col\">Name"
                       "</th><th class=\"score\" scope=\"col\">Score</th></tr></thead>\n<tbody id=\"places\">\n";
    const std::vector<int> places = Places(entries);
    for (std::size_t i = 0; i < entries.size(); ++i)
        html += "<tr><td class=\"place\">" + std::to_string(places[i]) + "</td><td class=\"name\">" +
                EscapeHtml(entries[i].name) + "</td><td class=\"score\">" + std::to_string(entries[i].score) +
                "</td></tr>\n";
    // The "No scores yet" paragraph is in the page even when there are scores, only hidden,
    // because the script shows or hides it as the list changes.
    html += std::string("</tbody>\n</table>\n<p id=\"empty\"") + (entries.empty() ? "" : " hidden") +
            ">No scores yet.</p>\n<p id=\"status\" role=\"status\"></p>\n</main>\n</body>\n</html>\n";
    Reply reply = Page(std::move(html), "text/html; charset=utf-8");
    // Keeps browsers from storing the page, so that reopening it fetches the current scores.
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

Reply BoardScript() { return Page(kScript, "text/javascript; charset=utf-8"); }

Reply BoardStyle() { return Page(kStyle, "text/css; charset=utf-8"); }

}  // namespace app::scoreboard
