#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "CGameList.h"
#include "CGuardedHttpServer.h"
#include "CListServer.h"
#include "HttpTestServer.h"

namespace {
constexpr int64_t EXPIRY_MS = 60000;

// A list server on loopback with a clock the test moves.
struct ListFixture : ::testing::Test {
    // Atomic because the server's threads read it through the callback below while the test moves
    // it.
    std::atomic<int64_t> now{1000};
    CGameList list{EXPIRY_MS};
    CGuardedHttpServer http;
    CListServer server{http, list, [this] { return now.load(); }};
    // Declared last so that it is destroyed first: serving has stopped before the list, the clock
    // and the HTTP server it refers to go away. For the same reason the list and the server object
    // precede it.
    HttpTestServer running{http};

    ListFixture() = default;
    explicit ListFixture(CGuardedHttpServer::Limits limits) : http(limits) {}
    void SetUp() override { ASSERT_TRUE(running.Start()); }

    int Get(const std::string& target, std::string* body = nullptr, const char* from = "127.0.0.1") {
        httplib::Client client(from, running.port);
        auto res = client.Get(target.c_str());
        if (!res)
            return -1;
        if (body != nullptr)
            *body = res->body;
        return res->status;
    }
    std::string Page() {
        std::string body;
        EXPECT_EQ(Get("/index2.php?url=mivara/showgames&c=1", &body), 200);
        return body;
    }
};
}  // namespace

TEST_F(ListFixture, ReportedGameIsListedWithALinkToTheReportingHost) {
    EXPECT_EQ(Get("/mivara/submitip.php?n=My%20game&mp=4&pp=0&version=1.0"), 200);
    EXPECT_EQ(Get("/mivara/submitip.php?n=Other&mp=2&pp=24681&version=1.0&pl=1"), 200);
    std::string page = Page();
    // A report without pl shows "?" for the players, and one with pp=0 gives a link without a
    // port.
    EXPECT_NE(page.find("<a href=\"mivara://127.0.0.1/\">My game</a></td><td>? / 4</td>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<a href=\"mivara://127.0.0.1:24681/\">Other</a></td><td>1 / 2</td>"),
              std::string::npos)
        << page;
    std::string same;
    EXPECT_EQ(Get("/mivara/showgames", &same), 200);
    EXPECT_EQ(same, page);

    // A round start reports the same game again: still one entry, with the new values.
    EXPECT_EQ(Get("/mivara/submitip.php?n=Renamed&mp=3&pp=0&version=1.0&pl=2"), 200);
    page = Page();
    EXPECT_EQ(page.find("My game"), std::string::npos) << page;
    EXPECT_NE(page.find("mivara://127.0.0.1/\">Renamed</a></td><td>2 / 3</td>"), std::string::npos);
    // Most players first.
    EXPECT_LT(page.find("Renamed"), page.find("Other"));
}

TEST_F(ListFixture, AHostWithdrawsItsGameAndNobodyElseCan) {
    EXPECT_EQ(Get("/mivara/submitip.php?n=Going&mp=2&pp=24681&version=1.0"), 200);
    EXPECT_EQ(Get("/mivara/submitip.php?n=Staying&mp=2&pp=24682&version=1.0"), 200);
    EXPECT_EQ(Get("/mivara/withdrawip.php?pp=24683"), 404);
    EXPECT_EQ(Get("/mivara/withdrawip.php?pp=x"), 400);
    EXPECT_EQ(Get("/mivara/withdrawip.php"), 400);
    EXPECT_EQ(Get("/mivara/withdrawip.php?pp=24681"), 200);
    const std::string page = Page();
    EXPECT_EQ(page.find(">Going<"), std::string::npos) << page;
    EXPECT_NE(page.find(">Staying<"), std::string::npos) << page;
    // Another address reported the same port: its game is not ours to withdraw.
    list.Report({"198.51.100.7", 24682, "Theirs", 2}, now);
    EXPECT_FALSE(list.Withdraw("127.0.0.1", 24683));
    EXPECT_TRUE(list.Withdraw("127.0.0.1", 24682));
    ASSERT_EQ(list.Games(now).size(), 1u);
    EXPECT_EQ(list.Games(now)[0].name, "Theirs");
}

