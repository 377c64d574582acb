#include <gtest/gtest.h>

#include <memory>

#include "CAboutBox.h"
#include "CDialogHost.h"
#include "CHelpDialog.h"
#include "CHighScoreDialog.h"
#include "CHostDialog.h"
#include "CJoinDialog.h"
#include "CMainMenu.h"
#include "CManualClock.h"
#include "CMultiplayerMenu.h"
#include "CNewHighScoreDialog.h"
#include "COptionsDialog.h"
#include "CProcessLauncher.h"
#include "CSessionConnector.h"
#include "CSettings.h"
#include "CTransportClient.h"
#include "DialogWidgets.h"
#include "FontLibrary.h"
#include "PlayerName.h"
#include "UiTestSupport.h"

// Every dialog drawn over a game screen, as the player sees it. Each picture is also kept
// as screenshots/<dialog>.bmp beside the test for a look by eye.
namespace {

// Says the search has started but drops the callback, so no answer comes by itself; the join test
// hands one to the connector directly.
class CQuietSearch : public ISessionSearch {
public:
    SearchStart Start(const std::string&, AnswerCallback) override { return SearchStart::Started; }
    void Stop() override {}
    uint32_t RetryIntervalMs() const override { return 1000; }
};

// Throws away whatever the transport client receives, as the pictures need no session.
class CNoSession : public ISessionHandler {
public:
    void OnSessionMessage(const uint8_t*, size_t) override {}
};

// Alpha comes first, then 0x1E red, 0x90 green and 0xC8 blue, the order in which ScreenHasColour
// reads pixels and WritePicture takes them apart.
constexpr Uint32 PICTURE_COLOUR = 0xFF1E90C8;  // a colour nothing else on the screen has

class DialogPicturesTest : public CScreenFixture {
protected:
    void SetUp() override {
        CScreenFixture::SetUp();
        PaintGameScreen();
        host = std::make_unique<CDialogHost>(window, renderer, commands);
        std::filesystem::create_directories("screenshots");
    }
    void TearDown() override {
        // The host works with the fixture's window and renderer, so it is destroyed ahead of them.
        host.reset();
        CScreenFixture::TearDown();
    }

    // Stripes standing in for the game screen behind the dialogs.
    void PaintGameScreen() {
        SDL_SetRenderTarget(renderer, backBuffer);
        for (int x = 0; x < WIDTH; x += 40) {
            // Red rises and blue falls across the screen: at x = 200 the stripe is (50, 60, 90).
            SDL_SetRenderDrawColor(renderer, 30 + x / 10, 60, 110 - x / 10, 255);
            SDL_Rect stripe{x, 0, 40, HEIGHT};
            SDL_RenderFillRect(renderer, &stripe);
        }
        // Back to the window, so that the host does not start with the back buffer as its target.
        SDL_SetRenderTarget(renderer, nullptr);
    }

    // Draws the dialog for a few frames and keeps the picture; true when the dialog covers
    // the screen's centre.
    bool Show(const std::string& name, std::unique_ptr<CDialog> dialog) {
        // Needs a freshly painted screen: with an earlier dialog still in the back buffer, the new
        // one could leave the same colour at the centre and seem not to be drawn.
        const Uint32 before = Pixel(WIDTH / 2, HEIGHT / 2);
        EXPECT_TRUE(host->Open(std::move(dialog)));
        for (int i = 0; i < 3; ++i) host->Frame(backBuffer);
        EXPECT_TRUE(SaveBackBuffer("screenshots/" + name + ".bmp"));
        return Pixel(WIDTH / 2, HEIGHT / 2) != before;
    }

