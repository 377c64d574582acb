#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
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
    std::atomic<int64_t> now{1000};
    CGameList list{EXPIRY_MS};
    CGuardedHttpServer http;
    CListServer server{http, list, [this] { return now.load(); }};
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
    // Bytes that are not UTF-8 must not make the answer unreadable.
    EXPECT_EQ(Get("/mivara/submitip.php?n=Caf%E9%20%22q%22&mp=16&pp=24690&version=1.0&pl=9&wt=2"), 200);
    std::string body;
    ASSERT_EQ(Get(CListServer::JSON_PATH, &body), 200);
    nlohmann::json games = nlohmann::json::parse(body).at("games");
    ASSERT_EQ(games.size(), 2u) << body;
    EXPECT_EQ(games[0], nlohmann::json::parse(R"({"name":"Caf\ufffd \"q\"","players":9,"tables":16,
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
    EXPECT_NE(Page().find("No game is hosted right now."), std::string::npos);
    // The longest name that is allowed still goes through.
    EXPECT_EQ(Get("/mivara/submitip.php?n=" + std::string(CListServer::MAX_NAME_BYTES, 'a') +
                  "&mp=16&pp=65535"),
              200);
}

TEST(GameList, StaysBoundedPerAddress) {
    CGameList list(EXPIRY_MS);
    int64_t t = 0;
    const int32_t reported = CGameList::MAX_GAMES_PER_ADDRESS + 2;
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
    for (int i = 0; i < 10000; ++i) {
        if (i % 1000 == 999) {
            list.Report({"192.0.2.1", 0, "Real game", 4, 3}, ++t);
            list.Report({"192.0.2.2", 24681, "Room", 8, 5}, ++t);
        }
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
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // Everything until the server closes, or "" after `limitMs` without an end.
    std::string ReadToEnd(int limitMs = 10000) {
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

const char* const SLOW_START = "GET /mivara/showgames HTTP/1.1\r\nHost: list\r\n";

// A long deadline: only the cap per address protects the others.
CGuardedHttpServer::Limits Deadline(int64_t ms) {
    CGuardedHttpServer::Limits l;
    l.requestDeadlineMs = ms;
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
    for (auto& c : slow) closed += c->ClosedByServer(200);
    EXPECT_EQ(closed, 20 - CGuardedHttpServer::Limits{}.connectionsPerAddress);
    EXPECT_EQ(http.RefusedConnections(), closed);
    // ... while the slow ones keep sending a header line now and then, reports and pages
    // from everybody else are answered.
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->Send("X-Slow: still here\r\n");
        for (const char* victim : {"127.0.0.2", "127.0.0.4"}) {
            RawConnection report(victim, running.port);
            ASSERT_TRUE(report.Send("GET /mivara/submitip.php?n=Victim&mp=2&pp=" +
                                    std::to_string(round + 1) + " HTTP/1.1\r\nHost: l\r\n\r\n"));
            EXPECT_NE(report.ReadToEnd().find("200 OK"), std::string::npos);
        }
    }
    EXPECT_NE(Page().find(">Victim<"), std::string::npos);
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
