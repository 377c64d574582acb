/*
 * Feeds made-up SDL events to the dialog host, draws frames and checks whether a dialog, a message
 * box or the game gets the input. The small dialogs defined here note what reached them, in
 * counters or in a log owned by the test. A test opens a dialog, draws frames until it is laid
 * out, sends events and draws again before it looks at the outcome. ProcessEvent returns true when
 * the interface keeps an event and false when the game may have it.
 */
#include "CDialogHost.h"

#include <imgui.h>

#include <chrono>
#include <memory>
#include <thread>

#include "CHighScoreDialog.h"
#include "CMessageBoxes.h"
#include "CSettings.h"
#include "DialogWidgets.h"
#include "FontLibrary.h"
#include "UiTestSupport.h"

namespace {

// A window at a known place with one 100 x 40 button "Go" at (x + 8, y + 8); a click ends
// the dialog and gives its commands.
class CButtonDialog : public CDialog {
public:
    CButtonDialog(int x, int y, std::vector<ModeCommandId> commands, bool* destroyed = nullptr)
        : x_(x), y_(y), commands_(std::move(commands)), destroyed_(destroyed) {}
    // Lets a test see whether the dialog was already gone when a command arrived. The flag must
    // outlive the dialog.
    ~CButtonDialog() override {
        if (destroyed_) *destroyed_ = true;
    }
    void Draw(IDialogContext& context, int, int) override {
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x_), static_cast<float>(y_)));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("###button", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorPos(ImVec2(8, 8));
        if (ImGui::Button("Go", ImVec2(100, 40))) Finish(context);
        // ImGui needs End after each Begin, whatever Begin returned.
        ImGui::End();
    }
    void Cancel(IDialogContext& context) override {
        ++cancels;
        context.EndDialog();
    }
    // Only counts and leaves the dialog open, so a test can send more keys and still read the
    // counter.
    void Accept(IDialogContext&) override { ++accepts; }
    void Finish(IDialogContext& context) {
        // The dialog still exists after this call, as the loop below reads its own commands_. The
        // host hands the commands on only once the dialog is destroyed, which the click test
        // checks.
        context.EndDialog();
        for (ModeCommandId c : commands_) context.GiveCommand(c);
    }
    int cancels = 0;
    int accepts = 0;

private:
    int x_, y_;
    std::vector<ModeCommandId> commands_;
    bool* destroyed_;
};

// One text field with the keyboard focus; Enter ends the dialog.
class CNameDialog : public CDialog {
public:
    void Draw(IDialogContext&, int width, int height) override {
        if (BeginDialogWindow("###name", width, height)) {
            // Asked for once only; repeated in each frame it would pull the focus back to the
            // field all the time.
            if (focus) ImGui::SetKeyboardFocusHere();
            focus = false;
            ImGui::InputText("##name", text, sizeof text);
        }
        ImGui::End();
    }
    bool focus = true;
    void Cancel(IDialogContext& context) override { context.EndDialog(); }
    void Accept(IDialogContext& context) override { context.EndDialog(); }
    char text[32] = {};
};

class DialogHostTest : public CScreenFixture {
protected:
    void SetUp() override {
        CScreenFixture::SetUp();
        // The window and renderer passed here are the base fixture's, so its SetUp has to run
        // first.
        host = std::make_unique<CDialogHost>(window, renderer, commands);
    }
    void TearDown() override {
        // The host goes before the base fixture takes down the window and renderer it was given.
        host.reset();
        CScreenFixture::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) host->Frame(backBuffer);
    }
    // A click at a window point: hover, press, release, one frame each.
    void ClickWindow(int x, int y) {
        host->ProcessEvent(MouseMotion(x, y));
        Frames(1);
        host->ProcessEvent(MouseButton(true, x, y));
        Frames(1);
        host->ProcessEvent(MouseButton(false, x, y));
        Frames(1);
    }

    CRecordingCommands commands;
    std::unique_ptr<CDialogHost> host;
};

