/*
 * Feeds game-event and text-event records to a game screen and checks what a player would then see
 * or hear: sprites, chat lines, banners, counters, sounds and mode commands. Tests build their
 * state through the same few entry points, chiefly Event and Text, and read it back from the
 * screen's elements. Order matters, because a later event is judged against what earlier ones
 * left: the table layout from EnterGame, the names in the roster, the time passed to AdvanceFrame.
 * Chat lines are read newest first, so expected lists run backwards from the order of the events.
 */
#include "CButtonElement.h"
#include "CCounterElement.h"
#include "CGameServer.h"
#include "CMessageZone.h"
#include "CTextElement.h"
#include "CSkin.h"
#include "CSkinImage.h"
#include "CSpellPile.h"
#include "IModeCommands.h"
#include "ScreenFixture.h"
#include "CTableOverlay.h"

// Follows one piece from its entry to its landing. Position, codes and preview come in three
// separate events, and the falling sprites are checked apart from the preview sprites because the
// two sets use different kinds of coordinates.
TEST_F(ScreenTest, NewPieceCodesAndPreviewOfOnePiece) {
    EnterGame(0, 1);
    Event(Code(GameEventType::NEW_PIECE), 3, 0, 0);
    Event(Code(GameEventType::PIECE_CODES), 1, 2, 3);
    Event(Code(GameEventType::NEXT_PIECE), 4, 5, 6);
    EXPECT_TRUE(screen->KeysActive());
    // Sprite 0 is the lowest block. NEW_PIECE with column 3 and row 0 puts the three blocks at
    // rows 0, -1 and -2, holding codes 1, 2 and 3 in that order.
    for (int i = 0; i < 3; ++i) {
        CBlockSprite* p = screen->Piece().Sprite(i);
        EXPECT_EQ(p->Column(), 3);
        EXPECT_EQ(p->Row(), -i);
        EXPECT_EQ(p->Code(), 1 + i);
        EXPECT_EQ(p->Picture(), elements->BlockImage(1 + i, 0));
        // Visibility is read after an Update, so the check covers the state after an animation
        // step: a block still above row 1 must not show.
        p->Update(0.01);
        EXPECT_FALSE(p->IsVisible()) << "above row 1";
    }
    const SkinSizeSet& set = h->skin.SizeSet(elements->SlotSizeSet(0));
    const SkinSlot& origin = elements->SlotOrigin(0);
    // Preview sprites move in absolute mode, so Column and Row hold skin offsets plus the slot's
    // origin rather than cell numbers. Each block lies one spacing above the one before: with a
    // spacing of 20 they would be at 0, -20 and -40 from the first.
    for (int i = 0; i < 3; ++i) {
        CBlockSprite* p = screen->Piece().PreviewSprite(i);
        EXPECT_TRUE(p->IsVisible());
        EXPECT_EQ(p->Motion(), CBlockSprite::MOTION_ABSOLUTE);
        EXPECT_EQ(p->Code(), 4 + i);
        EXPECT_EQ(p->Column(), set.futurx + origin.x);
        EXPECT_EQ(p->Row(), set.futury + origin.y - i * set.yspaccing);
    }
    // Both events work on the whole piece: the move carries the top sprite to column 5 too, and
    // the fall takes the bottom one from row 0 to row 1. Row gives the destination at once, while
    // the drop is still being animated.
    Event(Code(GameEventType::PIECE_MOVED), 5, 0);
    Event(Code(GameEventType::PIECE_FELL), 350);
    EXPECT_EQ(screen->Piece().Sprite(2)->Column(), 5);
    EXPECT_EQ(screen->Piece().Sprite(0)->Motion(), CBlockSprite::MOTION_DROP);
    EXPECT_EQ(screen->Piece().Sprite(0)->Row(), 1);
    Event(Code(GameEventType::PIECE_LANDED));
    EXPECT_FALSE(screen->Piece().Sprite(0)->IsVisible());
}

