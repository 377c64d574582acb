/*
 * Checks input and timing rules by calling them directly, with no window or running game. Links
 * from the command line become a join address, a watch flag and a question to the player; number
 * keys become table numbers; controls become player actions; clock readings decide when a frame is
 * due. The tests share no state, and the link and control tests walk tables of cases. The frame
 * pacer test is one sequence in which each call depends on those before it.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "FramePacer.h"
#include "InputMapping.h"

TEST(JoinAddress, TakenFromOurLinkOnly) {
    struct Case {
        const char* argument;
        const char* address;
        bool watch = false;
    } cases[] = {
        {"mivara://192.168.1.20/", "192.168.1.20"},
        {"mivara://192.168.1.20", "192.168.1.20"},  // no closing slash in argv
        {"MIVARA://host.example:24680/", "host.example:24680"},
        {"mivara://", ""},
        {"mivara:///", ""},
        {"http://192.168.1.20/", ""},
        {"192.168.1.20", ""},
        {"mivara://a b/", ""},
        {"mivara://x/;rm -rf/", ""},
        {"mivara://host:99999/", ""},
        {"mivara://host:/", ""},
        {"mivara://x", ""},  // a link cut short: the main menu opens
        {"mivara://x/", ""},
        {"mivara://ab/", "ab"},
        {"mivara://host:24680/?watch", "host:24680", true},
        {"mivara://host?watch", "host", true},
        {"mivara://?watch", ""},
        {"mivara://host/?watch;ls", ""},
        {"mivara://host/?watcher", ""},
        {"mivara://host/x?watch", ""},
        // The list's page writes IPv6 games so: taken, for the join to say why it cannot.
        {"mivara://[2001:db8:1::30]:24700/", "[2001:db8:1::30]:24700"},
        {"mivara://[::1]/", "[::1]"},
        {"mivara://[2001:db8::zz]/", ""},
        {"mivara://[::1/", ""},
        {"mivara://[::1]x/", ""},
        {"mivara://[::1]:0/", ""},
    };
    for (const Case& c : cases) {
        // The link stands second, after the program name, as in a real argument list. A refused
        // link yields an empty address and no watching.
        const char* argv[] = {"mivara", c.argument};
        EXPECT_EQ(JoinAddressFromArguments(2, argv), c.address) << c.argument;
        EXPECT_EQ(JoinLinkWatches(2, argv), c.watch) << c.argument;
    }
    const char* alone[] = {"mivara"};
    EXPECT_EQ(JoinAddressFromArguments(1, alone), "");
}

TEST(JoinAddress, ALinkSaysWhereItLeadsAndWhatItDoes) {
    EXPECT_EQ(LinkQuestion("example.org:24690", false),
              "A link asks to join the game at example.org, port 24690.\nJoin it?");
    // With no port in the address, the question names 24680.
    EXPECT_EQ(LinkQuestion("10.0.0.7", true), "A link asks to watch the game at 10.0.0.7, port 24680.\nWatch it?");
}

// The second argument is the player's own table counted from 0, the result a table number counted
// from 1. Own table 3 is number 4, so keys 1 and 4 trade places and key 2 stays 2. With no table
// (-1) the result is 0.
TEST(TargetKeys, KeyOneAimsAtTheOwnTable) {
    EXPECT_EQ(TableNumberForKey(1, 3), 4);
    EXPECT_EQ(TableNumberForKey(4, 3), 1);
    EXPECT_EQ(TableNumberForKey(2, 3), 2);
    EXPECT_EQ(TableNumberForKey(1, -1), 0);
    EXPECT_EQ(TableNumberForKey(1, 0), 1);
    EXPECT_EQ(TableNumberForKey(16, 0), 16);
}

TEST(Controls, ExchangedControlsSwapMeanings) {
    struct Case {
        Control control;
        bool exchanged, down;
        PlayerAction action;
        int32_t a;
    } cases[] = {
        {Control::Left, false, true, PlayerAction::LEFT, 0},
        {Control::Left, true, true, PlayerAction::RIGHT, 0},
        {Control::FastDrop, false, true, PlayerAction::FAST_DROP, 0},
        {Control::FastDrop, false, false, PlayerAction::FAST_DROP, 1},
        {Control::FastDrop, true, true, PlayerAction::ROTATE, 0},
        {Control::Rotate, true, true, PlayerAction::FAST_DROP, 0},
        {Control::Rotate, true, false, PlayerAction::FAST_DROP, 1},  // the release ends the drop
        {Control::Rotate, false, false, PlayerAction::NONE, 0},
        {Control::CastAuto, true, true, PlayerAction::NONE, 0},  // not a movement: the shell casts
    };
    // The exchange comes first, then the press or release is turned into an action, so a released
    // Rotate counts as a released FastDrop, with a = 1.
    for (const Case& c : cases) {
        const KeyAction k = ControlAction(ExchangedControl(c.control, c.exchanged), c.down);
        EXPECT_EQ(k.action, c.action) << CKeyBindings::ControlName(c.control) << c.exchanged;
        EXPECT_EQ(k.a, c.a);
    }
}

TEST(FramePacer, NoCloserThanTheDisplayRefreshesAcrossClockWrap) {
    // The clock starts 4 ms before the 32-bit wrap, so a gap of 8 ms ends at reading 4.
    CFramePacer pacer(0xFFFFFFFCu);
    pacer.SetRefreshRate(125);  // 8 ms
    EXPECT_LT(pacer.Tick(0xFFFFFFFFu), 0);  // 3 ms: not due
    // The refused tick did not restart the gap: it still counts from the start.
    EXPECT_EQ(pacer.MsUntilDue(3u), 1u);    // 7 ms across the wrap: not due
    EXPECT_LT(pacer.Tick(3u), 0);
    EXPECT_DOUBLE_EQ(pacer.Tick(4u), 0.008);
    EXPECT_DOUBLE_EQ(pacer.AnimClock(), 0.008);
    EXPECT_EQ(pacer.MsUntilDue(4u), 8u);
    // An unreadable rate is 60 Hz, rounded to fewer frames rather than more.
    for (int hz : {0, -1, 60}) {
        pacer.SetRefreshRate(hz);
        // 1000 / 60 is 16.67, rounded up to 17.
        EXPECT_EQ(pacer.FrameGapMs(), 17u) << hz;
    }
    pacer.SetRefreshRate(144);
    EXPECT_EQ(pacer.FrameGapMs(), 7u);
}