TEST_F(DialogHostTest, OnlyOneDialogIsOpenAndLaterRequestsAreDropped) {
    EXPECT_FALSE(host->DialogOpen());
    EXPECT_FALSE(host->WantsInput());
    EXPECT_TRUE(host->Open(std::make_unique<CButtonDialog>(10, 10, std::vector<ModeCommandId>{})));
    // The refused dialog carries a command, so it would show up in `given` if it were run after
    // all.
    EXPECT_FALSE(host->Open(std::make_unique<CButtonDialog>(
        300, 300, std::vector<ModeCommandId>{ModeCommandId::SOLO_GAME})));
    EXPECT_TRUE(host->DialogOpen());
    EXPECT_TRUE(host->WantsInput());
    Frames(3);
    EXPECT_TRUE(host->DialogOpen());
    EXPECT_TRUE(commands.given.empty());
}

TEST_F(DialogHostTest, ClickThroughTheMouseMappingEndsTheDialogAndTheNextOneOpens) {
    // The window shows the back buffer at half size, shifted by 20 pixels.
    host->SetMouseMapper([](int x, int y) { return SDL_Point{(x - 20) * 2, (y - 20) * 2}; });
    bool firstDestroyed = false;
    bool destroyedBeforeCommand = false;
    bool nextOpened = false;
    // Opens the next dialog from inside the first command, while a second command is still to
    // come. This needs the old dialog to be gone already, as only one can be open, and RESUME must
    // still arrive afterwards.
    commands.onCommand = [&](ModeCommandId command) {
        if (command == ModeCommandId::MAIN_MENU) {
            destroyedBeforeCommand = firstDestroyed;
            nextOpened =
                host->Open(std::make_unique<CButtonDialog>(400, 300, std::vector<ModeCommandId>{}));
        }
    };
    ASSERT_TRUE(host->Open(std::make_unique<CButtonDialog>(
        100, 100, std::vector<ModeCommandId>{ModeCommandId::MAIN_MENU, ModeCommandId::RESUME},
        &firstDestroyed)));
    Frames(2);
    // The button's centre (158, 128) in the back buffer is (99, 84) in the window.
    ClickWindow(99, 84);
    EXPECT_EQ(commands.given,
              (std::vector<ModeCommandId>{ModeCommandId::MAIN_MENU, ModeCommandId::RESUME}));
    EXPECT_TRUE(destroyedBeforeCommand);
    EXPECT_TRUE(nextOpened);
    EXPECT_TRUE(host->DialogOpen());
}

TEST_F(DialogHostTest, ClickOutsideTheButtonDoesNothing) {
    ASSERT_TRUE(host->Open(std::make_unique<CButtonDialog>(
        100, 100, std::vector<ModeCommandId>{ModeCommandId::SOLO_GAME})));
    Frames(2);
    // The window covers 100 to 300 across and 100 to 200 down, and the button ends at y = 148, so
    // y = 188 hits the window but not the button.
    ClickWindow(158, 128 + 60);  // below the button, inside the window
    ClickWindow(700, 500);       // on the game screen
    EXPECT_TRUE(commands.given.empty());
    EXPECT_TRUE(host->DialogOpen());
}

TEST_F(DialogHostTest, KeysGoToTheOpenDialogAndBackToTheGameWhenItCloses) {
    auto dialog = std::make_unique<CButtonDialog>(10, 10, std::vector<ModeCommandId>{});
    // The host owns the dialog after the move, so this pointer is good only while the dialog is
    // open. That is why `accepts` is read before Escape closes it.
    CButtonDialog* seen = dialog.get();
    EXPECT_FALSE(host->ProcessEvent(Key(SDLK_LEFT, SDL_SCANCODE_LEFT)));
    ASSERT_TRUE(host->Open(std::move(dialog)));
    Frames(1);
    EXPECT_TRUE(host->ProcessEvent(Key(SDLK_LEFT, SDL_SCANCODE_LEFT)));
    EXPECT_TRUE(host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN)));
    Frames(2);
    EXPECT_EQ(seen->accepts, 1);
    EXPECT_TRUE(host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)));
    Frames(1);
    EXPECT_FALSE(host->DialogOpen());
    // The same key that closed the dialog now belongs to the game.
    EXPECT_FALSE(host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)));
    EXPECT_FALSE(host->ProcessEvent(MouseButton(true, 5, 5)));
}

