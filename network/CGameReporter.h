#pragma once
#include <cstdint>
#include <string>

#include "IGameReporter.h"
#include "ISettings.h"

// Reports a hosted game to the online games list with one HTTP GET:
//   http://SERVER/mivara/submitip.php?n=NAME&mp=TABLES&pp=PORT&version=1.0
// The list server is the setting "ListServer": a host name with an optional ":port" and an
// optional "http://" or "https://" in front; anything else (a path, a query, blanks) is not a
// server name and the default is used. The call waits for the answer's headers at most
// TOTAL_TIMEOUT_MS (a dead server must not freeze hosting for long), reads no body and ignores
// the outcome. Any thread may call it; it blocks the caller meanwhile.
class CGameReporter : public IGameReporter {
public:
    static constexpr const char* LIST_SERVER = "ListServer";
    // mivara-list's own default port on this machine: a list run beside the game just works.
    static constexpr const char* DEFAULT_LIST_SERVER = "localhost:8080";
    static constexpr const char* USER_AGENT = "Microsoft Internet Explorer";
    static constexpr long CONNECT_TIMEOUT_MS = 3000;
    static constexpr long TOTAL_TIMEOUT_MS = 6000;

    explicit CGameReporter(const ISettings& settings, long connectTimeoutMs = CONNECT_TIMEOUT_MS,
                           long totalTimeoutMs = TOTAL_TIMEOUT_MS);

    void ReportGame(const std::string& sessionName, int32_t tableCount, int32_t port) override;

    // "http://host[:port]" from a setting's text, or "" when it names no server.
    static std::string ServerBase(const std::string& setting);
    // The configured server's base, the default when the setting is missing or invalid.
    static std::string ServerBase(const ISettings& settings);
    static std::string ReportUrl(const std::string& base, const std::string& sessionName,
                                 int32_t tableCount, int32_t port);
    // The page of hosted games, for the join dialog's button (opened in the browser).
    static std::string OnlineGamesPageUrl(const ISettings& settings);
    // Every byte but letters, digits and "-._~" as %XX.
    static std::string PercentEncode(const std::string& text);

private:
    const ISettings& settings;
    long connectTimeoutMs;
    long totalTimeoutMs;
};