// A first code of 666 or 777 turns the piece into a single block whose picture is chosen by the
// second code: a special image for 666, an ordinary block image for 777.
TEST_F(ScreenTest, SpecialAndRainPiecesUseOneSprite) {
    EnterGame(0, 1);
    // An ordinary piece comes first so that sprites 1 and 2 hold a known code, which the special
    // piece must leave alone.
    Event(Code(GameEventType::PIECE_CODES), 1, 1, 1);
    Event(Code(GameEventType::PIECE_CODES), 666, 2, 0);
    CBlockSprite* bottom = screen->Piece().Sprite(0);
    EXPECT_EQ(bottom->Picture(), elements->SpecialImage(2, 0));
    EXPECT_EQ(bottom->Code(), 666);
    EXPECT_EQ(bottom->PulseKind(), CBlockSprite::PULSE_HORIZONTAL);
    EXPECT_EQ(screen->Piece().Sprite(1)->Code(), 1) << "the others keep their pictures";
    // The fall may animate the bottom sprite only. If the unused sprites dropped as well, the old
    // piece's upper blocks would come down with the special one.
    Event(Code(GameEventType::NEW_PIECE), 3, 0, 0);
    Event(Code(GameEventType::PIECE_FELL), 350);
    EXPECT_EQ(bottom->Motion(), CBlockSprite::MOTION_DROP);
    EXPECT_EQ(screen->Piece().Sprite(1)->Motion(), CBlockSprite::MOTION_CELL);

    struct Case {
        int32_t bottom, middle;
        CSkinImage* picture;
    } previews[] = {{777, 4, elements->BlockImage(4, 0)}, {666, 2, elements->SpecialImage(2, 0)}};
    // The preview shows its single block in the middle sprite, not the bottom one as in play. Its
    // Code is the second number, 4 or 2, whereas the falling sprite above carries 666 itself.
    for (const Case& c : previews) {
        Event(Code(GameEventType::NEXT_PIECE), c.bottom, c.middle, 0);
        EXPECT_FALSE(screen->Piece().PreviewSprite(0)->IsVisible());
        EXPECT_TRUE(screen->Piece().PreviewSprite(1)->IsVisible());
        EXPECT_FALSE(screen->Piece().PreviewSprite(2)->IsVisible());
        EXPECT_EQ(screen->Piece().PreviewSprite(1)->Picture(), c.picture);
        EXPECT_EQ(screen->Piece().PreviewSprite(1)->Code(), c.middle);
    }
}

// The end of a solo game plays one sound either way, then leads either to the high score dialog or
// to a chat line, not to both.
TEST_F(ScreenTest, SoloGameOverOpensTheHighScoreDialogOnlyForAQualifyingScore) {
    for (bool qualifies : {true, false}) {
        SCOPED_TRACE(qualifies ? "qualifying" : "not qualifying");
        // These recorders only grow. Without the clearing, the NEW_HIGH_SCORE left by the first
        // pass could still be the last command in the second and be taken for a new dialog.
        h->modeCommands.clear();
        sounds.samples.clear();
        screen->Elements().ChatZone()->Clear();
        h->qualifyingScore = qualifies ? 0 : -1;
        Event(Code(GameEventType::GAME_OVER), 1, 10);
        EXPECT_EQ(sounds.samples, std::vector<int>{SoundSample::GAME_OVER});
        // The emptiness check has to come first, since back() on an empty vector is undefined.
        const bool dialog =
            !h->modeCommands.empty() && h->modeCommands.back() == ModeCommandId::NEW_HIGH_SCORE;
        EXPECT_EQ(dialog, qualifies);
        EXPECT_EQ(ChatLines().empty(), qualifies);
        if (!qualifies) {
            EXPECT_EQ(ChatLines().front(), "Game Over !");
        }
    }
    screen->Elements().ChatZone()->Clear();
    // Cases 3 and 0 are the ones that write the winner and loser lines in a network game, as the
    // next test shows. Alone they must write nothing.
    Event(Code(GameEventType::GAME_OVER), 3, 10);
    Event(Code(GameEventType::GAME_OVER), 0, 10);
    EXPECT_TRUE(ChatLines().empty()) << "no winner or loser lines alone";
}

TEST_F(ScreenTest, NetworkGameOverLinesAndLaunchButton) {
    h->solo = false;
    EnterGame(0, 2);
    EXPECT_EQ(screen->Elements().LaunchButton()->State(), CButtonElement::DISABLED);
    // The name goes straight into the roster. A PLAYER_PRESENT text would also put an "added" line
    // in the chat and upset the exact list compared below.
    screen->Names().Roster().SetPlayerName(5, "Bob");
    // Three cases arrive in the order of a won round: another player is out (0), we won (3), the
    // round is over (1). Each adds one line, and once all are in the game has stopped and the
    // launch button works again.
    Event(Code(GameEventType::GAME_OVER), 0, 5);
    Event(Code(GameEventType::GAME_OVER), 3, 0);
    Event(Code(GameEventType::GAME_OVER), 1, 0);
    EXPECT_FALSE(screen->GameRunning());
    EXPECT_EQ(screen->Elements().LaunchButton()->State(), CButtonElement::NORMAL);
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{"Game Over !", "Congratulations you're the winner !",
                                                     "Bob has lost the game"}));
    // The colour and the value 1 mark a line as the game's own. An ordinary chat line carries 0,
    // and the connection-loss test relies on game lines being removed while chat stays.
    EXPECT_EQ(screen->Elements().ChatZone()->Lines().front().colour, static_cast<int32_t>(h->skin.chatzone.gamecolor));
    EXPECT_EQ(screen->Elements().ChatZone()->Lines().front().value, 1);
}