TEST_F(DialogHostTest, TheEnterThatEndedADialogIsNotHeldInTheNext) {
    ASSERT_TRUE(host->Open(std::make_unique<CNameDialog>()));
    Frames(2);
    // Only the press is sent, so the key is still down when the dialog closes.
    host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));
    Frames(2);
    ASSERT_FALSE(host->DialogOpen());
    // Let go on the game screen: the game has the key, and ImGui hears it was let go.
    EXPECT_FALSE(host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false)));
    Frames(1);

    auto next = std::make_unique<CNameDialog>();
    CNameDialog* typed = next.get();
    ASSERT_TRUE(host->Open(std::move(next)));
    // Past ImGui's key repeat delay: a key it thought held would now repeat.
    Frames(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Frames(2);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "Tester", sizeof text.text.text);
    host->ProcessEvent(text);
    Frames(2);
    // A repeated Enter would have ended this dialog through Accept.
    EXPECT_TRUE(host->DialogOpen());
    EXPECT_STREQ(typed->text, "Tester");
}

TEST_F(DialogHostTest, MessageBoxesTakeTheKeysBeforeTheDialogAndAnswerInOrder) {
    CMessageBoxes posted;
    host->SetMessageSource(&posted);
    std::vector<BoxAnswer> answers;
    auto dialog = std::make_unique<CButtonDialog>(10, 10, std::vector<ModeCommandId>{});
    CButtonDialog* seen = dialog.get();
    ASSERT_TRUE(host->Open(std::move(dialog)));
    // All three boxes are queued before a frame is drawn; the keys below then answer them one at a
    // time, in the order they were shown.
    host->ShowMessage({"Restart", "first", BoxButtons::YesNo, false,
                       [&](BoxAnswer a) { answers.push_back(a); }});
    host->ShowMessage({"Restart", "second", BoxButtons::YesNo, false,
                       [&](BoxAnswer a) { answers.push_back(a); }});
    // A question whose Yes throws something away answers No to Enter.
    host->ShowMessage({"Abandon", "third", BoxButtons::YesNo, false,
                       [&](BoxAnswer a) { answers.push_back(a); }, true});
    Frames(2);
    host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));
    Frames(2);
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    Frames(2);
    host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));
    Frames(2);
    // Enter gives Yes to the first and Escape gives No to the second. The third has the last field
    // set, so the same Enter gives No.
    EXPECT_EQ(answers, (std::vector<BoxAnswer>{BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No}));
    // The dialog underneath must not have seen any of the three keys.
    EXPECT_EQ(seen->accepts, 0);
    EXPECT_EQ(seen->cancels, 0);
    EXPECT_TRUE(host->DialogOpen());

    // A box posted from elsewhere shows without a dialog and keeps the keys from the game.
    host->ProcessEvent(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    Frames(1);
    ASSERT_FALSE(host->DialogOpen());
    posted.Post("Error", "Unable to join game.");
    // Checked before a frame is drawn: the posted box has to hold the keys from the moment it is
    // posted, not from when it first appears.
    EXPECT_TRUE(host->ProcessEvent(Key(SDLK_LEFT, SDL_SCANCODE_LEFT)));
    EXPECT_TRUE(host->WantsInput());
    Frames(2);
    host->ProcessEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));
    Frames(1);
    EXPECT_FALSE(host->WantsInput());
    EXPECT_EQ(posted.Count(), 0u);
}

