/*
 * Checks how the skin's elements and the spell pile react to game events and direct calls. Most
 * tests use the fixture's screen: they send events or call a setter, then read the state back from
 * the elements and from the draw and button lists. One test writes a small skin of its own to a
 * temporary folder, because it needs a picture to be absent. Several compare the draw list's size
 * before and after, so anything left behind shows up as a difference.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "CButtonElement.h"
#include "CCounterElement.h"
#include "CSkinImage.h"
#include "CSpellPile.h"
#include "CSpriteElement.h"
#include "CTextElement.h"
#include "ScreenFixture.h"
#include "CTableOverlay.h"

// Only localTable is set here, without entering a game, so the mapping depends on that one field.
// The local table and table 0 trade places and the others keep their numbers: with local table 4,
// table 0 goes to slot 4 and table 4 to slot 0.
TEST_F(ScreenTest, TableToSlotSwapsTheLocalTableWithTableZero) {
    struct Case {
        int32_t local, table, slot;
    } cases[] = {
        {2, 2, 0}, {2, 0, 2}, {2, 1, 1}, {2, 3, 3},  // local table 2 of 4
        {-1, 0, 0}, {-1, 3, 3},                      // no local table: numbers kept
        {0, 0, 0}, {0, 5, 5}, {4, 0, 4}, {4, 4, 0},
    };
    for (const Case& c : cases) {
        h->screen->Effects().localTable = c.local;
        EXPECT_EQ(elements->TableToSlot(c.table), c.slot) << "local " << c.local << " table " << c.table;
    }
}

TEST_F(ScreenTest, TheFullScreenButtonSaysWindowInFullScreenAndFullScreenAgainAfter) {
    CButtonElement* button = elements->Button(FULLSCREEN_BUTTON);
    ASSERT_NE(button, nullptr);
    // The windowed pictures are kept by pointer, so the last loop proves that the very same images
    // come back for all three states, not merely similar ones.
    CSkinImage* windowed[] = {button->Picture(0), button->Picture(1), button->Picture(2)};
    ASSERT_NE(windowed[0], nullptr);
    elements->ShowFullScreen(true);
    EXPECT_NE(button->Picture(0), windowed[0]) << "the generated skins give a Window picture";
    EXPECT_NE(button->Picture(1), windowed[1]);
    EXPECT_NE(button->Picture(0), nullptr);
    EXPECT_EQ(button->Width(), windowed[0]->Width());  // where it is clicked stays
    elements->ShowFullScreen(false);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(button->Picture(s), windowed[s]);
}

TEST_F(ScreenTest, CounterStepsByATenthOfTheGapAndNeverLessThanOne) {
    CCounterElement& counter = *elements->ScoreCounter();
    counter.SetTarget(1000);
    std::vector<std::string> shown;
    // The frame limit ends the loop even if the counter never settles; Step returning false is the
    // normal way out.
    for (int frame = 0; frame < 200 && counter.Step(); ++frame) shown.push_back(counter.Digits());
    ASSERT_GE(shown.size(), 3u);
    // Each step is a tenth of what is left: 1000 gives 100, the remaining 900 gives 90 more for
    // 190, and the remaining 810 gives 81 more for 271.
    EXPECT_EQ(shown[0], "000100");
    EXPECT_EQ(shown[1], "000190");
    EXPECT_EQ(shown[2], "000271");
    EXPECT_EQ(shown.back(), "001000");
    EXPECT_EQ(counter.Shown(), 1000u);
    EXPECT_EQ(counter.Text().Text(), "001000");

    counter.SetTarget(1005);
    // Settles on 1005 first, so that the way down starts from a known value.
    while (counter.Step()) {
    }
    counter.SetTarget(1000);
    std::vector<uint32_t> down;
    while (counter.Step()) down.push_back(counter.Shown());
    // A tenth of a gap of 5 is less than one, so the minimum step of 1 applies and every value on
    // the way down is shown.
    EXPECT_EQ(down, (std::vector<uint32_t>{1004, 1003, 1002, 1001, 1000}));
}

TEST_F(ScreenTest, CreditColourFollowsTheEnginesTier) {
    screen->SetCounters(10, 1200, 3);
    EXPECT_EQ(elements->CreditCounter()->Target(), 1200u);
    // Tier 3 takes color[2]: the index into the skin's colours is one below the tier.
    EXPECT_EQ(elements->CreditCounter()->Text().Colour(), static_cast<int32_t>(h->skin.credit.color[2]));
    EXPECT_EQ(elements->ScoreCounter()->Target(), 10u);
}

TEST_F(ScreenTest, LaunchButtonStartsDisabledAndChatZoneIsRegisteredButNotDrawn) {
    ASSERT_NE(screen->Elements().LaunchButton(), nullptr);
    EXPECT_EQ(screen->Elements().LaunchButton()->State(), CButtonElement::DISABLED);
    CButtonElement* zone = screen->Elements().ChatClickZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(h->lists.buttonList.Contains(zone));
    EXPECT_FALSE(h->lists.drawList.Contains(zone));
    EXPECT_EQ(zone->WParam(), CSkinElements::COMMAND_CHAT_INPUT);
    EXPECT_EQ(zone->Width(), h->skin.chattext.maxlenght);
    EXPECT_GT(zone->Height(), 0);  // the cursor's height in the entry font
}

TEST_F(ScreenTest, TableNumberOfSlotZeroReadsOneAndDecorationsGoAgain) {
    // Taken before the game is entered, so the last check covers everything the layout adds.
    const size_t before = DrawListSize();
    EnterGame(3, 4);
    ASSERT_TRUE(elements->LaidOut());
    ASSERT_NE(elements->TableNumberLabel(0), nullptr);
    // Labels count slots, not tables: local table 3 sits in slot 0, yet its label reads 1. With
    // four tables, slot 4 has no label.
    EXPECT_EQ(elements->TableNumberLabel(0)->Text(), "1");
    EXPECT_EQ(elements->TableNumberLabel(3)->Text(), "4");
    EXPECT_EQ(elements->TableNumberLabel(4), nullptr);
    // The piece and its preview are drawn above the new decorations, the table's overlay
    // and the winner's mark above them.
    std::vector<CScreenElement*> order;
    // ForEach visits the elements in drawing order, so the last ones collected lie on top.
    h->lists.drawList.ForEach([&order](CScreenElement* e) { order.push_back(e); });
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[order.size() - 3], screen->Piece().PreviewSprite(2));
    EXPECT_EQ(order[order.size() - 2], static_cast<CScreenElement*>(screen->Overlay()));
    EXPECT_EQ(order.back(), static_cast<CScreenElement*>(screen->WinnerMark()));

    screen->ClearBlockSprites();
    EXPECT_FALSE(elements->LaidOut());
    EXPECT_EQ(DrawListSize(), before);
}

TEST(SkinElementsFixture, SizeSetWithoutLeftArrowGetsNoneAndRemovesNone) {
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/mivara-screen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(system(("mkdir -p '" + folder + "/Skins/Bare'").c_str()), 0);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // screen reads the skin. The left arrow gets a position but no picture file, the right arrow
    // neither, and only the up arrow has both.
    std::ofstream(folder + "/Skins/Bare/skin.ini")
        << "[general]\nscreenx=320\nscreeny=240\n"
           "[big]\nupfile=up.bmp\nupx=5\nupy=6\nleftx=40\nlefty=40\ntabnumshow=TRUE\n"
           "[2p]\n1mode=0\n1x=10\n1y=20\n2mode=0\n2x=150\n2y=20\n";
    CHeadlessScreen h(folder, "Bare");
    ASSERT_TRUE(h.Ok()) << h.Error();
    CSkinElements& e = h.screen->Elements();
    const size_t before = h.lists.drawList.Size();
    e.LayoutTables(2);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(e.Arrow(slot, ARROW_LEFT), nullptr);
        ASSERT_NE(e.Arrow(slot, ARROW_UP), nullptr);
        EXPECT_EQ(e.Arrow(slot, ARROW_RIGHT), nullptr);
    }
    // The arrow's offset is added to its table's origin: 150 + 5 across and 20 + 6 down for the
    // second table.
    EXPECT_EQ(e.Arrow(1, ARROW_UP)->X(), 155);
    EXPECT_EQ(e.Arrow(1, ARROW_UP)->Y(), 26);
    // Per slot: one arrow, the name label and the table number.
    EXPECT_EQ(h.lists.drawList.Size(), before + 2 * 3);
    e.RemoveTableDecorations();
    EXPECT_EQ(h.lists.drawList.Size(), before);
    system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(ScreenTest, SnapshotReplacesAnotherTablesSprites) {
    EnterGame(0, 4);
    // Puts a block with id 77 on table 2, which the snapshot must drop.
    Event(Code(GameEventType::BLOCK_ADDED), 0, 14, 1, 2, 77);
    uint8_t cells[SNAPSHOT_CELLS];
    std::fill(std::begin(cells), std::end(cells), 0xFF);
    // A cell's index is column * 15 + row, so this is column 3, row 14. Cells left at 0xFF produce
    // no sprite.
    cells[3 * 15 + 14] = 5;
    cells[6 * 15 + 10] = 12;
    screen->ShowTableSnapshot(cells, 2);
    const auto& sprites = elements->TableSprites(2);
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(elements->FindBlockSprite(2, 77), nullptr);
    // Sprites come in the order of the cells, so the block of column 3 is first and the one of
    // column 6 last.
    EXPECT_EQ(sprites.front()->Column(), 3);
    EXPECT_EQ(sprites.front()->Row(), 14);
    EXPECT_EQ(sprites.back()->Code(), 12);
    // The local table is 0, so table 2 keeps its number as its slot.
    EXPECT_EQ(sprites.back()->Slot(), 2);
    screen->ShowTableSnapshot(cells, 16);  // no such table: nothing
}

TEST_F(ScreenTest, ThePileDrawsAtMostItsMaximumAndCountsTheRest) {
    EnterGame(0, 1);
    const int32_t most = h->skin.pile.ppilemax;
    ASSERT_GT(most, 0);
    CSpellPile* pile = screen->Pile();
    // The remainder keeps the kinds within 7 to 27 however large the skin's maximum is. The pile
    // is then exactly full, with nothing to count as overflow.
    for (int32_t i = 0; i < most; ++i) Event(Code(GameEventType::SPELL_GAINED), 7 + i % 21);
    EXPECT_EQ(pile->OverflowText(), "");
    for (int32_t kind : {8, 15, 22}) Event(Code(GameEventType::SPELL_GAINED), kind);
    EXPECT_EQ(pile->OverflowText(), "+3");
    // Each spell kind has a picture of its own, also those of one colour.
    EXPECT_NE(pile->At(0)->Picture(), pile->At(1)->Picture());
    EXPECT_NE(pile->At(1)->Picture(), pile->At(2)->Picture());
    // The picture is saved only when the variable names a folder, and at this point it shows the
    // pile with its overflow text.
    if (const char* shots = getenv("MIVARA_SCREEN_SHOTS")) {
        h->device->DrawFrame();
        h->SaveBmp(std::string(shots) + "/pile.bmp");
    }
    // Three SPELL_TOP events bring the pile back to its maximum, so the overflow text goes away.
    for (int i = 0; i < 3; ++i) Event(Code(GameEventType::SPELL_TOP), 7);
    EXPECT_EQ(pile->OverflowText(), "");
}