// Counts 2 to 7 each have a text of their own. 9 stands for counts beyond the last text, which
// must repeat it rather than run past the end.
TEST_F(ScreenTest, ComboTexts) {
    const std::pair<int32_t, const char*> cases[] = {
        {2, "Combo !"},      {3, "Double combo !"},  {4, "Super combo !"},   {5, "Mega combo !"},
        {6, "Extrem combo !"}, {7, "Monster combo !"}, {9, "Monster combo !"}};
    for (const auto& c : cases) {
        // Cleared in each pass, so the comparison proves that one combo plays exactly one sample.
        sounds.samples.clear();
        Event(Code(GameEventType::COMBO), c.first);
        EXPECT_EQ(ChatLines().front(), c.second);
        EXPECT_EQ(sounds.samples, std::vector<int>{SoundSample::COMBO});
    }
}

// Checks how cast lines are thinned out. Casts among the others share one burst whoever casts,
// casts at us have a burst per caster, and our own casts are always told.
TEST_F(ScreenTest, CastsAmongTheOthersAndAtUsAreToldOneLinePerBurst) {
    h->solo = false;
    EnterGame(0, 3);
    // EnterGame(0, 3) made table 0 our own and id 1 is seated there, so casts by or at id 1 are
    // ours. The ids differ from the table numbers on purpose: mixing them up would change the
    // results.
    const int32_t us = 1, bob = 5, cy = 6;
    const int32_t names[][2] = {{us, 0}, {bob, 1}, {cy, 2}};
    for (const auto& n : names) {
        screen->Names().Roster().SetPlayerName(n[0], n[0] == us ? "Us" : n[0] == bob ? "Bob" : "Cy");
        screen->Names().Roster().SetPlayerTable(n[0], n[1]);
    }
    const int32_t kind = 9;
    struct Cast {
        double at;  // seconds into the game
        int32_t caster, target;
        bool told;
    } casts[] = {
        {0.0, bob, cy, true},  {1.0, cy, bob, false},   // among the others: one burst
        {5.0, cy, bob, true},                          // ... a new one after a gap
        {7.0, bob, cy, false}, {9.0, bob, cy, false}, {11.0, cy, bob, false},
        {13.0, bob, cy, false}, {15.0, bob, cy, true},  // a burst that goes on is told again
        {16.0, bob, us, true}, {17.0, bob, us, false},  // at us: a burst per caster
        {17.5, cy, us, true},
        {18.0, us, bob, true}, {18.5, us, cy, true},    // ours: every one
    };
    double now = 0.0;
    for (const Cast& c : casts) {
        // AdvanceFrame takes a duration, not a moment, so the table's times must rise and the
        // difference is passed: 5.0 after 1.0 advances by 4.0.
        screen->AdvanceFrame(c.at - now);
        now = c.at;
        const size_t before = screen->Elements().ChatZone()->Lines().size();
        // The record wants the target before the caster, the reverse of the order in Cast.
        Event(Code(GameEventType::SPELL_CAST), kind, c.target, c.caster);
        EXPECT_EQ(screen->Elements().ChatZone()->Lines().size() - before, c.told ? 1u : 0u) << "at " << c.at;
    }
    // The moment the engine heard a cast (a replay keeps it) counts, not the screen's clock.
    const size_t before = screen->Elements().ChatZone()->Lines().size();
    // The screen's clock stands still during this loop, so only a10 can tell the casts apart.
    // 100000 is told, 101000 is one second later and silent, 109000 follows a gap of eight seconds
    // and is told: two lines.
    for (int32_t ms : {100000, 101000, 109000}) {
        GameEventRecord r = MakeGameEvent(Code(GameEventType::SPELL_CAST), kind, cy, bob);
        r.a10 = ms;
        screen->OnGameEvent(r);
    }
    EXPECT_EQ(screen->Elements().ChatZone()->Lines().size() - before, 2u);
}

