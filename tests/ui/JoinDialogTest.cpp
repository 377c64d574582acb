/*
 * Runs the join dialog against a real CSessionConnector whose search, clock and online list are
 * under the test's control. Each test changes that state, draws a frame through CImGuiFrames and
 * then reads what the dialog shows, what the context logged and which results came back. Drawing
 * matters: in these tests the frames are what start the search, refresh the lists and bring up the
 * connector's messages. One test joins a real transport server on the local machine, so it needs
 * real time as well as the manual clock.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <thread>

#include "CJoinDialog.h"
#include "CManualClock.h"
#include "CSessionConnector.h"
#include "CTransportClient.h"
#include "CTransportServer.h"
#include "UiTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// Starting always succeeds and finds nothing; a test supplies the hosts itself through
// OnHostAnswer. The address and the number of stops are kept for the checks.
class CFakeSearch : public ISessionSearch {
public:
    SearchStart Start(const std::string& address, AnswerCallback) override {
        started.push_back(address);
        return SearchStart::Started;
    }
    void Stop() override { ++stops; }
    uint32_t RetryIntervalMs() const override { return 1000; }
    Log started;
    int stops = 0;
};

class CNoSession : public ISessionHandler {
public:
    void OnSessionMessage(const uint8_t*, size_t) override {}
};

class CFakeOnline : public IOnlineGames {
public:
    OnlineGamesView View() const override { return view; }
    // Public, so that a test can change the list between two frames as a refresh would.
    OnlineGamesView view;
};

class CNoServer : public IServerHandler {
public:
    void OnPlayerArrived(int32_t, const std::string&) override {}
    void OnPlayerLeft(int32_t) override {}
    void OnReceive(int32_t, const uint8_t*, size_t) override {}
};

// One ImGui frame of our own around a dialog's Draw, without a window.
class CImGuiFrames {
public:
    CImGuiFrames() : context_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        // Keeps ImGui from reading or writing its ini file, so no window positions carry over
        // between runs.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        unsigned char* pixels;
        int w, h;
        // NewFrame needs a built font atlas, and asking for the pixels builds it. The pixels
        // themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~CImGuiFrames() { ImGui::DestroyContext(context_); }
    void Frame(CDialog& dialog, IDialogContext& context) {
        // ImGui requires a positive frame time once the first frame is over.
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        dialog.Draw(context, 800, 600);
        ImGui::Render();
    }

private:
    ImGuiContext* context_;
};

class JoinDialogTest : public ::testing::Test {
protected:
    JoinDialogTest()
        : client(session), connector("Mivara", clock, search, client),
          dialog(connector, "games.example.org", [this] { ++onlineOpened; },
                 [this](int32_t result) { results.push_back(result); }, &online) {}

    // The id goes into the first byte of the instance, which lets two answers from the same
    // address count as two sessions.
    HostAnswer Answer(const std::string& name, uint8_t id, int32_t players, uint32_t ping) {
        HostAnswer a;
        a.session.name = name;
        a.session.instance[0] = id;
        a.session.players = players;
        a.address = "127.0.0.1:24680";
        a.pingMs = ping;
        return a;
    }

    // Members are built in this order: connector takes the clock, search and client above it, and
    // dialog takes connector and online. frames comes last, so the ImGui context is created after
    // the dialog and destroyed before it.
    CManualClock clock;
    CFakeSearch search;
    CNoSession session;
    CTransportClient client;
    CSessionConnector connector;
    CFakeOnline online;
    int onlineOpened = 0;
    std::vector<int32_t> results;
    CJoinDialog dialog;
    CRecordingContext context;
    CImGuiFrames frames;
};

TEST_F(JoinDialogTest, JoinAddressSearchesAtOnceAndTheListShowsTheSessionsFound) {
    connector.SetJoinAddress("10.0.0.5:2400");
    frames.Frame(dialog, context);
    EXPECT_EQ(search.started, (Log{"10.0.0.5:2400"}));
    EXPECT_EQ(connector.SearchButtonText(), "Searching...");
    EXPECT_EQ(dialog.ShownList().lines, (Log{"Looking for games..."}));

    connector.OnHostAnswer(Answer("Friday", 1, 2, 35));
    connector.OnHostAnswer(Answer("Alpha", 2, 5, 120));
    // Time stands still unless moved by hand; without this step the list's timer would not come
    // due however many frames were drawn.
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    frames.Frame(dialog, context);
    // Sorted by name and not by arrival or ping: Alpha answered second and more slowly, yet stands
    // first.
    EXPECT_EQ(dialog.ShownList().lines, (Log{"Alpha (5) (120ms)", "Friday (2) (35ms)"}));
    EXPECT_TRUE(dialog.ShownList().joinEnabled);
    EXPECT_TRUE(context.log.empty());
}

TEST_F(JoinDialogTest, WithoutAnAddressTheListInvitesToSearch) {
    frames.Frame(dialog, context);
    EXPECT_TRUE(search.started.empty());
    EXPECT_EQ(dialog.ShownList().lines,
              (Log{"Click Start Search to see a list of games.  Click Create to start a new game."}));
    EXPECT_FALSE(dialog.ShownList().joinEnabled);
}

TEST_F(JoinDialogTest, TheConnectorsMessagesBecomeMessageBoxes) {
    frames.Frame(dialog, context);
    connector.Join();  // as a double click on the message line does
    frames.Frame(dialog, context);
    ASSERT_EQ(context.boxes.size(), 1u);
    EXPECT_EQ(context.boxes[0].text, "There are no games to join.");
    EXPECT_EQ(context.boxes[0].caption, "DirectPlay Sample");
    EXPECT_FALSE(context.boxes[0].errorIcon);
    frames.Frame(dialog, context);
    EXPECT_EQ(context.boxes.size(), 1u);  // shown once
}

TEST_F(JoinDialogTest, EscapeLeavesWithoutJoiningStopsTheSearchAndReportsAfterClosing) {
    connector.SetJoinAddress("10.0.0.5");
    frames.Frame(dialog, context);
    dialog.Cancel(context);
    // The dialog ends first and reports afterwards, so the receiver of the result is not called
    // while the dialog is still open.
    EXPECT_EQ(context.log, (Log{"end", "after"}));
    EXPECT_EQ(results, (std::vector<int32_t>{CSessionConnector::DIALOG_LEFT}));
    EXPECT_GE(search.stops, 1);
    EXPECT_FALSE(connector.Searching());
    // Neither another Cancel nor another frame may report a second time.
    dialog.Cancel(context);
    frames.Frame(dialog, context);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(JoinDialogTest, OnlineGamesAreListedBesideTheSearchAndASelectionJoins) {
    frames.Frame(dialog, context);
    EXPECT_TRUE(dialog.ShownOnline().empty());  // "Asking the online games list..."
    EXPECT_EQ(dialog.OnlineSelected(), -1);

    // A real server to join, as a dedicated server's room would be.
    CNoServer handler;
    std::unique_ptr<CTransportServer> room = CTransportServer::Open(handler, "Room", ANY_FREE_PORT);
    ASSERT_TRUE(room);
    // The port is chosen when the room opens, so the address can be put together only now.
    const std::string address = "127.0.0.1:" + std::to_string(room->Port());
    online.view.state = OnlineGamesView::State::Ready;
    // A player count of -1 means unknown and is shown as a question mark.
    online.view.games = {{"Busy room", 7, 8, "10.0.0.9:24681"},
                         {"Room", 2, 4, address},
                         {"Old host", -1, 6, "10.0.0.8:24680"}};
    frames.Frame(dialog, context);
    EXPECT_EQ(dialog.ShownOnline(), (Log{"Busy room (7/8) 10.0.0.9:24681", "Room (2/4) " + address,
                                         "Old host (?/6) 10.0.0.8:24680"}));

    // Row 1 is the real room. After the swap it is row 0, and the selection must have followed the
    // game; a selection kept by row would now join Busy room.
    dialog.SelectOnline(1);
    // A refresh that moves the game keeps it selected.
    std::swap(online.view.games[0], online.view.games[1]);
    frames.Frame(dialog, context);
    EXPECT_EQ(dialog.OnlineSelected(), 0);

    connector.SetNameText("Ada");
    dialog.JoinSelected();  // the Join button
    // The connection runs over real sockets while the connector's timer runs on the manual clock.
    // Each round therefore sleeps 10 ms for the network and moves the clock one timer period for
    // the connector. After 20 real seconds the loop gives up, and the empty results fail the check
    // below.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         results.empty() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        clock.Advance(CSessionConnector::CONNECT_TIMER_MS);
        frames.Frame(dialog, context);
    }
    EXPECT_EQ(results, (std::vector<int32_t>{CSessionConnector::DIALOG_CONNECTED}));
    EXPECT_TRUE(client.Connected());
    // The client belongs to the fixture and outlives the room, a local of this test, so it is
    // closed while the room still exists.
    client.Close();
}

TEST(OnlineGameLines, SayNamePlayersTablesAndAddress) {
    EXPECT_EQ(CJoinDialog::OnlineLine({"Friday", 3, 4, "10.0.0.1:24680"}),
              "Friday (3/4) 10.0.0.1:24680");
    EXPECT_EQ(CJoinDialog::OnlineLine({"", -1, 2, "h:1"}), " (?/2) h:1");
    // The fifth value counts the watchers; left out or zero, as in the lines above, it adds
    // nothing to the text.
    EXPECT_EQ(CJoinDialog::OnlineLine({"Bots", 3, 8, "h:2", 2}), "Bots (3/8, 2 watching) h:2");
}

}  // namespace
