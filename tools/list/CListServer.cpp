/*
 * Keeps a list of hosted games reachable over HTTP: hosts add or remove their own games with plain
 * GET requests, and anyone can read the result as a page or as JSON. The constructor ties each
 * route to a handler; Submit and Withdraw check the parameters, charge the sender through
 * TakeReport and only then call the shared CGameList. Request handlers may run on several threads,
 * so the budgets kept here sit behind a mutex. The render functions are static and work on the
 * vector they are handed. Names go to the list as they were sent and are cleaned by ShownName when
 * they are shown.
 */
#include "CListServer.h"

#include <arpa/inet.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "CGuardedHttpServer.h"
#include "TextCleaning.h"
#include "Utf8Text.h"

namespace {

// Takes digits only, so a sign, a space or a decimal point fails. The six-character cap keeps the
// value at 999999 or less, which cannot overflow an int32_t; leading zeros count toward it, so
// "0000080" is refused. Nothing is written to out on failure, so the caller's default survives.
bool ParseBounded(const std::string& text, int32_t low, int32_t high, int32_t& out) {
    if (text.empty() || text.size() > 6) return false;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return false;
    out = value;
    return true;
}

bool HasControl(const std::string& text) {
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative, compare
    // below 0x20 and get every non-ASCII UTF-8 name refused.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// One value of a key given once; a key given twice is a malformed report.
bool Single(const httplib::Request& req, const char* key, std::string& out) {
    if (req.get_param_value_count(key) != 1) return false;
    out = req.get_param_value(key);
    return true;
}

// Returns void so that a handler can refuse and leave in one statement, return Refuse(...).
void Refuse(httplib::Response& res, int status, const char* why) {
    res.status = status;
    res.set_content(std::string(why) + "\n", "text/plain");
}

}  // namespace

// Counts from an arbitrary start and ignores changes of the wall clock, so values are only good
// for differences within one run.
int64_t CListServer::SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The handlers capture this, so the object has to live for as long as http can still dispatch a
// request.
CListServer::CListServer(httplib::Server& http, CGameList& games, Clock now)
    : list(games), clock(std::move(now)) {
    http.Get("/mivara/submitip.php",
             [this](const httplib::Request& req, httplib::Response& res) { Submit(req, res); });
    http.Get("/mivara/withdrawip.php",
             [this](const httplib::Request& req, httplib::Response& res) { Withdraw(req, res); });
    http.Get("/index2.php", [this](const httplib::Request& req, httplib::Response& res) {
        // A missing url reads as an empty string and so ends in the 404 too; other parameters are
        // not looked at.
        if (req.get_param_value("url") != "mivara/showgames")
            return Refuse(res, 404, "no such page");
        ShowGames(res);
    });
    for (const char* page : {"/mivara/showgames", "/"}) {
        http.Get(page, [this](const httplib::Request&, httplib::Response& res) { ShowGames(res); });
    }
    http.Get(JSON_PATH, [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(RenderJson(list.Games(clock())), "application/json");
    });
    http.set_payload_max_length(4096);  // nothing of ours has a body
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
}

// The game is built in a local and reaches the list only in the last step, so a refusal on the way
// leaves the list as it was. Checks made before TakeReport cost the sender no token; a bad ip4 or
// a full list is found after it, and that token stays spent.
void CListServer::Submit(const httplib::Request& req, httplib::Response& res) {
    std::string n, mp, pp, version;
    ListedGame game;
    size_t query = req.target.find('?');
    // The count includes the question mark itself, so 2047 characters may follow it.
    if (query != std::string::npos && req.target.size() - query > MAX_QUERY_BYTES) {
        return Refuse(res, 414, "report too long");
    }
    if (!Single(req, "n", n) || !Single(req, "mp", mp) || !Single(req, "pp", pp)) {
        return Refuse(res, 400, "n, mp and pp are needed once each");
    }
    if (req.has_param("version") &&
        (!Single(req, "version", version) || version.size() > 16 || HasControl(version))) {
        return Refuse(res, 400, "bad version");
    }
    // An empty name passes: n has to be present but may have no value, and RenderPage then puts a
    // placeholder in its place.
    if (n.size() > MAX_NAME_BYTES || HasControl(n)) return Refuse(res, 400, "bad session name");
    if (!ParseBounded(mp, 1, MAX_TABLES, game.tables)) return Refuse(res, 400, "bad table count");
    // Port 0 is accepted and means that no port was named: GameLink then leaves the port out and
    // RenderJson gives DEFAULT_GAME_PORT.
    if (!ParseBounded(pp, 0, 65535, game.port)) return Refuse(res, 400, "bad port");
    // wt and pl may be absent, which leaves the field as ListedGame initialises it; once present
    // they must be valid, or the whole report is refused.
    if (req.has_param("wt")) {
        std::string wt;
        if (!Single(req, "wt", wt) || !ParseBounded(wt, 0, MAX_PLAYERS, game.watchers)) {
            return Refuse(res, 400, "bad watcher count");
        }
    }
    if (req.has_param("pl")) {
        std::string pl;
        if (!Single(req, "pl", pl) || !ParseBounded(pl, 0, MAX_PLAYERS, game.players)) {
            return Refuse(res, 400, "bad player count");
        }
    }

    const std::string from = CGuardedHttpServer::PlainAddress(req.remote_addr);
    if (from.empty()) return Refuse(res, 400, "unknown address");
    if (!TakeReport(from)) return Refuse(res, 429, "too many reports from this address");
    game.address = from;
    // The value is checked whoever sends it, so a malformed one is refused even from an IPv4 host,
    // for which a good one is then ignored.
    if (req.has_param("ip4")) {
        std::string ip4;
        in_addr parsed{};
        if (!Single(req, "ip4", ip4) || inet_pton(AF_INET, ip4.c_str(), &parsed) != 1)
            return Refuse(res, 400, "bad ip4 address");
        // Only where the list cannot see it: nobody lists a game at somebody else's address.
        if (from.find(':') != std::string::npos) game.address = ip4;
    }
    game.name = n;
    // The sender goes along separately because game.address may now hold the ip4 value, while
    // Withdraw identifies a game by the sender's address and port.
    if (!list.Report(game, clock(), from)) return Refuse(res, 503, "the list is full");
    res.set_content("OK\n", "text/plain");
}

// Draws on the same budget as Submit, and the token is spent even when no game matches. The port
// must be the one that was reported, 0 included.
void CListServer::Withdraw(const httplib::Request& req, httplib::Response& res) {
    std::string pp;
    ListedGame game;
    if (!Single(req, "pp", pp) || !ParseBounded(pp, 0, 65535, game.port))
        return Refuse(res, 400, "pp is needed once");
    const std::string from = CGuardedHttpServer::PlainAddress(req.remote_addr);
    if (!TakeReport(from)) return Refuse(res, 429, "too many reports from this address");
    if (!list.Withdraw(from, game.port))
        return Refuse(res, 404, "no such game of this address");
    res.set_content("OK\n", "text/plain");
}

// A token bucket for each address: tokens flow back with time up to REPORT_BURST, and each
// accepted call takes one. The lock is held throughout, since the lookup, the eviction and the
// arithmetic must see one unchanged map.
bool CListServer::TakeReport(const std::string& from) {
    const int64_t now = clock();
    std::scoped_lock lock(budgetsMutex);
    auto it = budgets.find(from);
    if (it == budgets.end()) {
        if (budgets.size() >= REPORTERS_KEPT) {
            // The quietest reporter goes: a full budget is what a new one starts with anyway.
            auto quietest = budgets.begin();
            // A walk over the whole map, but only when an unknown address arrives while
            // REPORTERS_KEPT others are held.
            for (auto b = budgets.begin(); b != budgets.end(); ++b)
                if (b->second.lastMs < quietest->second.lastMs) quietest = b;
            budgets.erase(quietest);
        }
        it = budgets.emplace(from, Budget{REPORT_BURST, now}).first;
    }
    Budget& b = it->second;
    // An emptied budget has 0.4 tokens after 100 ms, which is refused, and 1 after 250 ms, which
    // passes. Moving lastMs on a refusal loses nothing, because the fraction stays in tokens. A
    // new entry has no time to add and goes from 64 to 63.
    b.tokens = std::min(REPORT_BURST, b.tokens + (now - b.lastMs) * REPORTS_PER_SECOND / 1000.0);
    b.lastMs = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

// Works on code points, not bytes, so a character is kept or dropped whole. A letter followed by
// five combining accents keeps the first two; the next character that is no mark sets the run back
// to 0.
std::string CListServer::ShownName(const std::string& name) {
    const std::string clean = CleanWireText(name, MAX_NAME_BYTES);
    std::string out;
    size_t run = 0;
    for (size_t i = 0, n = 1; i < clean.size(); i += n) {
        const int cp = utf8::DecodeAt(clean, i, n);
        const int8_t kind = u_charType(cp);
        const bool mark = kind == U_NON_SPACING_MARK || kind == U_ENCLOSING_MARK ||
                          kind == U_COMBINING_SPACING_MARK;
        run = mark ? run + 1 : 0;
        if (run <= MAX_COMBINING_RUN) out.append(clean, i, n);
    }
    return out;
}

void CListServer::ShowGames(httplib::Response& res) {
    // Forbids scripts, images and other loads in the page, a second barrier behind EscapeHtml
    // should a host's text ever be taken for markup.
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    res.set_content(RenderPage(list.Games(clock())), "text/html; charset=utf-8");
}

// Going byte by byte does not harm UTF-8, since the bytes of a longer character are all 0x80 or
// more and match no case. Both kinds of quote are replaced, so the result also fits inside an
// attribute.
std::string CListServer::EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string CListServer::GameLink(const ListedGame& game) {
    // An IPv6 address needs brackets in a URL, or its own colons could not be told from the one
    // before the port.
    bool ipv6 = game.address.find(':') != std::string::npos;
    std::string host = ipv6 ? "[" + game.address + "]" : game.address;
    if (game.port != 0) host += ":" + std::to_string(game.port);
    return "mivara://" + host + "/";
}

// Three players, four tables and two watchers give "3 / 4, 2 watching". The result is made of
// digits and fixed text, which is why RenderPage inserts it without escaping.
std::string CListServer::PlayersText(const ListedGame& game) {
    const std::string players =
        game.players == ListedGame::UNKNOWN_PLAYERS ? "?" : std::to_string(game.players);
    std::string text = players + " / " + std::to_string(game.tables);
    if (game.watchers > 0) text += ", " + std::to_string(game.watchers) + " watching";
    return text;
}

std::string CListServer::RenderJson(const std::vector<ListedGame>& games) {
    // Made an array from the start, so that no games give [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const ListedGame& g : games) {
        nlohmann::json entry = {
            {"name", ShownName(g.name)},
            {"tables", g.tables},
            {"address", g.address},
            {"port", g.port == 0 ? DEFAULT_GAME_PORT : g.port},
            {"link", GameLink(g)},
        };
        // Both branches are wrapped as json because a conditional expression needs one common
        // type; null tells a reader that the count is unknown, which 0 would not.
        entry["players"] = g.players == ListedGame::UNKNOWN_PLAYERS ? nlohmann::json(nullptr)
                                                                    : nlohmann::json(g.players);
        entry["watchers"] = g.watchers;
        list.push_back(std::move(entry));
    }
    // Names are the hosts' bytes: whatever is not UTF-8 becomes U+FFFD, so the answer always is.
    return nlohmann::json{{"games", list}}.dump(-1, ' ', false,
                                                nlohmann::json::error_handler_t::replace) +
           "\n";
}

std::string CListServer::RenderPage(const std::vector<ListedGame>& games) {
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
        "<title>Mivara: hosted games</title></head>\n<body>\n<h1>Hosted games</h1>\n";
    if (games.empty()) {
        return page + "<p>No game is hosted right now.</p>\n</body></html>\n";
    }
    page += "<table>\n<tr><th>Game</th><th>Players</th><th>Host</th></tr>\n";
    for (const ListedGame& g : games) {
        // The test is on the shown name, not the stored one, since cleaning can leave nothing of a
        // name that was not empty.
        page += "<tr><td><a href=\"" + EscapeHtml(GameLink(g)) + "\">" +
                (ShownName(g.name).empty() ? "(unnamed game)" : EscapeHtml(ShownName(g.name))) +
                "</a></td><td>" +
                PlayersText(g) + "</td><td>" + EscapeHtml(g.address) + "</td></tr>\n";
    }
    return page + "</table>\n<p>Click a game to start Mivara and join it.</p>\n</body></html>\n";
}