// Builds the expected line from the skin's own template, so the test holds for whatever wording
// the skin has. An id without a name in the roster gives an empty name, not a number.
TEST_F(ScreenTest, CastMessageNamesCasterAndTargetFromTheRoster) {
    h->solo = false;
    screen->Names().Roster().SetPlayerName(5, "Bob");
    const int32_t kind = 9;
    std::string expected = h->skin.SpellText(kind).castMessage;
    // Stops here if the template lacks %1, because replace() at npos would throw. %2 is optional
    // and so has its own check.
    ASSERT_NE(expected.find("%1"), std::string::npos);
    expected.replace(expected.find("%1"), 2, "");  // the caster (8) has left
    if (expected.find("%2") != std::string::npos) expected.replace(expected.find("%2"), 2, "Bob");
    expected.erase(0, expected.find_first_not_of(' '));  // the zone trims its lines
    Event(Code(GameEventType::SPELL_CAST), kind, 5, 8);
    EXPECT_EQ(ChatLines().front(), expected);
    // A cast on one's own game says so in words of its own (a burst later).
    screen->AdvanceFrame(CCastBursts::GAP_SECONDS);
    Event(Code(GameEventType::SPELL_CAST), kind, 5, 5);
    EXPECT_EQ(ChatLines().front(), "Bob cast " + h->skin.SpellText(kind).name + " on their own game");
    h->solo = true;
    Event(Code(GameEventType::SPELL_CAST), kind, 5, 8);
    EXPECT_EQ(ChatLines().size(), 2u) << "not in a solo game";
}

// The newest spell lies on top, and its name and colour are the ones shown beside the pile.
TEST_F(ScreenTest, SpellPileAndHeldSpellName) {
    Event(Code(GameEventType::SPELL_GAINED), 8);
    Event(Code(GameEventType::SPELL_GAINED), 11);
    ASSERT_EQ(screen->Pile()->Size(), 2u);
    EXPECT_EQ(screen->Pile()->At(0)->Code(), 11) << "newest first";
    EXPECT_EQ(elements->SpellName()->Text(), h->skin.SpellText(11).name);
    // Offensive and other spells take different colours, so the expected one is picked from the
    // skin's data for spell 11.
    const uint32_t colour = h->skin.SpellText(11).offensive ? h->skin.pname.pnamecolor1 : h->skin.pname.pnamecolor2;
    EXPECT_EQ(elements->SpellName()->Colour(), static_cast<int32_t>(colour));
    // The pile is drawn before its rows are read. The top spell sits at ppiley and the older one a
    // spacing less: with 400 and 25 they would be at 400 and 375.
    h->DrawBackBuffer();
    const int32_t spacing = h->skin.SizeSet(h->skin.pile.ppilemode).yspaccing;
    EXPECT_EQ(screen->Pile()->At(0)->Row(), h->skin.pile.ppiley);
    EXPECT_EQ(screen->Pile()->At(1)->Row(), h->skin.pile.ppiley - spacing);
    // SPELL_TOP takes one spell off and names what is now on top, -1 for nothing. The size goes
    // from 2 to 1 to 0, and the third event must not go below that.
    Event(Code(GameEventType::SPELL_TOP), 8);
    Event(Code(GameEventType::SPELL_TOP), -1);
    Event(Code(GameEventType::SPELL_TOP), -1);  // an empty pile stays empty
    EXPECT_EQ(screen->Pile()->Size(), 0u);
    EXPECT_EQ(elements->SpellName()->Text(), "");
}

TEST_F(ScreenTest, GameStartMusicAndQuitWait) {
    // With music on, the start sends MUSIC_ON and plays no sample. With music off it sends
    // MUSIC_OFF and the start sample takes the music's place.
    h->music = true;
    Event(Code(GameEventType::GAME_START));
    EXPECT_EQ(h->modeCommands, std::vector<ModeCommandId>{ModeCommandId::MUSIC_ON});
    EXPECT_TRUE(sounds.samples.empty());
    h->music = false;
    Event(Code(GameEventType::GAME_START));
    EXPECT_EQ(h->modeCommands.back(), ModeCommandId::MUSIC_OFF);
    EXPECT_EQ(sounds.samples, std::vector<int>{SoundSample::START_WITHOUT_MUSIC});

    std::vector<std::string> order;
    // Puts a recorder in place of the real wait, so the test can check the 1000 ms without
    // sleeping.
    screen->SetQuitWait([&order](uint32_t ms) { order.push_back("wait " + std::to_string(ms)); });
    Event(Code(GameEventType::QUIT));
    EXPECT_EQ(order, std::vector<std::string>{"wait 1000"});
    EXPECT_EQ(h->quitCalls, 1);

    // The event is posted first and the queue closed before the drain, so the count reaches 2 only
    // if closing does not drop a local event.
    screen->PostLocalEvent(Code(GameEventType::QUIT));
    h->queue.SetEnabled(false);  // the window's own events pass a closed queue
    h->DrainEvents();
    EXPECT_EQ(h->quitCalls, 2);
}

