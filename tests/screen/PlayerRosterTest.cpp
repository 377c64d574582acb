/*
 * Checks the roster of players, both alone and through the screen, whose player list and name
 * labels are filled from it. A name and a seat arrive as separate events in either order, and a
 * player is listed only when both are known and the tables are laid out. Records are kept newest
 * first, and the list follows that order.
 */
#include "CMessageZone.h"
#include "CTextElement.h"
#include "ScreenFixture.h"

TEST(PlayerRoster, RecordsByIdNewestFirst) {
    CPlayerRoster roster;
    roster.SetPlayerTable(7, 2);  // table before name
    roster.SetPlayerName(8, "Bea");
    // Fills in the record that SetPlayerTable made for id 7 instead of adding one, so Ann stays
    // behind Bea and keeps table 2.
    roster.SetPlayerName(7, "Ann");
    ASSERT_EQ(roster.Records().size(), 2u);
    EXPECT_EQ(roster.Records().front().name, "Bea");
    EXPECT_EQ(roster.Records().back().table, 2);
    EXPECT_EQ(roster.PlayerName(7), "Ann");
    EXPECT_EQ(roster.PlayerName(99), "");
    // PushFront does not look for an existing id, so 7 is now held twice. If RemovePlayer stopped
    // at the first match, the older "Ann" would come back.
    roster.PushFront({"Ann again", 7, 3});
    roster.RemovePlayer(7);
    ASSERT_EQ(roster.Records().size(), 1u) << "every record of the id goes";
    EXPECT_EQ(roster.PlayerName(7), "");
}

TEST_F(ScreenTest, PlayerListAndNameLabelsFollowTheRoster) {
    EnterGame(0, 4);
    ASSERT_TRUE(elements->ShowsNames(2));
    Text(Code(TextEventKind::PLAYER_PRESENT), 7, "Ann");
    EXPECT_EQ(ChatLines().front(), "Ann added");
    EXPECT_TRUE(PlayerLines().empty()) << "no table yet";
    Event(Code(GameEventType::SEAT_TAKEN), 2, 7);
    // The number shown is the slot plus one: table 2 reads (3).
    EXPECT_EQ(PlayerLines(), std::vector<std::string>{"Ann (3)"});
    EXPECT_EQ(elements->NameLabel(2)->Text(), "Ann");

    Event(Code(GameEventType::SEAT_TAKEN), 3, 9);  // seated, no name yet
    EXPECT_EQ(PlayerLines(), std::vector<std::string>{"Ann (3)"});
    Text(Code(TextEventKind::PLAYER_PRESENT), 9, "Cid");
    // The newest player on top.
    EXPECT_EQ(PlayerLines(), (std::vector<std::string>{"Cid (4)", "Ann (3)"}));
    // The record keeps table 3 from the event before, so a bad number neither moves nor unseats
    // the player.
    Event(Code(GameEventType::SEAT_TAKEN), 16, 9);  // outside 0..15: ignored
    EXPECT_EQ(screen->Names().Roster().Records().front().table, 3);

    Event(Code(GameEventType::PLAYER_LEFT), 7, 2);
    EXPECT_EQ(ChatLines().front(), "Ann has left the game");
    EXPECT_EQ(PlayerLines(), std::vector<std::string>{"Cid (4)"});
    EXPECT_EQ(elements->NameLabel(2)->Text(), "");

    // Leaving the game (Disconnect) empties the list and the labels at once.
    screen->Names().Clear();
    EXPECT_TRUE(PlayerLines().empty());
    for (int s = 0; s < 4; ++s) EXPECT_EQ(elements->NameLabel(s)->Text(), "") << s;
}

// Our own table 4 is drawn in the first slot and reads (1), while table 0 has given up that place
// and reads (5).
TEST_F(ScreenTest, PlayerLinesNumberTablesBySlot) {
    EnterGame(4, 8);
    Text(Code(TextEventKind::PLAYER_PRESENT), 10, "Me");
    Event(Code(GameEventType::SEAT_TAKEN), 4, 10);
    Text(Code(TextEventKind::PLAYER_PRESENT), 3, "Zed");
    Event(Code(GameEventType::SEAT_TAKEN), 0, 3);
    EXPECT_EQ(PlayerLines(), (std::vector<std::string>{"Zed (5)", "Me (1)"}));
    EXPECT_EQ(screen->Elements().PlayersZone()->Lines().front().colour,
              static_cast<int32_t>(h->skin.connectedzone.color));
}

