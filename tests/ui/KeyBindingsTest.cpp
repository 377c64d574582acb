/*
 * Checks the table that ties each game control to one key, from its defaults through changes to
 * its trip through the settings file. Bind guards the rule that no key serves two controls and
 * explains a refusal in a sentence, while Read has to restore the same rule from a file that
 * somebody edited by hand. Write and Read are meant to be a round trip, so the tests compare whole
 * binding objects.
 */
#include <gtest/gtest.h>

#include "CKeyBindings.h"
#include "CSettings.h"
#include "UiTestSupport.h"

namespace {

class KeyBindingsTest : public ::testing::Test {
protected:
    // SDL counts how often a subsystem is started, so the matching quit in TearDown gives back
    // just this start.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0); }  // the keymap
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    CScratchFolder folder{"keys"};
};

// The lookup is checked in both directions, control to key and key to control. Target 10 sits on
// the 0 key, and targets from 11 up go on with letters. A key with no control makes ControlFor
// return false.
TEST_F(KeyBindingsTest, TheDefaultsAreTheGamesOwnKeys) {
    const CKeyBindings keys;
    const std::pair<Control, SDL_Keycode> cases[] = {
        {Control::Left, SDLK_LEFT},      {Control::Right, SDLK_RIGHT},
        {Control::Rotate, SDLK_UP},      {Control::FastDrop, SDLK_DOWN},
        {Control::CastAuto, SDLK_SPACE}, {TargetControl(1), SDLK_1},
        {TargetControl(10), SDLK_0},     {TargetControl(11), SDLK_a},
        {TargetControl(16), SDLK_y},     {Control::Menu, SDLK_ESCAPE},
        {Control::Minimise, SDLK_b}};
    for (const auto& [control, key] : cases) {
        EXPECT_EQ(keys.Key(control), key) << CKeyBindings::ControlName(control);
        Control found;
        ASSERT_TRUE(keys.ControlFor(key, found));
        EXPECT_EQ(found, control);
    }
    Control none;
    EXPECT_FALSE(keys.ControlFor(SDLK_F5, none));
    EXPECT_EQ(keys.RepeatDelayMs(), 500);
    EXPECT_EQ(keys.RepeatsPerSecond(), 30);
}

// A refused Bind leaves the control's old key in place: Move right still has its arrow after J is
// turned down. Moving Left to J frees the left arrow, which Minimise can then take.
TEST_F(KeyBindingsTest, AKeyAlreadyGivenOrEscIsRefusedWithASentence) {
    CKeyBindings keys;
    std::string why;
    EXPECT_TRUE(keys.Bind(Control::Left, SDLK_j, why));
    EXPECT_EQ(keys.Key(Control::Left), SDLK_j);
    EXPECT_TRUE(keys.Bind(Control::Left, SDLK_j, why));  // the same key again: fine

    EXPECT_FALSE(keys.Bind(Control::Right, SDLK_j, why));
    EXPECT_EQ(why, "J is already the key for Move left. Give that a new key first.");
    EXPECT_EQ(keys.Key(Control::Right), SDLK_RIGHT);
    EXPECT_FALSE(keys.Bind(Control::Rotate, SDLK_ESCAPE, why));
    EXPECT_NE(why.find("Esc"), std::string::npos);
    EXPECT_FALSE(keys.Bind(Control::Rotate, SDLK_UNKNOWN, why));
    // the freed arrow can go elsewhere
    EXPECT_TRUE(keys.Bind(Control::Minimise, SDLK_LEFT, why));
    EXPECT_TRUE(keys.Bind(Control::Menu, SDLK_m, why));

    // A delay of 5 is raised to the minimum and a rate of 500 is lowered to the maximum, so both
    // ends of the range are covered by one call.
    keys.SetRepeat(5, 500);  // held to what makes sense
    EXPECT_EQ(keys.RepeatDelayMs(), CKeyBindings::MIN_REPEAT_DELAY_MS);
    EXPECT_EQ(keys.RepeatsPerSecond(), CKeyBindings::MAX_REPEATS_PER_SECOND);
    keys.RestoreDefaults();
    EXPECT_EQ(keys, CKeyBindings());
}

// Bindings equal to the default are written as empty strings, and reading an empty string gives
// the default again; otherwise the final comparison would fail on KeyLeft.
TEST_F(KeyBindingsTest, KeptInTheSettingsAndReadBackAfterARestart) {
    CKeyBindings keys;
    std::string why;
    ASSERT_TRUE(keys.Bind(Control::FastDrop, SDLK_s, why));
    ASSERT_TRUE(keys.Bind(TargetControl(3), SDLK_KP_3, why));
    keys.SetRepeat(250, 40);
    {
        CSettings settings(folder.File("settings.ini"));
        ASSERT_TRUE(keys.Write(settings));
        EXPECT_EQ(settings.GetString("KeyFastDrop", "?"), "S");
        EXPECT_EQ(settings.GetString("KeyLeft", "?"), "");  // defaults stay empty
    }
    const CKeyBindings again = CKeyBindings::Read(CSettings(folder.File("settings.ini")));
    EXPECT_EQ(again, keys);
}

// An unusable entry falls back to the control's default: the unknown name gives Up and the refused
// Escape gives Space. Where the default is itself already taken, the control is left with no key,
// as for Move right. The negative delay is raised to the minimum.
TEST_F(KeyBindingsTest, AHandEditedFileNeverGivesOneKeyTwice) {
    WriteFile(folder.File("edited.ini"),
              "[Mivara]\n"
              "KeyLeft=Right\n"   // Move left takes the right arrow...
              "KeyRight=Right\n"  // ...so Move right, whose default it is as well, has none
              "KeyRotate=No such key\n"
              "KeyCast=Escape\n"  // Esc only for the menu
              "KeyMinimise=q\n"
              "KeyRepeatDelay=-4\n");
    const CKeyBindings keys = CKeyBindings::Read(CSettings(folder.File("edited.ini")));
    EXPECT_EQ(keys.Key(Control::Left), SDLK_RIGHT);
    EXPECT_EQ(keys.Key(Control::Right), SDLK_UNKNOWN);
    EXPECT_EQ(keys.Key(Control::Rotate), SDLK_UP);
    EXPECT_EQ(keys.Key(Control::CastAuto), SDLK_SPACE);
    EXPECT_EQ(keys.Key(Control::Minimise), SDLK_q);
    EXPECT_EQ(keys.RepeatDelayMs(), CKeyBindings::MIN_REPEAT_DELAY_MS);
}

}  // namespace