TEST_F(ScreenTest, LsdEndReleasesFastDropAndConnectionLossClearsTheScreen) {
    EnterGame(0, 1);
    // The parameter works the opposite way to what one might expect: 0 starts the inverted
    // controls and 1 ends them.
    Event(Code(GameEventType::LSD), 0);
    EXPECT_TRUE(screen->InvertedControls());
    Event(Code(GameEventType::LSD), 1);
    EXPECT_FALSE(screen->InvertedControls());

    // Puts a block, a spell and a seated player in place, because the emptiness checks after the
    // loss would prove nothing on a bare screen.
    elements->AddBlockSprite(1, 10, 2, 0, 1);
    Event(Code(GameEventType::SPELL_GAINED), 8);
    Text(Code(TextEventKind::PLAYER_PRESENT), 77, "Bob");
    Event(Code(GameEventType::SEAT_TAKEN), 0, 77);
    ASSERT_FALSE(PlayerLines().empty());
    Event(Code(GameEventType::CONNECTION_OVER));
    // Nothing of the game stays: the pile, its name, the players; the program leaves it.
    EXPECT_EQ(screen->Pile()->Size(), 0u);
    EXPECT_EQ(elements->SpellName()->Text(), "");
    EXPECT_TRUE(PlayerLines().empty());
    EXPECT_EQ(h->lostCalls, 1);
    EXPECT_EQ(ChatLines().front(), "Connexion Lost");
    EXPECT_EQ(screen->Elements().ChatZone()->Lines().front().colour, static_cast<int32_t>(h->skin.chatzone.chatcolor));
    EXPECT_TRUE(elements->TableSprites(0).empty());
    EXPECT_FALSE(elements->LaidOut());
    EXPECT_FALSE(screen->Names().LabelsMaintained());

    // Text events still reach the chat after the loss, but PLAYER_JOINED writes no line: three
    // events, two new lines above "Connexion Lost".
    Text(Code(TextEventKind::NO_TABLE), 0, "Maximum player reach");
    Text(Code(TextEventKind::CHAT), 0, "Ann> hi");
    Text(Code(TextEventKind::PLAYER_JOINED), 0, "Ann");
    // The game's own lines went with it ("Bob added").
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{"Ann> hi", "Maximum player reach", "Connexion Lost"}));
    EXPECT_EQ(screen->Elements().ChatZone()->Lines().front().value, 0);
    // A player nobody knows any more leaves without a nameless line.
    Event(Code(GameEventType::PLAYER_LEFT), 77, 0);
    EXPECT_EQ(ChatLines().size(), 3u);
    // A server that says goodbye closed the game: no loss is reported.
    Event(Code(GameEventType::CONNECTION_OVER), CONNECTION_CLOSED_BY_SERVER);
    EXPECT_EQ(ChatLines(), std::vector<std::string>{CGameScreen::SERVER_CLOSED_TEXT});
}

TEST_F(ScreenTest, APlayerWhoLeavesTakesTheirBlocksAlong) {
    EnterGame(0, 3);
    Text(Code(TextEventKind::PLAYER_PRESENT), 77, "Bob");
    // Mind the order of the parameters: SEAT_TAKEN has the table first and then the player,
    // PLAYER_LEFT the player first and then the table.
    Event(Code(GameEventType::SEAT_TAKEN), 2, 77);
    elements->AddBlockSprite(2, 10, 2, 0, 1);
    elements->AddBlockSprite(0, 11, 2, 0, 1);
    // Counted before the event, so the last check compares our table with itself and does not
    // depend on what else the table holds.
    const size_t ours = elements->TableSprites(0).size();
    Event(Code(GameEventType::PLAYER_LEFT), 77, 2);
    EXPECT_EQ(ChatLines().front(), "Bob has left the game");
    EXPECT_TRUE(elements->TableSprites(2).empty());
    EXPECT_EQ(elements->TableSprites(0).size(), ours) << "our own table stays";
}

