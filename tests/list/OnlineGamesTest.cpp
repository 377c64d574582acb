/*
 * Tests COnlineGames against a list server running on loopback, against addresses that give no
 * usable list, and by feeding its parser handwritten JSON. The view changes in the background, so
 * the tests poll it through Settled instead of reading it once. The parser test needs no server
 * and separates documents refused whole from single entries that are dropped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "CGameList.h"
#include "CGuardedHttpServer.h"
#include "CListServer.h"
#include "COnlineGames.h"
#include "HttpTestServer.h"

namespace {

// Polls the view until it leaves Loading (or 20 s pass).
OnlineGamesView Settled(const COnlineGames& games, size_t wanted = 0) {
    // Gives the last view seen even when the wait runs out, so the caller's own check reports the
    // failure. `wanted` is for a view that has already left Loading but must still grow.
    OnlineGamesView view = games.View();
    for (int i = 0; i < 2000; ++i) {
        if (view.state != OnlineGamesView::State::Loading && view.games.size() >= wanted)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        view = games.View();
    }
    return view;
}

}  // namespace

TEST(OnlineGames, ReadsTheListServersGamesAndFollowsItsChanges) {
    // Order matters: `running` is destroyed first, which stops the server and joins its thread
    // while the objects it uses still exist.
    CGameList list(60000);
    CGuardedHttpServer http;
    CListServer server(http, list);
    HttpTestServer running(http);
    ASSERT_TRUE(running.Start());
    // Reported straight to the list, because a report over HTTP would be listed under the loopback
    // address.
    list.Report({"198.51.100.7", 24681, "Room 1", 8, 3}, CListServer::SteadyMs());
    list.Report({"198.51.100.7", 0, "Host", 4}, CListServer::SteadyMs());

    COnlineGames games(running.Base() + CListServer::JSON_PATH, 20);
    OnlineGamesView view = Settled(games);
    ASSERT_EQ(view.state, OnlineGamesView::State::Ready);
    ASSERT_EQ(view.games.size(), 2u);
    EXPECT_EQ(view.games[0].name, "Room 1");
    EXPECT_EQ(view.games[0].players, 3);
    EXPECT_EQ(view.games[0].tables, 8);
    EXPECT_EQ(view.games[0].address, "198.51.100.7:24681");
    // "Host" was reported without a player count, which reads as -1 and not as 0.
    EXPECT_EQ(view.games[1].players, -1);
    EXPECT_EQ(view.games[1].address, "198.51.100.7:24680");  // port 0: the game's own

    list.Report({"198.51.100.8", 24690, "New", 2, 1}, CListServer::SteadyMs());
    // The view is already Ready with two games, so without the 3 this would return the old list at
    // once.
    EXPECT_EQ(Settled(games, 3).games.size(), 3u);  // the next refresh
}

TEST(OnlineGames, AListThatCannotBeReachedSaysSo) {
    // A port that was just free: nobody listens there.
    HttpTestServer closed;
    ASSERT_TRUE(closed.Start());
    // Start picks the port, so the URL can be built only after it, and the server is stopped
    // afterwards.
    const std::string url = closed.Base() + CListServer::JSON_PATH;
    closed.server.stop();
    COnlineGames games(url, 60000, 2000);
    EXPECT_EQ(Settled(games).state, OnlineGamesView::State::Failed);

    HttpTestServer notJson;
    // An answer that arrives but can't be parsed must count as Failed, not as an empty list.
    notJson.server.Get(CListServer::JSON_PATH, [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>", "text/html");
    });
    ASSERT_TRUE(notJson.Start());
    COnlineGames html(notJson.Base() + CListServer::JSON_PATH, 60000, 2000);
    EXPECT_EQ(Settled(html).state, OnlineGamesView::State::Failed);

    // No list named at all: nothing is asked, and the view says so at once.
    COnlineGames none("");
    EXPECT_EQ(none.View().state, OnlineGamesView::State::NotSetUp);
}

TEST(OnlineGames, OnlyWellFormedEntriesAreKept) {
    std::vector<OnlineGame> games;
    // Here the document itself is wrong: empty, not an object, "games" not an array, or cut short.
    // That fails the whole parse.
    for (const char* bad : {"", "[]", "{\"games\":{}}", "{\"games\":[", "null"})
        EXPECT_FALSE(COnlineGames::ParseGames(bad, games)) << bad;

    const std::string longName(300, 'n');
    // One bad entry must not cost the others. A wrong port, table count, address or name type
    // drops the entry, while a missing or excessive player count only makes the count unknown.
    const std::string json = R"({"games":[
        {"name":"ok","players":1,"watchers":3,"tables":2,"address":"10.0.0.1","port":24680},
        {"name":"no players","tables":2,"address":"10.0.0.2","port":1},
        {"name":"bad port","players":1,"tables":2,"address":"10.0.0.3","port":70000},
        {"name":"no tables","players":1,"address":"10.0.0.4","port":1},
        {"name":"17 tables","players":1,"tables":17,"address":"10.0.0.5","port":1},
        {"name":"ipv6","players":1,"tables":2,"address":"2001:db8:1::30","port":24700},
        {"name":"ipv6 bracketed","players":1,"tables":2,"address":"[2001:db8:1::30]","port":1},
        {"name":"not a host","players":1,"tables":2,"address":"a/b:c","port":1},
        {"name":"empty host","players":1,"tables":2,"address":"","port":1},
        {"name":7,"players":1,"tables":2,"address":"10.0.0.6","port":1},
        {"name":"huge players","players":99999,"tables":2,"address":"10.0.0.7","port":1},
        {"name":")" + longName +
                             R"(","tables":3,"address":"10.0.0.8","port":2},
        "not an object"
    ]})";
    ASSERT_TRUE(COnlineGames::ParseGames(json, games));
    // Kept: "ok", "no players", both IPv6 entries, "huge players" and the long name.
    ASSERT_EQ(games.size(), 6u);
    EXPECT_EQ(games[0].address, "10.0.0.1:24680");
    // Listed, for the join to say why it cannot go there yet.
    EXPECT_EQ(games[2].address, "[2001:db8:1::30]:24700");
    // Brackets already there are not doubled; a bare IPv6 address gets them so that the port's
    // colon stands apart.
    EXPECT_EQ(games[3].address, "[2001:db8:1::30]:1");
    // Removing the two IPv6 entries moves "huge players" from index 4 to 2 and the long name from
    // 5 to 3.
    games.erase(games.begin() + 2, games.begin() + 4);
    EXPECT_EQ(games[0].watchers, 3);
    EXPECT_EQ(games[1].watchers, 0);
    EXPECT_EQ(games[1].players, -1);
    EXPECT_EQ(games[2].name, "huge players");
    EXPECT_EQ(games[2].players, -1);
    // The 300-byte name is shortened; its entry stays.
    EXPECT_EQ(games[3].name.size(), 259u);
}