// The list on both IPv4 and IPv6: a host that reports over IPv6 can name its IPv4 address,
// the one the game joins.
struct DualStackListFixture : ListFixture {
    void SetUp() override {
        if (!running.Start("::")) GTEST_SKIP() << "no IPv6 loopback here";
    }
};

TEST_F(DualStackListFixture, AGameReportedOverIpv6IsListedAtTheIpv4AddressItNames) {
    const std::string report = "/mivara/submitip.php?mp=2&version=1.0";
    if (Get(report + "&n=probe&pp=1", nullptr, "::1") != 200) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_EQ(Get(report + "&n=Named&pp=24700&ip4=192.0.2.30", nullptr, "::1"), 200);
    EXPECT_EQ(Get(report + "&n=Bad&pp=24701&ip4=2001:db8::30", nullptr, "::1"), 400);
    EXPECT_EQ(Get(report + "&n=Bad&pp=24701&ip4=300.1.1.1", nullptr, "::1"), 400);
    // Over IPv4 the list sees the address itself and takes no other.
    EXPECT_EQ(Get(report + "&n=Plain&pp=24702&ip4=192.0.2.31"), 200);
    std::map<std::string, std::string> links;
    std::string body;
    ASSERT_EQ(Get(CListServer::JSON_PATH, &body), 200);
    const nlohmann::json listed = nlohmann::json::parse(body);
    for (const auto& g : listed.at("games"))
        links[g.at("name").get<std::string>()] = g.at("link").get<std::string>();
    EXPECT_EQ(links["Named"], "mivara://192.0.2.30:24700/");
    EXPECT_EQ(links["Plain"], "mivara://127.0.0.1:24702/");
    EXPECT_EQ(links["probe"], "mivara://[::1]:1/");
    EXPECT_EQ(links.count("Bad"), 0u);
    // Withdrawn by the address that reported it, not the one it named.
    EXPECT_EQ(Get("/mivara/withdrawip.php?pp=24700"), 404);
    EXPECT_EQ(Get("/mivara/withdrawip.php?pp=24700", nullptr, "::1"), 200);
}

TEST_F(ListFixture, TheListIsServedAsJsonToo) {
    EXPECT_EQ(Get("/mivara/submitip.php?n=Old%20host&mp=4&pp=0&version=1.0"), 200);
    // Bytes that are not UTF-8 must not make the answer unreadable: read as Latin-1, as the
    // game's screen reads them.
    EXPECT_EQ(Get("/mivara/submitip.php?n=Caf%E9%20%22q%22&mp=16&pp=24690&version=1.0&pl=9&wt=2"), 200);
    std::string body;
    ASSERT_EQ(Get(CListServer::JSON_PATH, &body), 200);
    nlohmann::json games = nlohmann::json::parse(body).at("games");
    ASSERT_EQ(games.size(), 2u) << body;
    EXPECT_EQ(games[0], nlohmann::json::parse(R"({"name":"Caf\u00e9 \"q\"","players":9,"tables":16,
        "watchers":2,"address":"127.0.0.1","port":24690,"link":"mivara://127.0.0.1:24690/"})"));
    EXPECT_EQ(games[1], nlohmann::json::parse(R"({"name":"Old host","players":null,"tables":4,
        "watchers":0,"address":"127.0.0.1","port":24680,"link":"mivara://127.0.0.1/"})"));
    ASSERT_EQ(Get("/index2.php?url=mivara/showgames&c=1", &body), 200);
    EXPECT_NE(body.find("9 / 16, 2 watching"), std::string::npos) << body;
    now += EXPIRY_MS;
    ASSERT_EQ(Get(CListServer::JSON_PATH, &body), 200);
    EXPECT_EQ(body, "{\"games\":[]}\n");
}