// Follows the link through wrapping, scrolling and forgetting. The lookup goes by the position
// under the mouse, so it must follow the line as chat moves it and give an empty string elsewhere.
TEST_F(ScreenTest, TheHostedGamesLinkIsShownAndFoundUnderTheMouse) {
    EnterGame(0, 2);
    const std::string link = "mivara://203.0.113.7:24680/";
    CMessageZone* zone = screen->Elements().ChatZone();
    // The row (newest first) that shows the link itself, -1 when none.
    const auto linkRow = [&] {
        // Bounded twice: the zone may hold fewer lines than it has rows, or more than it can show,
        // and an index is valid here only if it is both a row and a line.
        for (int i = 0; i < zone->Rows() && static_cast<size_t>(i) < zone->Lines().size(); ++i)
            if (zone->Lines()[i].text.find(link) != std::string::npos) return i;
        return -1;
    };
    const auto linkAtRow = [&](int row) {
        return screen->ShareLinkAt(zone->Row(row).X() + 2, zone->Row(row).Y() + 2);
    };
    Text(Code(TextEventKind::SHARE_ADDRESS), 0, "203.0.113.7:24680");
    // However the zone wraps it, the whole text is there and every piece of it is the link's.
    std::string shown;
    // The newest line comes first and a wrapped text puts its end on top, so reading backwards
    // restores the reading order. One space is put back at each break.
    for (auto it = zone->Lines().rbegin(); it != zone->Lines().rend(); ++it) {
        EXPECT_EQ(it->value, CGameScreen::LINE_SHARE_LINK);
        shown += (shown.empty() ? "" : " ") + it->text;
    }
    EXPECT_EQ(shown, CGameScreen::SHARE_LINK_BEFORE + link + CGameScreen::SHARE_LINK_AFTER);
    int row = linkRow();
    ASSERT_GE(row, 0);
    // An empty row would leave no text under the point two pixels in, and the lookup after it
    // would test nothing.
    ASSERT_GT(zone->Row(row).TextWidth(), 0);
    EXPECT_EQ(linkAtRow(row), link);
    EXPECT_EQ(screen->ShareLinkAt(zone->Row(row).X() - 5, zone->Row(row).Y() + 2), "") << "beside the line";

    // Pushed up by a chat line, the link is found on its new row and not on the chat's.
    Text(Code(TextEventKind::CHAT), 0, "Ann> hi");
    const int moved = linkRow();
    // The chat text is short enough for one line, so the link moves by exactly one row.
    ASSERT_EQ(moved, row + 1);
    EXPECT_EQ(linkAtRow(0), "");
    EXPECT_EQ(linkAtRow(moved), link);

    // Leaving the game forgets it.
    screen->ForgetShareLink();
    EXPECT_EQ(linkAtRow(moved), "");

    Text(Code(TextEventKind::LOCAL_ONLY), 0, "");
    EXPECT_EQ(ChatLines().front(), CGameScreen::LOCAL_ONLY_TEXT);
    // Wrapped or not, each notice is there whole.
    const auto shownWhole = [&](const std::string& text) {
        std::string all;
        // A space follows every line so that a sentence broken by wrapping is found again in the
        // joined text. Older notices are searched too, hence each check uses wording of its own.
        for (auto it = zone->Lines().rbegin(); it != zone->Lines().rend(); ++it) all += it->text + " ";
        return all.find(text) != std::string::npos;
    };
    Text(Code(TextEventKind::UNREACHABLE), 0, "100.64.7.1");
    EXPECT_TRUE(shownWhole("players on the Internet cannot reach this game."));
    Text(Code(TextEventKind::UNREACHABLE), 0, "");
    EXPECT_TRUE(shownWhole("nobody can reach this game."));
    Text(Code(TextEventKind::LAN_ADDRESS), 0, "192.168.77.2:24680");
    EXPECT_TRUE(shownWhole("Players on this network join with mivara://192.168.77.2"));
    Text(Code(TextEventKind::LINK_STATUS), 7, "Ann is not answering");
    EXPECT_EQ(ChatLines().front(), "Ann is not answering");
}

namespace {
// Puts a list on one line for comparing: {"Game Over", "Score 250"} becomes "Game Over / Score
// 250". An empty list gives an empty string, which the tests below use for no banner.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : " / ") + l;
    return out;
}
}  // namespace

// The banner belongs to our own result: losing, winning or the end of a solo game brings it up,
// another player's loss does not.
TEST_F(ScreenTest, TheGameOverBannerCoversThePlayersOwnTable) {
    struct Case {
        bool solo;
        std::vector<int32_t> overCases;  // the game-over events, in order
        const char* banner;
    } cases[] = {
        {true, {2, 1}, "Game Over / Score 250 / Enter: play again"},
        {false, {2}, "Game Over / Score 250"},                     // out while the others play
        {false, {3, 1}, "Game Over / You win ! / Score 250"},      // the last one standing
        {false, {0}, ""},                                        // another player is out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        h->solo = c.solo;
        // Our table is number 2, so a banner found over slot 0 shows that it goes by the slot and
        // not by the table number. Entering again must also take down the banner of the pass
        // before, or the GameOverShown check fails.
        EnterGame(2, 4);
        screen->SetCounters(250, 0, 1);
        EXPECT_FALSE(screen->GameOverShown());
        for (int32_t which : c.overCases) Event(Code(GameEventType::GAME_OVER), which, 0);
        EXPECT_EQ(Joined(screen->Overlay()->BannerLines()), c.banner);
        EXPECT_EQ(screen->GameOverShown(), *c.banner != '\0');
        // Over the own table, which is always drawn in the first slot.
        const SkinSlot& slot = elements->SlotOrigin(0);
        EXPECT_EQ(screen->Overlay()->Table().left, slot.x + h->skin.SizeSet(slot.mode).startx);
        // Pausing does not hide it; the next game does.
        screen->ShowPaused(true);
        EXPECT_EQ(Joined(screen->Overlay()->BannerLines()), *c.banner ? c.banner : "Paused");
        screen->ShowPaused(false);
    }
    Event(Code(GameEventType::GAME_START));
    EXPECT_FALSE(screen->Overlay()->BannerShown());
}

