#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "CGameList.h"
#include "CListServer.h"
#include "HttpTestServer.h"

namespace {
constexpr int64_t EXPIRY_MS = 60000;

// A list server on loopback with a clock the test moves.
struct ListFixture : ::testing::Test {
    std::atomic<int64_t> now{1000};
    CGameList list{EXPIRY_MS};
    httplib::Server http;
    CListServer server{http, list, [this] { return now.load(); }};
    HttpTestServer running{http};

    void SetUp() override { ASSERT_TRUE(running.Start()); }

    int Get(const std::string& target, std::string* body = nullptr) {
        httplib::Client client("127.0.0.1", running.port);
        auto res = client.Get(target.c_str());
        if (!res) return -1;
        if (body != nullptr) *body = res->body;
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
    EXPECT_EQ(Get("/mivara/submitip.php?n=Other&mp=2&pp=24681&version=1.0"), 200);
    std::string page = Page();
    EXPECT_NE(page.find("<a href=\"mivara://127.0.0.1/\">My game</a></td><td>4</td>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<a href=\"mivara://127.0.0.1:24681/\">Other</a></td><td>2</td>"),
              std::string::npos)
        << page;
    std::string same;
    EXPECT_EQ(Get("/mivara/showgames", &same), 200);
    EXPECT_EQ(same, page);

    // A round start reports the same game again: still one entry, with the new values.
    EXPECT_EQ(Get("/mivara/submitip.php?n=Renamed&mp=3&pp=0&version=1.0"), 200);
    page = Page();
    EXPECT_EQ(page.find("My game"), std::string::npos) << page;
    EXPECT_NE(page.find("mivara://127.0.0.1/\">Renamed</a></td><td>3</td>"), std::string::npos);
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

TEST(GameList, StaysBoundedPerAddressAndInAll) {
    CGameList list(EXPIRY_MS);
    int64_t t = 0;
    for (int32_t port = 1; port <= 6; ++port) list.Report({"10.0.0.1", port, "g", 2, 0}, ++t);
    std::vector<ListedGame> games = list.Games(t);
    ASSERT_EQ(games.size(), CGameList::MAX_GAMES_PER_ADDRESS);
    EXPECT_EQ(games.front().port, 6);  // the newest first; ports 1 and 2 made room
    EXPECT_EQ(games.back().port, 3);

    for (size_t i = 0; i < CGameList::MAX_GAMES + 10; ++i) {
        list.Report(
            {"10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), 0, "g", 2, 0}, ++t);
    }
    games = list.Games(t);
    EXPECT_EQ(games.size(), CGameList::MAX_GAMES);
    for (const ListedGame& g : games) EXPECT_NE(g.address, "10.0.0.1");  // the oldest went
}
