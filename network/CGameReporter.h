#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "IGameReporter.h"
#include "ISettings.h"

// Reports hosted games to the online games list with one HTTP GET each:
//   http://SERVER/mivara/submitip.php?n=NAME&mp=TABLES&pp=PORT&version=1.0&pl=PLAYERS
// (pl is ours; lists that do not know it ignore it). The list server is the setting
// "ListServer": a host name with an optional ":port" and an optional "http://" or
// "https://" in front; anything else (a path, a query, blanks) is not a server name and the
// build's default is used. A build may name no list at all: then nothing is reported and the
// list's addresses are empty.
//
// Requests leave from the reporter's own worker thread, so that a slow or dead list server
// never holds up the caller (the window thread at hosting and at round start). A report that
// is waiting when a newer one of the same game comes is replaced by it. Every listed game is
// reported again each heartbeat with its latest values, so that the list keeps it. A request
// waits for the answer's headers at most the total timeout, reads no body and ignores the
// outcome. A withdrawn game is taken off the list at once:
//   http://SERVER/mivara/withdrawip.php?pp=PORT
// Withdrawals go before waiting reports, and those still waiting when the reporter goes are
// sent before it goes, each within WITHDRAW_TIMEOUT_MS and all within WITHDRAW_DEADLINE_MS
// (a server stopping on SIGTERM takes its rooms off the list instead of leaving them listed
// for minutes). Any thread may call; destruction abandons a report under way.
class CGameReporter : public IGameReporter {
public:
    static constexpr const char* LIST_SERVER = "ListServer";
    // The build's list (-DMIVARA_LIST_SERVER=HOST[:PORT]); empty when it names none.
    static constexpr const char* DEFAULT_LIST_SERVER = MIVARA_LIST_SERVER;
    static constexpr const char* USER_AGENT = "Microsoft Internet Explorer";
    static constexpr const char* GAMES_JSON_PATH = "/mivara/games.json";
    static constexpr long CONNECT_TIMEOUT_MS = 3000;
    static constexpr long TOTAL_TIMEOUT_MS = 6000;
    // The list drops a game after three minutes of silence: one report a minute keeps it.
    static constexpr int64_t HEARTBEAT_MS = 60000;
    // A new player count is reported this soon after the last report, not only at the next
    // heartbeat; a crowd arriving still costs one request per game in this time.
    static constexpr int64_t CHANGE_GAP_MS = 3000;
    static constexpr long WITHDRAW_TIMEOUT_MS = 1500;
    static constexpr int64_t WITHDRAW_DEADLINE_MS = 3000;

    struct Timing {
        long connectTimeoutMs = CONNECT_TIMEOUT_MS;
        long totalTimeoutMs = TOTAL_TIMEOUT_MS;
        int64_t heartbeatMs = HEARTBEAT_MS;
        int64_t changeGapMs = CHANGE_GAP_MS;
    };

    explicit CGameReporter(const ISettings& settings) : CGameReporter(settings, Timing{}) {}
    CGameReporter(const ISettings& settings, Timing timing);
    ~CGameReporter() override;
    CGameReporter(const CGameReporter&) = delete;
    CGameReporter& operator=(const CGameReporter&) = delete;

    void ReportGame(const GameReport& report) override;
    void UpdatePlayers(int32_t port, int32_t players, int32_t watchers = 0) override;
    void Withdraw(int32_t port) override;

    // Waits until no report is waiting or under way (tests, and a server about to exit).
    void Flush();

    // "http://host[:port]" from a setting's text, or "" when it names no server.
    static std::string ServerBase(const std::string& setting);
    // The configured server's base, the build's default when the setting is missing or
    // invalid; "" when neither names a list.
    static std::string ServerBase(const ISettings& settings);
    // Whether any online games list is named (the setting, or the build's default).
    static bool ListConfigured(const ISettings& settings);
    static std::string ReportUrl(const std::string& base, const GameReport& report);
    static std::string WithdrawUrl(const std::string& base, int32_t port);
    // The page of hosted games, for the join dialog's button (opened in the browser); ""
    // without a list.
    static std::string OnlineGamesPageUrl(const ISettings& settings);
    // The same list as JSON, for the join dialog's own list; "" without a list.
    static std::string GamesJsonUrl(const ISettings& settings);
    // Every byte but letters, digits and "-._~" as %XX.
    static std::string PercentEncode(const std::string& text);

private:
    struct Listed {
        GameReport report;
        int64_t dueMs = 0;
        int64_t sentMs = 0;  // when the latest report left
    };

    void Run();
    // One GET; `abandonable` ends it when the reporter goes; a `report` may name our IPv4.
    void Send(const std::string& url, long connectMs, long totalMs, bool abandonable,
              bool report = false);
    CURLcode SendOnce(const std::string& url, long connectMs, long totalMs, bool abandonable,
                      long ipResolve);
    void SendWithdrawals();  // those left when the reporter goes, within the deadline
    static int64_t NowMs();

    const ISettings& settings;
    const Timing timing;
    std::mutex mutex;
    std::condition_variable wake;
    std::map<int32_t, Listed> games;  // by port
    std::vector<int32_t> withdrawals;  // ports the list is still to be told of
    bool sending = false;
    bool stopping = false;
    std::atomic<bool> abandon{false};  // read by libcurl's progress callback
    std::thread worker;
};
