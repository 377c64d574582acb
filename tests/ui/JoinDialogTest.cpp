#include <gtest/gtest.h>
#include <imgui.h>

#include "CJoinDialog.h"
#include "CManualClock.h"
#include "CSessionConnector.h"
#include "CTransportClient.h"
#include "UiTestSupport.h"

namespace {

using Log = std::vector<std::string>;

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

// One ImGui frame of our own around a dialog's Draw, without a window.
class CImGuiFrames {
public:
    CImGuiFrames() : context_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~CImGuiFrames() { ImGui::DestroyContext(context_); }
    void Frame(CDialog& dialog, IDialogContext& context) {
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
                 [this](int32_t result) { results.push_back(result); }) {}

    HostAnswer Answer(const std::string& name, uint8_t id, int32_t players, uint32_t ping) {
        HostAnswer a;
        a.session.name = name;
        a.session.instance[0] = id;
        a.session.players = players;
        a.address = "127.0.0.1:24680";
        a.pingMs = ping;
        return a;
    }

    CManualClock clock;
    CFakeSearch search;
    CNoSession session;
    CTransportClient client;
    CSessionConnector connector;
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
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    frames.Frame(dialog, context);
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
    EXPECT_EQ(context.log, (Log{"end", "after"}));
    EXPECT_EQ(results, (std::vector<int32_t>{CSessionConnector::DIALOG_LEFT}));
    EXPECT_GE(search.stops, 1);
    EXPECT_FALSE(connector.Searching());
    dialog.Cancel(context);
    frames.Frame(dialog, context);
    EXPECT_EQ(results.size(), 1u);
}

}  // namespace
