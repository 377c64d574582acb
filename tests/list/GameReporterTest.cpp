/*
 * Runs CGameReporter against small HTTP servers on the loopback interface and checks the requests
 * that reach them. In most tests a MapSettings names the server, a reporter is built on it, games
 * are reported, updated or withdrawn, and the recorded request targets are compared with exact
 * query text. The reporter sends in the background, so a test has to call Flush or wait for a
 * target before it judges what arrived. Handlers run on the server's threads, which is why the
 * recorded requests sit behind a mutex.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CGameReporter.h"
#include "HttpTestServer.h"
#include "Ipv6Addresses.h"

namespace {
// Settings held in memory. Only strings are stored: an integer read gives back the caller's
// fallback even after SetInt, so tests steer the reporter through `values` alone.
struct MapSettings : ISettings {
    std::map<std::string, std::string> values;
    std::string GetString(const std::string& name, const std::string& fallback) const override {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
    int32_t GetInt(const std::string&, int32_t fallback) const override { return fallback; }
    void SetString(const std::string& name, const std::string& value) override {
        values[name] = value;
    }
    void SetInt(const std::string&, int32_t) override {}
};

struct Seen {
    std::string method, target, agent, accept;
};

// Runs `work` on a thread of its own so that a call that never ends fails the test instead
// of hanging it.
template <typename F>
bool Ends(F work, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // The launch policy must be async. A deferred task would not start until the result was asked
    // for, and wait_for would then report deferred, never ready.
    auto done = std::async(std::launch::async, work);
    return done.wait_for(limit) == std::future_status::ready;
}

// A report of a two-table game on the default port, sent and waited for.
bool ReportEnds(CGameReporter& reporter) {
    // ReportGame only hands the game over; Flush is the call that lasts as long as the request, so
    // both belong inside the timed work.
    return Ends([&reporter] {
        reporter.ReportGame({"g", 2, 0, 1});
        reporter.Flush();
    });
}

// Counts the reports a list server receives and remembers the last one.
struct CountingList {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> targets;
    // Declared last so that it is destroyed first, while the mutex and the list its handlers write
    // to still exist.
    HttpTestServer http;

    CountingList() {
        // One handler serves both paths and stores the whole target, path and query, so a
        // withdrawal counts as a request just as a report does. It captures `this`, so the object
        // has to stay where it was built.
        const auto note = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::scoped_lock lock(mutex);
                targets.push_back(req.target);
            }
            // Notified after the lock is released, so a woken waiter can take the mutex straight
            // away.
            changed.notify_all();
            res.set_content("ok", "text/plain");
        };
        http.server.Get("/mivara/submitip.php", note);
        http.server.Get("/mivara/withdrawip.php", note);
    }
    // Waits for a report whose query ends with `tail`.
    bool WaitFor(const std::string& tail) {
        std::unique_lock lock(mutex);
        // The predicate is tested before the first wait and looks through all targets so far, so a
        // report that came before the call is found too. Matching the end of the target also
        // proves that nothing follows: "&pl=3" does not match a query ending in "&pl=3&wt=2". The
        // size test keeps the subtraction from wrapping when a target is shorter than the tail.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const std::string& t : targets)
                if (t.size() >= tail.size() &&
                    t.compare(t.size() - tail.size(), tail.size(), tail) == 0)
                    return true;
            return false;
        });
    }
    size_t Count() {
        std::scoped_lock lock(mutex);
        return targets.size();
    }
};
}  // namespace

TEST(GameReporter, SendsTheReportWithKeysInOrderAndTheNameEncoded) {
    std::mutex mutex;
    std::vector<Seen> seen;
    HttpTestServer http;
    http.server.Get("/mivara/submitip.php",
                    [&](const httplib::Request& req, httplib::Response& res) {
                        std::scoped_lock lock(mutex);
                        seen.push_back({req.method, req.target, req.get_header_value("User-Agent"),
                                        req.get_header_value("Accept")});
                        res.set_content("ok", "text/plain");
                    });
    ASSERT_TRUE(http.Start());

    // The settings cover a bare host and port, a base URL with a closing slash and one without;
    // all must lead to the same path with no doubled slash. In names a space becomes %20 and a
    // literal plus %2B, and the single byte E9 becomes %E9, encoded as it stands and not converted
    // to UTF-8 first. An empty name still sends "n=".
    struct Case {
        std::string setting, name;
        int32_t tables, port;
        std::string query;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(http.port), "My game", 4, 0,
         "n=My%20game&mp=4&pp=0&version=1.0&pl=3"},
        {http.Base() + "/", "Tom & Jerry", 16, 24680,
         "n=Tom%20%26%20Jerry&mp=16&pp=24680&version=1.0&pl=3"},
        {http.Base(), "100%+a=b?#/\xe9", 1, 0,
         "n=100%25%2Ba%3Db%3F%23%2F%E9&mp=1&pp=0&version=1.0&pl=3"},
        {http.Base(), "", 2, 0, "n=&mp=2&pp=0&version=1.0&pl=3"},
    };
    for (const Case& c : cases) {
        MapSettings settings;
        settings.values[CGameReporter::LIST_SERVER] = c.setting;
        CGameReporter reporter(settings);
        reporter.ReportGame({c.name, c.tables, c.port, 3});
        // Waiting here before the next reporter is built keeps `seen` in the order of `cases`,
        // which the comparison by index relies on.
        reporter.Flush();
    }
    std::scoped_lock lock(mutex);
    // Has to stop the test on a mismatch, since the loop below uses the index into `seen` for
    // `cases` as well.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, "GET");
        EXPECT_EQ(seen[i].target, "/mivara/submitip.php?" + cases[i].query);
        EXPECT_EQ(seen[i].agent, "Microsoft Internet Explorer");
        EXPECT_EQ(seen[i].accept, "*/*");
    }
}