// Timed spells show whole seconds rounded up, a duration of 0 shows the name with an exclamation
// mark, and the end event or the time running out takes an entry away.
TEST_F(ScreenTest, SpellsOnThePlayerShowTheirSecondsLeftAndInstantOnesASign) {
    EnterGame(0, 1);
    Event(Code(GameEventType::SPELL_ON_US), 14, 8000);  // LSD
    Event(Code(GameEventType::SPELL_ON_US), 12, 5000);  // lunar gravity
    Event(Code(GameEventType::SPELL_ON_US), 24, 0);     // Help: at once
    EXPECT_EQ(screen->Overlay()->Indicators(),
              (std::vector<std::string>{"LSD 8s", "Lunar gravity 5s", "Help !"}));
    screen->AdvanceFrame(2.5);
    // Mars gravity takes the place of the lunar one; the sign of Help has gone.
    Event(Code(GameEventType::SPELL_ON_US), 13, 3500);
    EXPECT_EQ(screen->Overlay()->Indicators(),
              (std::vector<std::string>{"LSD 6s", "Mars gravity 4s"}));
    EXPECT_TRUE(screen->Moving()) << "the seconds changed";
    // Each end event removes its own entry early, though both spells still have time left.
    Event(Code(GameEventType::GRAVITY_END));
    Event(Code(GameEventType::LSD), 1);  // the keys are the player's again
    EXPECT_TRUE(screen->Overlay()->Indicators().empty());
    Event(Code(GameEventType::SPELL_ON_US), 20, 15000);  // Random start, which ends by its time
    // Exactly the full duration passes: at zero the entry must be gone, not shown as 0s.
    screen->AdvanceFrame(15.0);
    EXPECT_TRUE(screen->Overlay()->Indicators().empty());
    Event(Code(GameEventType::SPELL_ON_US), 99, 1000);  // not a spell
    EXPECT_TRUE(screen->Overlay()->Indicators().empty());
}

TEST_F(ScreenTest, TheSpellsBandLiesAlongTheTablesBottomOffTheRowsThePieceComesIn) {
    EnterGame(0, 1);
    Event(Code(GameEventType::SPELL_ON_US), 14, 8000);  // LSD
    Event(Code(GameEventType::SPELL_ON_US), 12, 5000);  // lunar gravity
    // Two spells are running, so the band is measured with more than one entry. Screen y grows
    // downwards, which is why staying clear of the top rows means a band top at or below the start
    // of row 3.
    const GfxRect band = screen->Overlay()->IndicatorBand();
    const GfxRect table = elements->TableArea(0);
    EXPECT_EQ(band.bottom, table.bottom);
    EXPECT_EQ(band.left, table.left);
    EXPECT_GT(band.Height(), 0);
    // The rows a new piece comes in (the top three) stay clear.
    EXPECT_GE(band.top, elements->CellY(0, 3, 0));
}

