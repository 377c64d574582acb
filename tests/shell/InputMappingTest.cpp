#include <gtest/gtest.h>

#include "CommandLine.h"
#include "FramePacer.h"
#include "InputMapping.h"

TEST(JoinAddress, TakenFromOurLinkOnly) {
    struct Case {
        const char* argument;
        const char* address;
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
    };
    for (const Case& c : cases) {
        const char* argv[] = {"mivara", c.argument};
        EXPECT_EQ(JoinAddressFromArguments(2, argv), c.address) << c.argument;
    }
    const char* alone[] = {"mivara"};
    EXPECT_EQ(JoinAddressFromArguments(1, alone), "");
}

TEST(TargetKeys, KeyOneAimsAtTheOwnTable) {
    EXPECT_EQ(TableNumberForKey(1, 3), 4);
    EXPECT_EQ(TableNumberForKey(4, 3), 1);
    EXPECT_EQ(TableNumberForKey(2, 3), 2);
    EXPECT_EQ(TableNumberForKey(1, -1), 0);
    EXPECT_EQ(TableNumberForKey(1, 0), 1);
    EXPECT_EQ(TableNumberForKey(16, 0), 16);
}

TEST(TargetKeys, DigitsByPositionLettersByLayout) {
    EXPECT_EQ(KeyNumberForKey(SDL_SCANCODE_1, SDLK_AMPERSAND), 1);  // AZERTY "&1" key
    EXPECT_EQ(KeyNumberForKey(SDL_SCANCODE_9, SDLK_9), 9);
    EXPECT_EQ(KeyNumberForKey(SDL_SCANCODE_0, SDLK_0), 10);
    EXPECT_EQ(KeyNumberForKey(SDL_SCANCODE_Q, SDLK_a), 11);  // AZERTY: the A is where Q is
    EXPECT_EQ(KeyNumberForKey(SDL_SCANCODE_Z, SDLK_z), 12);
    EXPECT_EQ(KeyNumberForKey(SDL_SCANCODE_Y, SDLK_y), 16);
    EXPECT_EQ(KeyNumberForKey(SDL_SCANCODE_B, SDLK_b), 0);
}

TEST(ArrowKeys, ExchangedControlsSwapMeanings) {
    EXPECT_EQ(ArrowKeyDown(SDLK_LEFT, false).action, ACTION_LEFT);
    EXPECT_EQ(ArrowKeyDown(SDLK_LEFT, true).action, ACTION_RIGHT);
    EXPECT_EQ(ArrowKeyDown(SDLK_DOWN, false).action, ACTION_FAST_DROP);
    EXPECT_EQ(ArrowKeyDown(SDLK_DOWN, true).action, ACTION_ROTATE);
    KeyAction up = ArrowKeyDown(SDLK_UP, true);
    EXPECT_EQ(up.action, ACTION_FAST_DROP);
    EXPECT_EQ(up.a, 0);
    EXPECT_EQ(ArrowKeyUp(SDLK_UP, true).a, 1);
    EXPECT_EQ(ArrowKeyUp(SDLK_UP, false).action, 0);
    EXPECT_EQ(ArrowKeyUp(SDLK_DOWN, false).action, ACTION_FAST_DROP);
}

TEST(FramePacer, EightMillisecondsApartAcrossClockWrap) {
    CFramePacer pacer(0xFFFFFFFCu);
    EXPECT_LT(pacer.Tick(0xFFFFFFFFu), 0);  // 3 ms: not due
    EXPECT_LT(pacer.Tick(3u), 0);           // 7 ms across the wrap: not due
    EXPECT_DOUBLE_EQ(pacer.Tick(4u), 0.008);
    EXPECT_DOUBLE_EQ(pacer.AnimClock(), 0.008);
}