TEST(GameReporter, ServerSettingNamesOnlyAServer) {
    struct Case {
        const char* setting;
        const char* base;
    } cases[] = {
        {"localhost:8080", "http://localhost:8080"},
        {"games.example.org", "http://games.example.org"},
        {"https://games.example.org/", "https://games.example.org"},
        {"[::1]:8080", "http://[::1]:8080"},
        {"evil.org/other?x=", ""},
        {"evil.org#", ""},
        {"a b", ""},
        {"ftp://x.org", ""},
        {"x.org:99999", ""},
        {"x.org:", ""},
        {"user@x.org", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGameReporter::ServerBase(c.setting), c.base) << c.setting;

    // The test build names no list of its own: without the setting there is none.
    MapSettings settings;
    ASSERT_STREQ(CGameReporter::DEFAULT_LIST_SERVER, "");
    EXPECT_FALSE(CGameReporter::ListConfigured(settings));
    EXPECT_EQ(CGameReporter::OnlineGamesPageUrl(settings), "");
    EXPECT_EQ(CGameReporter::GamesJsonUrl(settings), "");
    // A setting that is present but malformed gives an empty base through the settings overload as
    // well.
    settings.values["ListServer"] = "evil.org/x?";
    EXPECT_EQ(CGameReporter::ServerBase(settings), "");
    settings.values["ListServer"] = "list.example.net";
    EXPECT_EQ(CGameReporter::OnlineGamesPageUrl(settings),
              "http://list.example.net/index2.php?url=mivara/showgames&c=1");
    EXPECT_EQ(CGameReporter::GamesJsonUrl(settings), "http://list.example.net/mivara/games.json");
}

TEST(GameReporter, ASilentServerCostsNoMoreThanTheTimeout) {
    // Listening but never answering: the connection is made, the answer never comes.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections for a listening socket by itself, so the client connects
    // although accept is never called.
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    // The port was left at zero for bind, so the system picked a free one; this reads it back for
    // the setting below.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

    MapSettings settings;
    settings.values["ListServer"] = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    // Both shortened limits are far below the 20 seconds ReportEnds allows, so a pass means the
    // reporter gave up by itself.
    CGameReporter reporter(settings, {200, 500, CGameReporter::HEARTBEAT_MS});
    EXPECT_TRUE(ReportEnds(reporter));
    close(fd);
}

TEST(GameReporter, TheCallerNeverWaitsForTheListServer) {
    // A list server that holds every request until the test lets it go.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> arrived{0};
    HttpTestServer http;
    http.server.Get("/mivara/submitip.php", [&](const httplib::Request&, httplib::Response& res) {
        ++arrived;
        std::unique_lock lock(mutex);
        // Parks the server's thread inside the handler, so no response goes out while the reporter
        // is being destroyed.
        released.wait(lock, [&] { return release; });
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(http.Start());
    MapSettings settings;
    settings.values["ListServer"] = http.Base();
    // Held by pointer so the test can choose the moment of destruction and time it. The 60000
    // limit is much longer than the 20 seconds of Ends, so a destructor that sat the request out
    // would fail.
    auto reporter = std::make_unique<CGameReporter>(
        settings, CGameReporter::Timing{3000, 60000, CGameReporter::HEARTBEAT_MS});
    EXPECT_TRUE(Ends([&] {
        for (int32_t players = 0; players < 5; ++players) {
            reporter->ReportGame({"g", 2, 0, players});
            reporter->UpdatePlayers(0, players);
        }
    }));
    // Reports leave in the background, so the loop above may finish before any request exists.
    // Without this wait the reset could run with nothing stuck to abandon.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         arrived == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(arrived, 0) << "no report reached the list";
    // Going away abandons the request that is stuck.
    EXPECT_TRUE(Ends([&] { reporter.reset(); }));
    {
        std::scoped_lock lock(mutex);
        // Changed under the mutex so the handler cannot miss it between testing the flag and going
        // to sleep.
        release = true;
    }
    released.notify_all();
}

TEST(GameReporter, HeartbeatsCarryTheLatestPlayersUntilWithdrawn) {
    CountingList list;
    ASSERT_TRUE(list.http.Start());
    MapSettings settings;
    settings.values["ListServer"] = list.http.Base();
    // A heartbeat of 20 ms lets repeated reports arrive within the test.
    CGameReporter reporter(settings, {3000, 6000, 20});
    reporter.ReportGame({"Room", 8, 24681, 0});
    reporter.ReportGame({"Other", 4, 24682, 1});
    // The third argument appears as "wt=2" after the player count; the other game never gets one,
    // so its query ends at "pl=1".
    reporter.UpdatePlayers(24681, 5, 2);
    EXPECT_TRUE(list.WaitFor("n=Room&mp=8&pp=24681&version=1.0&pl=5&wt=2"));
    EXPECT_TRUE(list.WaitFor("n=Other&mp=4&pp=24682&version=1.0&pl=1"));
    reporter.Withdraw(24681);
    reporter.Withdraw(24682);
    // Both withdrawals are requests that the list counts, so they must be finished before the
    // count is taken, or they would look like late heartbeats.
    reporter.Flush();
    const size_t sent = list.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // ten heartbeats
    EXPECT_EQ(list.Count(), sent);
}

// The list hears of a stopped game at once, even when the reporter goes right after; a game
// never reported is nobody's to withdraw.
TEST(GameReporter, AWithdrawnGameIsTakenOffTheListEvenAsTheReporterGoes) {
    CountingList list;
    ASSERT_TRUE(list.http.Start());
    MapSettings settings;
    settings.values["ListServer"] = list.http.Base();
    auto reporter = std::make_unique<CGameReporter>(settings);
    reporter->ReportGame({"Room", 8, 24681, 0});
    reporter->ReportGame({"Other", 4, 24682, 0});
    reporter->Flush();
    reporter->Withdraw(24681);
    reporter->Flush();
    EXPECT_TRUE(list.WaitFor("/mivara/withdrawip.php?pp=24681"));
    reporter->Withdraw(24699);
    reporter->Withdraw(24682);
    // No Flush comes first, so the withdrawal just queued has to be delivered during destruction.
    reporter.reset();
    EXPECT_TRUE(list.WaitFor("/mivara/withdrawip.php?pp=24682"));
    // Taken only after the last WaitFor, which locks the same non-recursive mutex itself. The
    // reporter is gone by now, so it can add no further request.
    std::scoped_lock lock(list.mutex);
    for (const std::string& t : list.targets) {
        EXPECT_EQ(t.find("pp=24699"), std::string::npos) << t;
    }
}

// A list with no IPv4 address is reached over IPv6, the report naming this machine's IPv4
// address, the only kind a player's game can join.
TEST(GameReporter, AListOnlyOnIpv6HearsTheHostsIpv4Address) {
    CountingList list;
    if (!list.http.Start("::1")) GTEST_SKIP() << "no IPv6 loopback here";
    MapSettings settings;
    settings.values["ListServer"] = "http://[::1]:" + std::to_string(list.http.port);
    CGameReporter reporter(settings);
    reporter.ReportGame({"Room", 8, 24681, 0});
    const std::string ip4 = Ipv6Addresses::LocalIpv4();
    // The address is the last query field when this machine has an IPv4 address; otherwise the
    // field is left out and the query ends at the player count.
    EXPECT_TRUE(list.WaitFor(ip4.empty() ? "pl=0" : "pl=0&ip4=" + ip4));
}

TEST(GameReporter, DoesNotWaitForTheBody) {
    std::atomic<bool> stop{false};
    HttpTestServer http;
    http.server.Get("/mivara/submitip.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Returning true asks for another chunk, so the body goes on at one byte every 50 ms
            // until `stop` is set and false ends it.
            return !stop && sink.write("x", 1);  // an answer that never ends
        });
    });
    ASSERT_TRUE(http.Start());
    MapSettings settings;
    settings.values["ListServer"] = http.Base();
    CGameReporter reporter(settings, {3000, 60000, CGameReporter::HEARTBEAT_MS});
    EXPECT_TRUE(ReportEnds(reporter));
    // Lets the server's thread leave the chunk loop; `stop` is declared before the server and so
    // outlives it.
    stop = true;
}

TEST(GameReporter, ANewPlayerCountIsReportedSoonWithoutWaitingForTheHeartbeat) {
    CountingList list;
    ASSERT_TRUE(list.http.Start());
    MapSettings settings;
    settings.values["ListServer"] = list.http.Base();
    // The fourth timing value, 50, is the short delay for a changed count, while the heartbeat
    // keeps its usual interval.
    CGameReporter reporter(settings, {3000, 6000, CGameReporter::HEARTBEAT_MS, 50});
    reporter.ReportGame({"Room", 8, 24681, 0});
    EXPECT_TRUE(list.WaitFor("&pl=0"));
    reporter.UpdatePlayers(24681, 3);
    EXPECT_TRUE(list.WaitFor("&pl=3"));
    reporter.Flush();
    const size_t sent = list.Count();
    reporter.UpdatePlayers(24681, 3);  // no change: nothing to say
    reporter.UpdatePlayers(24682, 5);  // a game that was never reported
    // Four times the delay of 50, long enough for a wrongly queued report to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(list.Count(), sent);
}
