#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CGameReporter.h"
#include "HttpTestServer.h"

namespace {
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

// Runs the report on a thread of its own so that a report that never ends fails the test
// instead of hanging it.
bool ReportEnds(CGameReporter& reporter, std::chrono::seconds limit) {
    auto done = std::async(std::launch::async, [&reporter] { reporter.ReportGame("g", 2, 0); });
    return done.wait_for(limit) == std::future_status::ready;
}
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

    struct Case {
        std::string setting, name;
        int32_t tables, port;
        std::string query;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(http.port), "My game", 4, 0,
         "n=My%20game&mp=4&pp=0&version=1.0"},
        {http.Base() + "/", "Tom & Jerry", 16, 24680,
         "n=Tom%20%26%20Jerry&mp=16&pp=24680&version=1.0"},
        {http.Base(), "100%+a=b?#/\xe9", 1, 0,
         "n=100%25%2Ba%3Db%3F%23%2F%E9&mp=1&pp=0&version=1.0"},
        {http.Base(), "", 2, 0, "n=&mp=2&pp=0&version=1.0"},
    };
    for (const Case& c : cases) {
        MapSettings settings;
        settings.values[CGameReporter::LIST_SERVER] = c.setting;
        CGameReporter(settings).ReportGame(c.name, c.tables, c.port);
    }
    std::scoped_lock lock(mutex);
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

    MapSettings settings;
    EXPECT_EQ(CGameReporter::OnlineGamesPageUrl(settings),
              "http://localhost:8080/index2.php?url=mivara/showgames&c=1");
    settings.values["ListServer"] = "evil.org/x?";
    EXPECT_EQ(CGameReporter::ServerBase(settings), "http://localhost:8080");
    settings.values["ListServer"] = "list.example.net";
    EXPECT_EQ(CGameReporter::OnlineGamesPageUrl(settings),
              "http://list.example.net/index2.php?url=mivara/showgames&c=1");
}

TEST(GameReporter, ASilentServerCostsNoMoreThanTheTimeout) {
    // Listening but never answering: the connection is made, the answer never comes.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

    MapSettings settings;
    settings.values["ListServer"] = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    CGameReporter reporter(settings, 200, 500);
    EXPECT_TRUE(ReportEnds(reporter, std::chrono::seconds(20)));
    close(fd);
}

TEST(GameReporter, DoesNotWaitForTheBody) {
    std::atomic<bool> stop{false};
    HttpTestServer http;
    http.server.Get("/mivara/submitip.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return !stop && sink.write("x", 1);  // an answer that never ends
        });
    });
    ASSERT_TRUE(http.Start());
    MapSettings settings;
    settings.values["ListServer"] = http.Base();
    CGameReporter reporter(settings, 3000, 60000);
    EXPECT_TRUE(ReportEnds(reporter, std::chrono::seconds(20)));
    stop = true;
}
