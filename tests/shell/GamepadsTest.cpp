// SPDX-License-Identifier: GPL-3.0-or-later
// Pads as a player plugs them in, plays and pulls them out, on SDL's virtual joysticks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CGamepads.h"
#include "VirtualPad.h"

namespace {

using Input = CGamepads::Input;
using Changes = std::vector<CGamepads::Change>;

class GamepadsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK); }

    // Lets SDL turn what the virtual pads did into events, and hands them to the pads.
    static Changes Pump(CGamepads& pads) {
        Changes changes;
        SDL_GameControllerUpdate();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.HandleEvent(e, changes);
        return changes;
    }
    static bool Has(const Changes& c, Input input, bool down) {
        for (const auto& change : c)
            if (change.input == input && change.down == down)
                return true;
        return false;
    }
};

TEST_F(GamepadsTest, APlugInOfTheGameIsOpenedAndItsButtonsAndStickBecomeInputs) {
    CGamepads pads;
    CVirtualPad pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    Pump(pads);
    ASSERT_EQ(pads.Count(), 1);

    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(Has(Pump(pads), Input::A, true));
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(Has(Pump(pads), Input::A, false));

    // The stick holds past the press point and lets go only well inside it.
    struct Step {
        int value;
        bool leftDown;
    };
    const Step steps[] = {{-10000, false}, {-20000, true}, {-12000, true}, {-5000, false}};
    for (const Step& s : steps) {
        pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, s.value);
        Pump(pads);
        EXPECT_EQ(pads.Down(Input::Left), s.leftDown) << s.value;
    }
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    EXPECT_TRUE(Has(Pump(pads), Input::RightTrigger, true));
}

TEST_F(GamepadsTest, DpadAndStickTogetherPressOnceAndPullingThePadLetsGo) {
    CGamepads pads;
    CVirtualPad pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    Pump(pads);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_TRUE(Has(Pump(pads), Input::Right, true));
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_TRUE(Pump(pads).empty());  // already held
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_TRUE(Pump(pads).empty());  // the stick still holds it
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    Pump(pads);

    pad.Unplug();
    const Changes c = Pump(pads);
    EXPECT_EQ(pads.Count(), 0);
    EXPECT_TRUE(Has(c, Input::Right, false));
    EXPECT_TRUE(Has(c, Input::B, false));

    // plugged in again, it works again
    ASSERT_TRUE(pad.Plug());
    Pump(pads);
    EXPECT_EQ(pads.Count(), 1);
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_TRUE(Has(Pump(pads), Input::Start, true));
}

TEST_F(GamepadsTest, PadsAlreadyPluggedAtStartAreOpenedOnce) {
    CVirtualPad first, second;
    ASSERT_TRUE(first.Plugged() && second.Plugged()) << SDL_GetError();
    CGamepads pads;
    Pump(pads);
    EXPECT_EQ(pads.Count(), 2);
    // a repeated notice of the same pad
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = 0;
    Changes c;
    pads.HandleEvent(e, c);
    EXPECT_EQ(pads.Count(), 2);
}

}  // namespace