TEST_F(ListFixture, GamesExpireWithoutAFreshReport) {
    EXPECT_EQ(Get("/mivara/submitip.php?n=Old&mp=2&pp=1&version=1.0"), 200);
    EXPECT_EQ(Get("/mivara/submitip.php?n=Kept&mp=2&pp=2&version=1.0"), 200);
    // Both games start at 1000. At 60999 Old has an age of 59999 and is still listed, while Kept
    // is renewed. One millisecond later Old reaches 60000 and drops out, and Kept, now 1 ms old,
    // stays until the next full expiry period has passed.
    now += EXPIRY_MS - 1;
    EXPECT_EQ(Get("/mivara/submitip.php?n=Kept&mp=2&pp=2&version=1.0"), 200);
    EXPECT_NE(Page().find(">Old<"), std::string::npos);
    now += 1;
    std::string page = Page();
    EXPECT_EQ(page.find(">Old<"), std::string::npos) << page;
    EXPECT_NE(page.find(">Kept<"), std::string::npos) << page;
    now += EXPIRY_MS;
    EXPECT_NE(Page().find("No game is hosted right now."), std::string::npos);
}

TEST_F(ListFixture, EverythingReportedIsEscapedOnThePage) {
    // <script>alert("x")</script> & 'q'
    EXPECT_EQ(Get("/mivara/submitip.php?n=%3Cscript%3Ealert(%22x%22)%3C%2Fscript%3E%20%26%20%27q%27"
                  "&mp=2&pp=0&version=%3Cb%3E"),
              200);
    std::string page = Page();
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;"),
              std::string::npos)
        << page;
}

TEST_F(ListFixture, BadReportsAreRefusedAndChangeNothing) {
    const std::string longName(CListServer::MAX_NAME_BYTES + 1, 'a');
    const char* ok = "&version=1.0";
    // Numbers are tried just outside their range: 0 and 17 for mp, -1 and 65536 for pp, -1 and
    // 1001 for pl and wt. The twenty-digit port does not fit in 64 bits and must not wrap round to
    // a valid one. A missing or repeated parameter and a line break in the name are refused as
    // well.
    struct Case {
        std::string query;
        int status;
    } cases[] = {
        {"mp=2&pp=0", 400},
        {"n=a&pp=0", 400},
        {"n=a&mp=2", 400},
        {"n=a&mp=0&pp=0", 400},
        {"n=a&mp=17&pp=0", 400},
        {"n=a&mp=two&pp=0", 400},
        {"n=a&mp=2&pp=-1", 400},
        {"n=a&mp=2&pp=65536", 400},
        {"n=a&mp=2&pp=99999999999999999999", 400},
        {"n=a&mp=2&pp=0&pp=1", 400},
        {"n=a%0Ab&mp=2&pp=0", 400},
        {"n=" + longName + "&mp=2&pp=0", 400},
        {"n=a&mp=2&pp=0&version=" + std::string(17, 'v'), 400},
        {"n=a&mp=2&pp=0&pl=-1", 400},
        {"n=a&mp=2&pp=0&pl=1001", 400},
        {"n=a&mp=2&pp=0&pl=x", 400},
        {"n=a&mp=2&pp=0&pl=1&pl=2", 400},
        {"n=a&mp=2&pp=0&wt=-1", 400},
        {"n=a&mp=2&pp=0&wt=1001", 400},
        {"n=a&mp=2&pp=0&x=" + std::string(3000, 'x'), 414},
        {"n=a&mp=2&pp=0&x=" + std::string(20000, 'x'), 414},  // past httplib's own limit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get("/mivara/submitip.php?" + c.query + ok), c.status) << c.query.substr(0, 60);
    }
    EXPECT_EQ(Get("/index2.php?url=mivara/other"), 404);
    // An empty page shows that none of the refused reports left an entry behind.
    EXPECT_NE(Page().find("No game is hosted right now."), std::string::npos);
    // The longest name that is allowed still goes through.
    EXPECT_EQ(Get("/mivara/submitip.php?n=" + std::string(CListServer::MAX_NAME_BYTES, 'a') +
                  "&mp=16&pp=65535"),
              200);
}