    std::vector<Uint32> ScreenPixels() {
        std::vector<Uint32> pixels(WIDTH * HEIGHT);
        SDL_SetRenderTarget(renderer, backBuffer);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), WIDTH * 4);
        SDL_SetRenderTarget(renderer, nullptr);
        return pixels;
    }

    bool ScreenHasColour(Uint32 colour) {
        const std::vector<Uint32> pixels = ScreenPixels();
        return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
    }

    // The host dialog as it shows a stored player name, kept as screenshots/<picture>.bmp.
    std::vector<Uint32> HostDialogWithName(const std::string& name, const std::string& picture) {
        PaintGameScreen();
        KeepPlayerName(settings, name);
        EXPECT_TRUE(host->Open(std::make_unique<CHostDialog>(settings, "games.example.org")));
        // The first frames show the name; its characters are in the atlas from the next.
        for (int i = 0; i < 4; ++i) host->Frame(backBuffer);
        EXPECT_TRUE(SaveBackBuffer("screenshots/" + picture + ".bmp"));
        std::vector<Uint32> pixels = ScreenPixels();
        host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
        host->Frame(backBuffer);
        return pixels;
    }

    void WritePicture(const std::string& path, int w, int h, Uint32 colour) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
    }

    CRecordingCommands commands;
    std::unique_ptr<CDialogHost> host;
    // Declared before settings, whose file path comes from it; members are built in this order.
    CScratchFolder game{"pictures"};
    CSettings settings{game.File("settings.ini")};
    // Neither path exists, so a dialog that uses the launcher has no program to start.
    CProcessLauncher launcher{"/nonexistent/opener", "/nonexistent/mivara"};
};

TEST_F(DialogPicturesTest, MainMenuShowsItsPicturesAndTextForTheMissingOnes) {
    WritePicture(game.File("media/m_single.bmp"), 260, 40, PICTURE_COLOUR);
    EXPECT_TRUE(Show("main-menu", std::make_unique<CMainMenu>(game.Path(), false)));
    EXPECT_TRUE(ScreenHasColour(PICTURE_COLOUR));
}

TEST_F(DialogPicturesTest, MenusAndAboutBox) {
    EXPECT_TRUE(Show("main-menu-connected",
                     std::make_unique<CMainMenu>(game.Path(), true)));
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    host->Frame(backBuffer);
    PaintGameScreen();
    EXPECT_TRUE(Show("multiplayer-menu", std::make_unique<CMultiplayerMenu>(game.Path())));
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    host->Frame(backBuffer);
    PaintGameScreen();
    EXPECT_TRUE(Show("about", std::make_unique<CAboutBox>(game.Path(), "http://games.example.org")));
}

TEST_F(DialogPicturesTest, HostAndOptionsDialogs) {
    EXPECT_TRUE(Show("host", std::make_unique<CHostDialog>(settings, "games.example.org")));
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    host->Frame(backBuffer);
    PaintGameScreen();
    for (const char* skin : {"Mivara", "Mivara 800-600", "Neon Nights"})
        WriteFile(game.File(std::string("Skins/") + skin + "/skin.ini"), "");
    auto options = std::make_unique<COptionsDialog>(settings, game.Path(), launcher);
    COptionsDialog* shown = options.get();
    EXPECT_TRUE(Show("options", std::move(options)));
    // The restart question over the dialog.
    shown->SelectSkin(2);
    // Enter on the page tab (the first focus) only shows the page: Tab leaves it for the
    // page, where Enter is OK.
    host->ProcessEvent(Key(SDLK_TAB, SDL_SCANCODE_TAB));
    host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));

    for (int i = 0; i < 6; ++i) host->Frame(backBuffer);
    EXPECT_TRUE(SaveBackBuffer("screenshots/options-restart.bmp"));
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));  // No
    host->Frame(backBuffer);
    EXPECT_EQ(commands.given,
              (std::vector<ModeCommandId>{ModeCommandId::MULTIPLAYER_MENU, ModeCommandId::MUSIC_ON,
                                          ModeCommandId::MAIN_MENU}));
}

TEST_F(DialogPicturesTest, HelpFitsTheSmallestScreen) {
    auto help = std::make_unique<CHelpDialog>(MIVARA_RUNTIME_DIR);
    ASSERT_GT(help->Sections().size(), 2u);
    help->Show(2);  // the keys' tables
    EXPECT_TRUE(Show("help-keys", std::move(help)));
    // Its Back button in the 800 x 600 screen, under the panes.
    bool back = false;
    for (const ShownButton& b : ShownButtons())
        if (b.label == "Back") back = b.x > 0 && b.x < WIDTH && b.y > HEIGHT / 2 && b.y < HEIGHT;
    EXPECT_TRUE(back);
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    for (int i = 0; i < 3; ++i) host->Frame(backBuffer);
    EXPECT_EQ(commands.given, std::vector<ModeCommandId>{ModeCommandId::MAIN_MENU});
}