// Three buttons in a column, under a text field if asked; what was pressed goes to `pressed`.
class CKeyboardDialog : public CDialog {
public:
    // Both strings are kept by reference, so the test can read them after the host has destroyed
    // the dialog. They must outlive it.
    CKeyboardDialog(bool withField, std::vector<std::string>& pressed, std::string& text)
        : withField_(withField), pressed_(pressed), text_(text) {}
    void Draw(IDialogContext&, int w, int h) override {
        if (BeginDialogWindow("###keys", w, h)) {
            if (withField_) TextField("##field", text_, 40);
            for (const char* label : {"One", "Two", "Three"})
                if (DialogButton(label, ImVec2(100, 30))) pressed_.push_back(label);
            // Enter on a box is the default action; Space ticks it.
            if (ImGui::Checkbox("Tick", &tick_)) pressed_.push_back("tick");
        }
        ImGui::End();
    }
    void Cancel(IDialogContext& context) override {
        pressed_.push_back("cancel");
        context.EndDialog();
    }
    // Leaves the dialog open, so a case can go on with further keys after Enter.
    void Accept(IDialogContext&) override { pressed_.push_back("accept"); }

private:
    bool withField_;
    bool tick_ = false;
    std::vector<std::string>& pressed_;
    std::string& text_;
};

class DialogKeyboardTest : public DialogHostTest {
protected:
    void OpenKeys(bool withField) {
        // Drops what the previous case left, including the "cancel" from closing its dialog.
        pressed.clear();
        EXPECT_TRUE(host->Open(std::make_unique<CKeyboardDialog>(withField, pressed, text)));
        Drain();
    }
    // A key pressed and released before the next frame, as a quick tap or xdotool gives it.
    void Tap(SDL_Keycode key, SDL_Scancode code, Uint16 mod = 0) {
        // Both events reach the host within one frame, so it has to keep them apart for ImGui to
        // see the key go down at all. Drain then gives it the frames it needs.
        SDL_Event down = Key(key, code), up = Key(key, code, false);
        down.key.keysym.mod = up.key.keysym.mod = mod;
        host->ProcessEvent(down);
        host->ProcessEvent(up);
    }
    void Type(const char* text) {
        // Typed text comes as its own SDL event, apart from key presses, so no key codes are
        // needed here.
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        host->ProcessEvent(e);
    }
    // Draws one frame to start, then goes on while the host still has input waiting, and draws one
    // more for the widgets to act on the last of it. The limit of 50 keeps a host that never
    // finishes from hanging the test.
    void Drain() {
        Frames(1);
        for (int i = 0; i < 50 && host->InputPending(); ++i) Frames(1);
        Frames(1);
    }
    std::vector<std::string> pressed;
    std::vector<std::string> log;
    std::string text;
};

TEST_F(DialogKeyboardTest, ArrowsTabAndEnterOrSpacePressTheFocusedButton) {
    using V = std::vector<std::string>;
    // Each case starts on One. In the last, three Downs pass Two and Three and stop on the tick
    // box, where Enter is the dialog's Accept and Space ticks it.
    struct Case {
        std::vector<SDL_Keycode> keys;
        V pressed;
    } cases[] = {
        {{SDLK_RETURN}, V{"One"}},  // the first item has the focus from the start
        {{SDLK_DOWN, SDLK_SPACE}, V{"Two"}},
        {{SDLK_TAB, SDLK_TAB, SDLK_KP_ENTER}, V{"Three"}},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_UP, SDLK_RETURN}, V{"Two"}},
        {{SDLK_ESCAPE}, V{"cancel"}},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN, SDLK_SPACE}, V{"accept", "tick"}},
    };
    for (const Case& c : cases) {
        OpenKeys(false);
        for (SDL_Keycode k : c.keys) {
            Tap(k, SDL_GetScancodeFromKey(k));
            // Each key takes full effect before the next, since where it goes depends on the focus
            // the last one left.
            Drain();
        }
        EXPECT_EQ(pressed, c.pressed) << c.keys.size() << " keys, first " << c.keys[0];
        // Escape has closed its own case already. The others are closed here, after the
        // comparison, so the extra "cancel" does not count.
        if (host->DialogOpen()) {
            Tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
            Drain();
        }
        // The host refuses a second dialog, so one left open would spoil the next case.
        ASSERT_FALSE(host->DialogOpen());
    }
}