// Names as hosts send them, as the page shows them: no turn of direction, no tower of marks.
TEST_F(ListFixture, NamesLoseDirectionOverridesAndCombiningMarkRuns) {
    std::string tower = "Zalgo";
    for (int i = 0; i < 40; ++i) tower += "%CC%81";  // U+0301, forty times on one letter
    EXPECT_EQ(Get("/mivara/submitip.php?n=%E2%80%AEevil%E2%81%A6x&mp=2&pp=1"), 200);
    EXPECT_EQ(Get("/mivara/submitip.php?n=" + tower + "&mp=2&pp=2"), 200);
    EXPECT_EQ(Get("/mivara/submitip.php?n=Caf%C3%A9%20%E1%BA%A1%CC%82&mp=2&pp=3"), 200);
    const std::string page = Page();
    EXPECT_NE(page.find(">evilx<"), std::string::npos) << page;
    EXPECT_NE(page.find(">Zalgo\xCC\x81\xCC\x81<"), std::string::npos);
    EXPECT_NE(page.find(">Caf\xC3\xA9 \xE1\xBA\xA1\xCC\x82<"), std::string::npos);  // real accents stay
    std::string body;
    ASSERT_EQ(Get(CListServer::JSON_PATH, &body), 200);
    EXPECT_EQ(body.find("\xE2\x80\xAE"), std::string::npos);
}

TEST(GameList, AGameClaimsNoMorePlayersThanItHasTables) {
    CGameList list(EXPIRY_MS);
    list.Report({"192.0.2.9", 1, "Fake", 16, 1000}, 1);
    list.Report({"192.0.2.9", 2, "Unsaid", 4}, 1);
    EXPECT_EQ(list.Games(1)[0].players, 16);
    EXPECT_EQ(list.Games(1)[1].players, ListedGame::UNKNOWN_PLAYERS);
}