// A name in another script is drawn with its own letters, not with the box of a character
// no face has: the same dialog with as many such boxes in the name shows another picture
// (a few hundred pixels; none when the letters are missing, beyond a text cursor's).
TEST_F(DialogPicturesTest, NamesInOtherScriptsAreDrawnWithTheirLetters) {
    struct Case {
        const char* picture;
        const char* name;
        uint32_t letter;  // one of its characters, to ask fontconfig for a face
        const char* boxes;  // characters no face has, as many and as long in UTF-8 as the name's
    };
    const Case cases[] = {
        {"host-name-japanese", "明日香", 0x660E, "\uE000\uE000\uE000"},
        {"host-name-russian", "Жора", 0x0416, "\u0378\u0378\u0378\u0378"},
        {"host-name-korean", "하늘", 0xD558, "\uE000\uE000"},
    };
    // The dialog's first showing in a fresh context draws its frame a little apart.
    HostDialogWithName("Ada", "host-name-latin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        int index = 0;
        if (fonts::FaceWithCharacter(nullptr, c.letter, index).empty()) {
            ADD_FAILURE() << "no installed face has the letters (scripts/install-deps installs one)";
            continue;
        }
        const std::vector<Uint32> letters = HostDialogWithName(c.name, c.picture);
        const std::vector<Uint32> boxes = HostDialogWithName(c.boxes, std::string(c.picture) + "-boxes");
        size_t differing = 0;
        for (size_t i = 0; i < letters.size(); ++i) differing += letters[i] != boxes[i];
        EXPECT_GT(differing, 100u) << "pixels differing: " << differing;
    }
}

TEST_F(DialogPicturesTest, HighScoreDialogs) {
    HighScoreList table;
    table[0] = {"Zoe", 125300};
    table[1] = {"Bob", 98100};
    table[2] = {"Ana", 4200};
    settings.StoreHighScores(table);
    EXPECT_TRUE(Show("high-scores", std::make_unique<CHighScoreDialog>(settings)));
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    host->Frame(backBuffer);
    PaintGameScreen();
    // 5000 lies between the stored 98100 and 4200, so this score has a place in the table.
    EXPECT_TRUE(Show("new-high-score", std::make_unique<CNewHighScoreDialog>(settings, 5000)));
}

TEST_F(DialogPicturesTest, JoinDialogWithSessionsAndAMessage) {
    CManualClock clock;
    CQuietSearch search;
    CNoSession session;
    CTransportClient client(session);
    CSessionConnector connector("Mivara", clock, search, client);
    connector.SetPlayerName("Zoe");
    connector.SetJoinAddress("192.168.1.20");
    EXPECT_TRUE(Show("join-searching",
                     std::make_unique<CJoinDialog>(connector, "games.example.org", nullptr, nullptr)));
    HostAnswer answer;
    answer.session.name = "Friday night";
    answer.session.players = 3;
    answer.address = "192.168.1.20:24680";
    answer.pingMs = 35;
    connector.OnHostAnswer(answer);
    // The clock moves only by hand, so the list's timer runs out here without any waiting.
    clock.Advance(CSessionConnector::LIST_TIMER_MS);
    for (int i = 0; i < 2; ++i) host->Frame(backBuffer);
    EXPECT_TRUE(SaveBackBuffer("screenshots/join-list.bmp"));
    host->ShowMessage({"DirectPlay Sample", "Unable to join game.", BoxButtons::Ok, true, nullptr});
    for (int i = 0; i < 3; ++i) host->Frame(backBuffer);
    EXPECT_TRUE(SaveBackBuffer("screenshots/join-message.bmp"));
    // While the box is up it takes the key, so the join dialog stays open and needs an Escape of
    // its own.
    host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));  // the box
    host->Frame(backBuffer);
    EXPECT_TRUE(host->DialogOpen());
    // The dialog was given connector, a local of this test, while the host lives on until
    // TearDown; closing it here ends it first.
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));  // the dialog
    host->Frame(backBuffer);
    EXPECT_FALSE(host->WantsInput());
}

}  // namespace
