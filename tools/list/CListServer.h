#pragma once
#include <httplib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CGameList.h"
#include "WireMessages.h"

// The online games list on HTTP, for mivara-list:
//   GET /mivara/submitip.php?n=NAME&mp=TABLES&pp=PORT&version=V[&pl=PLAYERS]   a host reports
//       its game (pl, the players connected, is sent by newer hosts); the address is the one
//       the connection comes from. A host reporting over IPv6 may name its IPv4 address
//       (&ip4=a.b.c.d), the only kind the game can join; an IPv4 host never names another.
//   GET /mivara/withdrawip.php?pp=PORT   the host stops that game: it leaves the list at once
//       (only the address that reported it can withdraw it)
//   GET /index2.php?url=mivara/showgames[&c=1], /mivara/showgames, /   the page of games, each
//       a link mivara://ADDRESS[:PORT]/ that starts the game and joins that host
//   GET /mivara/games.json   the same list for programs (the game's join dialog):
//       {"games":[{"name":..,"players":N|null,"tables":N,"address":..,"port":N,"link":..},..]}
// A report that is malformed or out of range is refused with 400 and changes nothing. One
// address may send REPORT_BURST reports (and withdrawals) at once and REPORTS_PER_SECOND
// after that; beyond it a report is refused with 429. A game claims at most as many players
// as it has tables. Names are shown without the marks that turn the direction of the text
// and with at most MAX_COMBINING_RUN combining marks on one character.
class CListServer {
public:
    static constexpr size_t MAX_NAME_BYTES = 259;  // the game's own limit for a session name
    static constexpr size_t MAX_QUERY_BYTES = 2048;
    static constexpr int32_t MAX_TABLES = TABLE_COUNT;
    static constexpr int32_t MAX_PLAYERS = 1000;  // watchers count too; far above any real game
    static constexpr const char* JSON_PATH = "/mivara/games.json";
    // A dedicated server's 64 rooms report once a minute, and again as their players change.
    static constexpr double REPORT_BURST = 64;
    static constexpr double REPORTS_PER_SECOND = 4;
    static constexpr size_t REPORTERS_KEPT = 4096;  // the quietest is forgotten beyond
    static constexpr size_t MAX_COMBINING_RUN = 2;

    using Clock = std::function<int64_t()>;  // milliseconds, never going back
    static int64_t SteadyMs();

    // Installs the routes on `http`; both must outlive the server's run.
    CListServer(httplib::Server& http, CGameList& list, Clock clock = SteadyMs);

    static std::string EscapeHtml(const std::string& text);
    // A host's session name as the page and the JSON show it.
    static std::string ShownName(const std::string& name);
    static std::string GameLink(const ListedGame& game);
    static std::string RenderPage(const std::vector<ListedGame>& games);
    static std::string RenderJson(const std::vector<ListedGame>& games);
    static std::string PlayersText(const ListedGame& game);  // "3 / 4", "? / 4"

private:
    void Submit(const httplib::Request& req, httplib::Response& res);
    void Withdraw(const httplib::Request& req, httplib::Response& res);
    void ShowGames(httplib::Response& res);
    bool TakeReport(const std::string& from);  // within the address's budget

    CGameList& list;
    Clock clock;
    struct Budget {
        double tokens = REPORT_BURST;
        int64_t lastMs = 0;
    };
    std::mutex budgetsMutex;
    std::map<std::string, Budget> budgets;  // by reporting address
};