TEST_F(DialogKeyboardTest, ADialogOpenedByEnterHasTheFocusOnItsFirstButtonToo) {
    // The first dialog's first button opens the second one, as Multiplayer opens its menu.
    class COpener : public CDialog {
    public:
        explicit COpener(std::vector<std::string>& log) : log_(log) {}
        void Draw(IDialogContext& context, int w, int h) override {
            // The button is drawn only if the window is, while End below runs in both cases.
            if (BeginDialogWindow("###opener", w, h) && DialogButton("Open", ImVec2(100, 30))) {
                context.EndDialog();
                context.GiveCommand(ModeCommandId::MULTIPLAYER_MENU);
            }
            ImGui::End();
        }
        void Cancel(IDialogContext& context) override { context.EndDialog(); }
        std::vector<std::string>& log_;
    };
    // Runs when the host delivers the command, by which time the opener has ended and a new dialog
    // can be accepted.
    commands.onCommand = [this](ModeCommandId command) {
        if (command == ModeCommandId::MULTIPLAYER_MENU)
            host->Open(std::make_unique<CKeyboardDialog>(false, pressed, text));
    };
    ASSERT_TRUE(host->Open(std::make_unique<COpener>(pressed)));
    Drain();
    Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Drain();
    ASSERT_TRUE(host->DialogOpen());
    Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Drain();
    // Exactly one "One": the first Enter must not press a button in the new dialog as well, and
    // the second must find the focus already there.
    EXPECT_EQ(pressed, std::vector<std::string>{"One"});
}

TEST_F(DialogKeyboardTest, TheFirstFieldTakesTheTypingAndCtrlASelectsIt) {
    OpenKeys(true);
    Type("abc");
    Drain();
    EXPECT_EQ(text, "abc");
    // Ctrl held over the A, released right after: the press is seen with Ctrl.
    SDL_Event ctrl = Key(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
    // The modifier is set in the event itself as well as sent as a key of its own.
    ctrl.key.keysym.mod = KMOD_LCTRL;
    host->ProcessEvent(ctrl);
    Tap(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL);
    host->ProcessEvent(Key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false));
    // The letter replaces the selection. Had Ctrl+A not selected the text, the field would read
    // "abcZ".
    Type("Z");
    Drain();
    EXPECT_EQ(text, "Z");
    // Enter in the field is the dialog's default action, not a press of a button.
    Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Drain();
    EXPECT_EQ(pressed, std::vector<std::string>{"accept"});
}

// Each kind of item the focus can be on: two fields, a drop-down, a list, two page tabs
// each with a button, and what each did.
class CFocusDialog : public CDialog {
public:
    explicit CFocusDialog(std::vector<std::string>& log) : log_(log) {}
    void Draw(IDialogContext&, int w, int h) override {
        if (BeginDialogWindow("###focus", w, h)) {
            TextField("##first", first_, 20);
            TextField("##second", second_, 20);
            // Combo, list, tab bar and tab each call their End only when their Begin returned
            // true, unlike the window, whose End is always due.
            if (BeginDialogCombo("##pick", PICKS[pick_])) {
                for (int i = 0; i < 3; ++i)
                    if (ImGui::Selectable(PICKS[i], i == pick_)) pick_ = i, log_.push_back(std::string("pick ") + PICKS[i]);
                ImGui::EndCombo();
            }
            if (BeginDialogList("##list", ImVec2(200, 80))) {
                // Choosing an entry changes only entry_ and logs nothing, so cases that pass
                // through the list can expect an empty log.
                for (int i = 0; i < 3; ++i)
                    if (ListEntry(ENTRIES[i], i == entry_)) entry_ = i;
                EndDialogList();
            }
            if (ImGui::BeginTabBar("##pages")) {
                for (const char* page : {"Page A", "Page B"}) {
                    if (BeginDialogTab(page)) {
                        // Remembers the page drawn last, which is how a test sees a turned page
                        // without a log entry.
                        page_ = page;
                        if (DialogButton(page == std::string("Page A") ? "In A" : "In B", ImVec2(100, 30)))
                            log_.push_back(std::string("button ") + page);
                        ImGui::EndTabItem();
                    }
                }
                ImGui::EndTabBar();
            }
        }
        ImGui::End();
    }
    void Cancel(IDialogContext& context) override {
        log_.push_back("cancel");
        context.EndDialog();
    }
    void Accept(IDialogContext&) override { log_.push_back("accept"); }