TEST_F(ScreenTest, NamesWaitForALayout) {
    Text(Code(TextEventKind::PLAYER_PRESENT), 7, "Ann");
    Event(Code(GameEventType::SEAT_TAKEN), 1, 7);
    EXPECT_TRUE(PlayerLines().empty());
    EnterGame(0, 2);
    // Both events came before there were any tables to show them on. The roster kept them, and a
    // refresh after the layout is enough to list the player.
    screen->Names().Refresh();
    EXPECT_EQ(PlayerLines(), std::vector<std::string>{"Ann (2)"});
}

TEST_F(ScreenTest, LongNamesEndBeforeTheTableNumberAndOtherScriptsShow) {
    EnterGame(0, 4);
    const std::string longName = "Maximilian the Magnificent";
    Text(Code(TextEventKind::PLAYER_PRESENT), 7, longName);
    Event(Code(GameEventType::SEAT_TAKEN), 1, 7);
    Text(Code(TextEventKind::PLAYER_PRESENT), 8, "\xE5\xB0\x8F\xE6\x98\x8E");  // a CJK name
    Event(Code(GameEventType::SEAT_TAKEN), 2, 8);
    CTextElement* label = elements->NameLabel(1);
    ASSERT_NE(label, nullptr);
    const std::string shown = label->Text();
    ASSERT_LT(shown.size(), longName.size());
    // The cut label ends in a single character that takes three bytes in UTF-8, and size() counts
    // bytes, hence the 3.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    const SkinSizeSet& set = h->skin.SizeSet(elements->SlotSizeSet(1));
    // The limit applies only where the skin shows a table number to the right of the name.
    if (set.tabnum.show && set.tabnum.x > set.name.x) {
        EXPECT_LE(set.name.x + label->TextWidth(), set.tabnum.x);
    }
    // The list keeps the whole name.
    EXPECT_EQ(PlayerLines().back(), longName + " (2)");
    EXPECT_EQ(elements->NameLabel(2)->Text(), "\xE5\xB0\x8F\xE6\x98\x8E");
    // Writes a picture for inspection only when the variable is set; an ordinary run skips it.
    if (const char* shots = getenv("MIVARA_SCREEN_SHOTS")) {
        h->device->DrawFrame();
        h->SaveBmp(std::string(shots) + "/names.bmp");
    }
}

TEST_F(ScreenTest, AFloodOfSeatsAndNamesShowsTheNamesOncePerDrainAndListsABoundedRoster) {
    EnterGame(0, 4);
    h->queue.SetEnabled(true);
    const size_t before = screen->Names().Refreshes();
    // A host seating and naming players in a loop (each copy would have re-rendered every name).
    for (int32_t i = 0; i < 1000; ++i) {
        // i % 3 spreads the seats over tables 1 to 3 and leaves our table 0 alone.
        TextEventRecord name{Code(TextEventKind::PLAYER_PRESENT), 100 + i, 0, "p" + std::to_string(i)};
        h->queue.RaiseTextEvent(name);
        h->queue.RaiseEvent(MakeGameEvent(Code(GameEventType::SEAT_TAKEN), 1 + i % 3, 100 + i));
    }
    h->DrainEvents();
    // All 2000 records were waiting when the drain began, and the names are refreshed once at its
    // end rather than once per record. The roster and the chat each stop at their own limit.
    EXPECT_EQ(screen->Names().Refreshes(), before + 1);
    EXPECT_EQ(screen->Names().Roster().Records().size(), CPlayerRoster::DEFAULT_MAX_RECORDS);
    EXPECT_EQ(PlayerLines().size(), CPlayerRoster::DEFAULT_MAX_RECORDS);
    EXPECT_EQ(screen->Elements().ChatZone()->Lines().size(), screen->Elements().ChatZone()->History());
    EXPECT_EQ(ChatLines().front(), "p999 added");
}