// Games that kept reporting stay, and are shown first, whatever a flood of newcomers claims;
// a list full of steady games turns newcomers away until a place is free.
TEST(GameList, SteadyGamesAreKeptAheadOfNewcomersWhenTheListIsFull) {
    const int64_t steady = 60000;
    CGameList list(10 * steady, steady);
    int64_t t = 0;
    list.Report({"192.0.2.1", 0, "Real game", 4, 1}, ++t);
    list.Report({"192.0.2.2", 24681, "Room", 8, 2}, t);
    t += steady;
    list.Report({"192.0.2.1", 0, "Real game", 4, 1}, t);
    list.Report({"192.0.2.2", 24681, "Room", 8, 2}, t);
    for (int i = 0; i < 3000; ++i)
        list.Report({"10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250), 1, "spam", 16, 16}, ++t);
    std::vector<ListedGame> games = list.Games(t);
    ASSERT_EQ(games.size(), CGameList::MAX_GAMES);
    EXPECT_EQ(games[0].name, "Room");
    EXPECT_EQ(games[1].name, "Real game");
    EXPECT_EQ(games[2].players, 16);

    CGameList settled(10 * steady, steady);
    for (size_t i = 0; i < CGameList::MAX_GAMES; ++i)
        settled.Report({"10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200), 1, "g", 2}, 0);
    for (size_t i = 0; i < CGameList::MAX_GAMES; ++i)
        settled.Report({"10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200), 1, "g", 2}, steady);
    EXPECT_FALSE(settled.Report({"192.0.2.7", 1, "late", 2}, steady + 1));
    EXPECT_TRUE(settled.Withdraw("10.0.0.0", 1));
    EXPECT_TRUE(settled.Report({"192.0.2.7", 1, "late", 2}, steady + 1));
}

TEST(GameList, StaysBoundedPerAddress) {
    CGameList list(EXPIRY_MS);
    int64_t t = 0;
    const int32_t reported = CGameList::MAX_GAMES_PER_ADDRESS + 2;
    // Each report gets its own time, so there is a clear oldest one to drop. With a cap of N,
    // ports 1 to N+2 are reported and 3 to N+2 remain.
    for (int32_t port = 1; port <= reported; ++port) list.Report({"10.0.0.1", port, "g", 2}, ++t);
    std::vector<ListedGame> games = list.Games(t);
    ASSERT_EQ(games.size(), CGameList::MAX_GAMES_PER_ADDRESS);
    EXPECT_EQ(games.front().port, reported);  // the newest first; ports 1 and 2 made room
    EXPECT_EQ(games.back().port, 3);
}

TEST(GameList, AFloodFromManyAddressesPushesOutOnlyItself) {
    // 10,000 reports from 100 addresses, while two real hosts keep sending heartbeats.
    CGameList list(EXPIRY_MS);
    int64_t t = 0;
    list.Report({"192.0.2.1", 0, "Real game", 4, 3}, ++t);
    list.Report({"192.0.2.2", 24681, "Room", 8, 5}, ++t);
    // The two real hosts report again at i = 999, 1999 and so on up to 9999, so between two
    // heartbeats they must survive about a thousand newer entries. The time ends near 10000, well
    // below the expiry, so entries can leave only by being pushed out.
    for (int i = 0; i < 10000; ++i) {
        if (i % 1000 == 999) {
            list.Report({"192.0.2.1", 0, "Real game", 4, 3}, ++t);
            list.Report({"192.0.2.2", 24681, "Room", 8, 5}, ++t);
        }
        // The port differs every time, so each report is a new game and not a renewal; every
        // address sends 100 of them.
        list.Report({"10.9.0." + std::to_string(i % 100), 1000 + i, "spam", 2, 0}, ++t);
    }
    std::vector<ListedGame> games = list.Games(t);
    ASSERT_EQ(games.size(), CGameList::MAX_GAMES);
    EXPECT_EQ(games[0].name, "Room");  // most players first
    EXPECT_EQ(games[1].name, "Real game");
    std::map<std::string, size_t> perAddress;
    for (const ListedGame& g : games) ++perAddress[g.address];
    for (const auto& [address, count] : perAddress) EXPECT_LE(count, 3u) << address;

    // Before the list is full nobody is pushed out, whatever the share.
    CGameList roomy(EXPIRY_MS);
    for (int32_t port = 1; port <= 40; ++port) roomy.Report({"10.0.0.1", port, "g", 2}, ++t);
    roomy.Report({"10.0.0.2", 0, "g", 2}, ++t);
    EXPECT_EQ(roomy.Games(t).size(), 41u);
}

namespace {

// A raw TCP connection to the list from a loopback address of the test's choosing, so that
// attackers and victims come from different addresses.
struct RawConnection {
    int fd = -1;
    RawConnection(const char* from, int port) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~RawConnection() {
        if (fd >= 0)
            close(fd);
    }
    bool Send(const std::string& text) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would kill the test
        // process with SIGPIPE instead of returning false.
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // Everything until the server closes, or "" after `limitMs` without an end.
    std::string ReadToEnd(int limitMs = 10000) {
        // There are three results: "" when poll times out, even if some bytes had arrived,
        // "(closed)" when the connection ended without a byte, and otherwise the text received.
        // The limit starts anew with each piece read, so it bounds the silence and not the total
        // time.
        std::string text;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, limitMs) <= 0)
                return "";
            char buffer[4096];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return text.empty() ? "(closed)" : text;
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    // True when the server has closed the connection (nothing more to read).
    bool ClosedByServer(int limitMs) { return ReadToEnd(limitMs) == "(closed)"; }
};

// The blank line that ends the headers is left out, so the server keeps waiting for the rest of
// the request.
const char* const SLOW_START = "GET /mivara/showgames HTTP/1.1\r\nHost: list\r\n";

// A long deadline: only the cap per address protects the others.
CGuardedHttpServer::Limits Deadline(int64_t ms) {
    CGuardedHttpServer::Limits l;
    l.requestDeadlineMs = ms;
    // Raised or lowered together with the deadline, so that a long deadline is not undercut by a
    // shorter wait on a single read.
    l.ioTimeoutMs = ms;
    return l;
}

struct PatientListFixture : ListFixture {
    PatientListFixture() : ListFixture(Deadline(60000)) {}
};

// A short deadline: a request that trickles in is cut off.
struct HastyListFixture : ListFixture {
    HastyListFixture() : ListFixture(Deadline(300)) {}
};

}  // namespace

TEST_F(PatientListFixture, SlowConnectionsFromOneAddressLeaveTheOthersServed) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawConnection>("127.0.0.3", running.port));
        ASSERT_GE(slow.back()->fd, 0);
        ASSERT_TRUE(slow.back()->Send(SLOW_START));
    }
    // The connections beyond the cap were closed without an answer ...
    size_t closed = 0;
    // Adds 1 for each connection that ended without a byte. One that the server still holds stays
    // silent for the 200 ms and adds 0, so the sum is 20 less the cap, which the fixture leaves at
    // its default.
    for (auto& c : slow) closed += c->ClosedByServer(200);
    EXPECT_EQ(closed, 20 - CGuardedHttpServer::Limits{}.connectionsPerAddress);
    EXPECT_EQ(http.RefusedConnections(), closed);
    // ... while the slow ones keep sending a header line now and then, reports and pages
    // from everybody else are answered.
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->Send("X-Slow: still here\r\n");
        for (const char* victim : {"127.0.0.2", "127.0.0.4"}) {
            RawConnection report(victim, running.port);
            // The port is 1, 2 or 3 by round, so each round reports a new game for both addresses.
            ASSERT_TRUE(report.Send("GET /mivara/submitip.php?n=Victim&mp=2&pp=" +
                                    std::to_string(round + 1) + " HTTP/1.1\r\nHost: l\r\n\r\n"));
            EXPECT_NE(report.ReadToEnd().find("200 OK"), std::string::npos);
        }
    }
    EXPECT_NE(Page().find(">Victim<"), std::string::npos);
}

// One address gets a burst and then a few reports a second; the others are not held up.
TEST_F(ListFixture, ReportsFromOneAddressAreRateLimited) {
    const auto report = [&](int port, const char* from) {
        RawConnection c(from, running.port);
        c.Send("GET /mivara/submitip.php?n=g&mp=2&pp=" + std::to_string(port) + " HTTP/1.1\r\nHost: l\r\n\r\n");
        const std::string answer = c.ReadToEnd();
        return answer.compare(0, 12, "HTTP/1.1 200") == 0 ? 200 : answer.compare(0, 12, "HTTP/1.1 429") == 0 ? 429 : -1;
    };
    int accepted = 0;
    for (int i = 0; i < 100; ++i) accepted += report(1 + i % 8, "127.0.0.1") == 200;
    EXPECT_EQ(accepted, static_cast<int>(CListServer::REPORT_BURST));
    EXPECT_EQ(report(1, "127.0.0.1"), 429);
    EXPECT_EQ(Get("/mivara/withdrawip.php?pp=1"), 429);
    EXPECT_EQ(report(9, "127.0.0.2"), 200);
    now += 1000;
    accepted = 0;
    for (int i = 0; i < 10; ++i) accepted += report(1, "127.0.0.1") == 200;
    EXPECT_EQ(accepted, static_cast<int>(CListServer::REPORTS_PER_SECOND));
}

// A report flood from 300 addresses (one report each, 127.0.1.x and 127.0.2.x) while two real
// rooms have reported for a while: both rooms stay listed, first.
TEST_F(ListFixture, TheRealRoomsStayThroughAReportFloodFromThreeHundredAddresses) {
    const auto room = [&](const char* from, int port) {
        RawConnection c(from, running.port);
        c.Send("GET /mivara/submitip.php?n=Room%20" + std::to_string(port) + "&mp=8&pl=2&pp=" +
               std::to_string(port) + " HTTP/1.1\r\nHost: l\r\n\r\n");
        return c.ReadToEnd().find("200 OK") != std::string::npos;
    };
    ASSERT_TRUE(room("127.0.0.20", 24681));
    ASSERT_TRUE(room("127.0.0.20", 24682));
    now += CGameList::DEFAULT_STEADY_MS;
    ASSERT_TRUE(room("127.0.0.20", 24681));
    ASSERT_TRUE(room("127.0.0.20", 24682));
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string from = "127.0." + std::to_string(1 + i / 200) + "." + std::to_string(1 + i % 200);
        RawConnection c(from.c_str(), running.port);
        c.Send("GET /mivara/submitip.php?n=Mivara%201&mp=16&pl=999&pp=24681 HTTP/1.1\r\nHost: l\r\n\r\n");
        answered += !c.ReadToEnd().empty();
        now += 1;
    }
    EXPECT_EQ(answered, 300);
    std::string body;
    ASSERT_EQ(Get(CListServer::JSON_PATH, &body), 200);
    const nlohmann::json games = nlohmann::json::parse(body).at("games");
    ASSERT_EQ(games.size(), CGameList::MAX_GAMES);
    const std::set<std::string> first = {games[0].value("name", ""), games[1].value("name", "")};
    EXPECT_EQ(first, (std::set<std::string>{"Room 24681", "Room 24682"}));
    EXPECT_EQ(games[2].value("players", 0), 16);  // claimed 999 on 16 tables
}