// Runs one finished round from three seats. The loser and the watcher are told who won, the winner
// is congratulated instead, and all three see the mark on the same table.
TEST_F(ScreenTest, EveryoneReadsWhoWonTheirOwnPlaceAndSeesTheWinnersTableMarked) {
    h->solo = false;
    constexpr int32_t ANN = 7, WINNER_TABLE = 1;
    struct Case {
        const char* who;
        int32_t ownTable;  // -1: a watcher
        std::vector<int32_t> overCases;
        int32_t place, weWon;
        std::vector<std::string> lines;  // newest first
        const char* banner;
    } cases[] = {
        {"loser", 2, {2, 1}, 3, 0, {"You finish 3rd of 4", "Ann wins the round", "Game Over !"},
         "Game Over / 3rd of 4 / Score 120"},
        {"watcher", -1, {1}, 0, 0, {"Ann wins the round", "Game Over !"}, ""},
        {"winner", WINNER_TABLE, {3, 1}, 1, 1, {"Game Over !", "Congratulations you're the winner !"},
         "Game Over / You win ! / Score 120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Resets the own table as well as the sprites. The watcher's case sends no OWN_TABLE, so
        // without this it would inherit table 2 from the loser.
        screen->ClearBlockSprites();
        screen->Elements().ChatZone()->Clear();
        Event(Code(GameEventType::GAME_START));
        if (c.ownTable >= 0) Event(Code(GameEventType::OWN_TABLE), -1, c.ownTable, 4);
        Event(Code(GameEventType::TABLE_COUNT), 4);
        screen->SetCounters(120, 0, 1);
        screen->Names().Roster().SetPlayerName(ANN, "Ann");
        for (int32_t which : c.overCases) Event(Code(GameEventType::GAME_OVER), which, 0);
        // The parameters are the winner's id, the winner's table, our place (0 for a watcher), the
        // number of players and whether we won. It follows the game-over events and slips the
        // place into the banner they opened.
        Event(Code(GameEventType::ROUND_RESULT), ANN, WINNER_TABLE, c.place, 4, c.weWon);
        EXPECT_EQ(ChatLines(), c.lines);
        EXPECT_EQ(Joined(screen->Overlay()->BannerLines()), c.banner);
        // The mark sits on the winner's table, wherever the layout put it.
        const SkinSlot& slot = elements->SlotOrigin(elements->TableToSlot(WINNER_TABLE));
        EXPECT_EQ(screen->WinnerMark()->Indicators(), std::vector<std::string>{CGameScreen::WINNER_MARK});
        EXPECT_EQ(screen->WinnerMark()->Table().left, slot.x + h->skin.SizeSet(slot.mode).startx);
        EXPECT_EQ(screen->WinnerMark()->Table().top, slot.y + h->skin.SizeSet(slot.mode).starty);
    }
    // The next round takes the mark away; a round nobody won marks nothing.
    Event(Code(GameEventType::GAME_START));
    EXPECT_TRUE(screen->WinnerMark()->Indicators().empty());
    Event(Code(GameEventType::ROUND_RESULT), 0, -1, 0, 4, 0);
    EXPECT_EQ(ChatLines().front(), "Nobody wins the round");
    EXPECT_TRUE(screen->WinnerMark()->Indicators().empty());
}

// 11, 12 and 13 take "th" although they end in 1, 2 and 3, so the suffix cannot be chosen by the
// last digit alone.
TEST_F(ScreenTest, PlacesReadAsOrdinals) {
    const std::pair<int32_t, const char*> cases[] = {{2, "2nd of 16"}, {3, "3rd of 16"}, {4, "4th of 16"},
                                                     {11, "11th of 16"}, {12, "12th of 16"}, {13, "13th of 16"}};
    for (const auto& [place, text] : cases) EXPECT_EQ(CGameScreen::PlaceText(place, 16), text);
}

TEST_F(ScreenTest, AGameThatEndsTakesItsPileSpellNameCountersAndBannersAlong) {
    h->solo = false;
    EnterGame(0, 2);
    // Twelve spells are more than the pile shows, which brings up the overflow text. The assertion
    // makes sure there is one to clear.
    for (int i = 0; i < 12; ++i) Event(Code(GameEventType::SPELL_GAINED), 8);
    ASSERT_FALSE(screen->Pile()->OverflowText().empty());
    screen->SetCounters(5100, 40, 2);
    h->DrawBackBuffer();
    Event(Code(GameEventType::GAME_OVER), Code(GameOverCase::WE_LOST));
    // The banner tells the score the counter was given (a replay's has no engine behind it).
    EXPECT_EQ(Joined(screen->Overlay()->BannerLines()), "Game Over / Score 5100");
    Event(Code(GameEventType::ROUND_RESULT), 9, 1, 2, 2, 0);
    ASSERT_FALSE(screen->WinnerMark()->Indicators().empty());

    // Left (Disconnect, or another game started): what was the player's goes with it.
    screen->ClearBlockSprites();
    EXPECT_EQ(screen->Pile()->Size(), 0u);
    EXPECT_EQ(screen->Pile()->OverflowText(), "");
    EXPECT_EQ(elements->SpellName()->Text(), "");
    // Target is checked beside the digits: a counter reset only in its digits would start climbing
    // back towards 5100.
    for (CCounterElement* c : {elements->ScoreCounter(), elements->CreditCounter()}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Digits(), "000000");
        EXPECT_EQ(c->Target(), 0u);
    }
    EXPECT_FALSE(screen->Overlay()->BannerShown());
    EXPECT_TRUE(screen->WinnerMark()->Indicators().empty());
    // -1 means no own table, the state a watcher is in.
    EXPECT_EQ(screen->OwnTableDisplay(), -1);
}

// The announcer goes into the roster so that its chat has a name, but unlike Bob it gets no
// "added" line.
TEST_F(ScreenTest, TheServersVoiceIsNamedButNotAnnouncedAsAPlayer) {
    h->solo = false;
    Text(Code(TextEventKind::PLAYER_PRESENT), CGameServer::ANNOUNCER_ID, "Server");
    Text(Code(TextEventKind::PLAYER_PRESENT), 77, "Bob");
    EXPECT_EQ(ChatLines(), std::vector<std::string>{"Bob added"});
    EXPECT_EQ(screen->Names().Roster().PlayerName(CGameServer::ANNOUNCER_ID), "Server") << "its chat is named";
}