    static constexpr const char* PICKS[3] = {"Easy", "Middle", "Hard"};
    static constexpr const char* ENTRIES[3] = {"Newest", "Older", "Oldest"};
    std::string first_, second_;
    int pick_ = 0, entry_ = 0;
    std::string page_;

private:
    std::vector<std::string>& log_;
};

TEST_F(DialogKeyboardTest, TheFocusDrivesTheKeysOfDropDownsListsTabsAndFields) {
    using V = std::vector<std::string>;
    // Tab goes from the first field to the second, the drop-down, the three list entries and then
    // the page tab. The list choice follows the focus, so six Tabs leave entry 2 chosen on their
    // way to the tab, and a seventh reaches the button inside the page.
    struct Case {
        const char* what;
        std::vector<SDL_Keycode> keys;
        V log;
        int pick, entry;
        const char* page;
        const char* second;
    } cases[] = {
        {"Tab leaves a field for the next, which types", {SDLK_TAB}, V{}, 0, 0, "Page A", "x"},
        {"Enter opens the drop-down, Down and Enter pick",
         {SDLK_TAB, SDLK_TAB, SDLK_RETURN, SDLK_DOWN, SDLK_RETURN}, V{"pick Middle"}, 1, 0, "Page A", ""},
        {"Esc in the open list closes it only", {SDLK_TAB, SDLK_TAB, SDLK_RETURN, SDLK_ESCAPE}, V{}, 0, 0, "Page A", ""},
        {"Up and Down choose in a list, Enter is the dialog's",
         {SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, V{"accept"}, 0, 2, "Page A", ""},
        {"Right turns the page, Enter there does not end the dialog",
         {SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_RIGHT, SDLK_RETURN},
         V{}, 0, 2, "Page B", ""},
        {"Tab goes on from the page tab into its page",
         {SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_TAB, SDLK_RETURN},
         V{"button Page A"}, 0, 2, "Page A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto dialog = std::make_unique<CFocusDialog>(log);
        // Valid until the closing Escape below; the fields are read before that.
        CFocusDialog* shown = dialog.get();
        ASSERT_TRUE(host->Open(std::move(dialog)));
        Drain();
        for (SDL_Keycode k : c.keys) {
            Tap(k, SDL_GetScancodeFromKey(k));
            Drain();
        }
        // Types only in the case that names a text, to show which field had the focus.
        if (c.second[0]) {
            Type(c.second);
            Drain();
        }
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(shown->pick_, c.pick);
        EXPECT_EQ(shown->entry_, c.entry);
        EXPECT_EQ(shown->page_, c.page);
        EXPECT_EQ(shown->second_, c.second);
        // The first field has the focus at the start, so anything typed in the wrong place would
        // land here.
        EXPECT_TRUE(shown->first_.empty());
        // None of the cases may end the dialog, not even those with Enter or Escape.
        ASSERT_TRUE(host->DialogOpen());
        Tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        Drain();
        ASSERT_FALSE(host->DialogOpen());
    }
}

TEST_F(DialogKeyboardTest, TheHighScoreTableStartsOnItsButtonsNotOnAColumnHeader) {
    // The settings live in a scratch folder of this test, so no other scores or options play a
    // part.
    CScratchFolder folder("focus-scores");
    CSettings settings(folder.File("settings.ini"));
    ASSERT_TRUE(host->Open(std::make_unique<CHighScoreDialog>(settings, 0)));
    Drain();
    // Right from Play again is Menu (from a header it was the next header, and Enter played).
    Tap(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    Drain();
    Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Drain();
    // Enter on the first button would have given a different command, so this also shows that
    // Right moved the focus by one.
    EXPECT_EQ(commands.given, std::vector<ModeCommandId>{ModeCommandId::MAIN_MENU});
}

TEST_F(DialogKeyboardTest, MovingThePointerHidesTheKeysRingSoEnterIsTheDefaultAgain) {
    OpenKeys(false);
    Tap(SDLK_DOWN, SDL_SCANCODE_DOWN);  // the ring on Two
    Drain();
    // The first motion gives the pointer a place, the second moves it one pixel from there.
    host->ProcessEvent(MouseMotion(5, 5));
    Drain();
    host->ProcessEvent(MouseMotion(6, 5));  // the pointer moves (over no button)
    Drain();
    Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Drain();
    EXPECT_EQ(pressed, std::vector<std::string>{"accept"});
    Tap(SDLK_DOWN, SDL_SCANCODE_DOWN);  // a key brings the ring back where it was, and on
    Drain();
    Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Drain();
    // The focus had stayed on Two while its ring was hidden, so Down leads to Three and Enter
    // presses it.
    EXPECT_EQ(pressed, (std::vector<std::string>{"accept", "Three"}));
}

// What a frame shows (a typed name, a box's text) is drawn with its own characters from the
// next frames on, where an installed face has them; the atlas does not start with them.
TEST_F(DialogHostTest, CharactersAFrameShowsComeIntoTheAtlas) {
    // One character each from Cyrillic, the Han ideographs and Hangul. The first two are typed
    // into the field below, the third comes only in the message box.
    const ImWchar zhe = 0x0416, ming = 0x660E, han = 0xD55C;
    // Checked first, because a character drawn from the start would prove nothing later.
    for (ImWchar c : {zhe, ming, han}) EXPECT_FALSE(host->DrawsCharacter(c));
    auto dialog = std::make_unique<CNameDialog>();
    CNameDialog* typed = dialog.get();
    ASSERT_TRUE(host->Open(std::move(dialog)));
    Frames(2);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "Жора 明", sizeof text.text.text);
    host->ProcessEvent(text);
    DialogMessage note;
    note.caption = "Note";
    note.text = "한";
    host->ShowMessage(note);
    // Several frames, as a character has to be shown once before it can be added and drawn.
    Frames(4);
    EXPECT_STREQ(typed->text, "Жора 明");
    int index = 0;
    for (ImWchar c : {zhe, ming, han}) {
        SCOPED_TRACE(c);
        // Whether a character can be drawn depends on the faces installed on the machine. The test
        // asks for the same answer as the font search, so it also holds where no face has the
        // character.
        EXPECT_EQ(host->DrawsCharacter(c), !fonts::FaceWithCharacter(nullptr, c, index).empty());
    }
}

TEST_F(DialogHostTest, DrawsOverTheGameScreenIntoTheBackBuffer) {
    // Taken before the dialog draws anything, at a point well outside its window of 100 to 300 by
    // 100 to 200.
    const Uint32 background = Pixel(700, 500);
    ASSERT_TRUE(
        host->Open(std::make_unique<CButtonDialog>(100, 100, std::vector<ModeCommandId>{})));
    Frames(2);
    EXPECT_NE(Pixel(150, 110), background);  // inside the window
    EXPECT_EQ(Pixel(700, 500), background);  // the game screen around it is left alone
    // Null is the renderer's default target. The host has to restore it after drawing into the
    // back buffer, or later drawing would land there too.
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
}

}  // namespace