// Slowloris from 32 addresses, each holding as many connections as it may, every one of
// them trickling its header and far from its deadline: games.json is answered to everybody
// else meanwhile, without waiting for any of them.
TEST_F(PatientListFixture, GamesJsonIsAnsweredUnderSlowlorisFromThirtyTwoAddresses) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int a = 0; a < 32; ++a) {
        const std::string from = "127.0.3." + std::to_string(1 + a);
        for (size_t i = 0; i < CGuardedHttpServer::Limits{}.connectionsPerAddress; ++i) {
            slow.push_back(std::make_unique<RawConnection>(from.c_str(), running.port));
            ASSERT_TRUE(slow.back()->Send(SLOW_START));
        }
    }
    std::vector<double> ms;
    for (int fetch = 0; fetch < 8; ++fetch) {
        for (auto& c : slow) c->Send("X-Slow: " + std::to_string(fetch) + "\r\n");
        const auto start = std::chrono::steady_clock::now();
        RawConnection game("127.0.0.2", running.port);
        ASSERT_TRUE(game.Send("GET /mivara/games.json HTTP/1.1\r\nHost: l\r\n\r\n"));
        EXPECT_NE(game.ReadToEnd().find("{\"games\":"), std::string::npos);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("[figure] games.json under slowloris from 32 addresses x 4: median %.1f ms, worst %.1f ms\n",
                ms[ms.size() / 2], ms.back());
    // Nobody was refused: the trickling ones still wait, within their limits.
    EXPECT_EQ(http.RefusedConnections(), 0u);
    EXPECT_EQ(http.DroppedConnections(), 0u);
}

TEST_F(HastyListFixture, ARequestThatTricklesInIsCutOffAtTheDeadline) {
    RawConnection slow("127.0.0.3", running.port);
    ASSERT_TRUE(slow.Send(SLOW_START));
    bool cut = false;
    // Fifty lines, one every 50 ms: well past the 300 ms the request may take.
    for (int line = 0; line < 50 && !cut; ++line) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Cut: an error answer, or the connection simply closed.
        cut = !slow.Send("X-Slow: " + std::to_string(line) + "\r\n") || !slow.ReadToEnd(0).empty();
    }
    EXPECT_TRUE(cut);
    // A request sent whole is answered as ever.
    RawConnection quick("127.0.0.3", running.port);
    ASSERT_TRUE(quick.Send("GET /mivara/showgames HTTP/1.1\r\nHost: l\r\n\r\n"));
    EXPECT_NE(quick.ReadToEnd().find("No game is hosted right now."), std::string::npos);
}
