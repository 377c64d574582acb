// Pads as a player plugs them in, plays and pulls them out, on SDL's virtual joysticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CGamepads.h"

namespace {

using Input = CGamepads::Input;
using Changes = std::vector<CGamepads::Change>;

class GamepadsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0); }
    void TearDown() override {
        for (int index : attached) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // A virtual pad with every button and axis of a game controller; its device index.
    int Plug() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        if (index >= 0)
            attached.push_back(index);
        return index;
    }
    void Unplug(int index) {
        SDL_JoystickDetachVirtual(index);
        attached.erase(std::remove(attached.begin(), attached.end(), index), attached.end());
    }
    // The pad's joystick as SDL keeps it open for the game.
    static SDL_Joystick* Stick(int index) {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    }
    // Lets SDL turn what the virtual pads did into events, and hands them to the pads.
    Changes Pump(CGamepads& pads) {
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

    std::vector<int> attached;
};

TEST_F(GamepadsTest, APlugInOfTheGameIsOpenedAndItsButtonsAndStickBecomeInputs) {
    CGamepads pads;
    const int index = Plug();
    ASSERT_GE(index, 0) << SDL_GetError();
    Pump(pads);
    ASSERT_EQ(pads.Count(), 1);
    SDL_Joystick* stick = Stick(index);
    ASSERT_NE(stick, nullptr);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    Changes c = Pump(pads);
    EXPECT_TRUE(Has(c, Input::A, true));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    EXPECT_TRUE(Has(Pump(pads), Input::A, false));

    // The stick holds past the press point and lets go only well inside it.
    struct Step {
        int value;
        bool leftDown;
    };
    const Step steps[] = {{-10000, false}, {-20000, true}, {-12000, true}, {-5000, false}};
    for (const Step& s : steps) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(s.value));
        Pump(pads);
        EXPECT_EQ(pads.Down(Input::Left), s.leftDown) << s.value;
    }
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    EXPECT_TRUE(Has(Pump(pads), Input::RightTrigger, true));
}

TEST_F(GamepadsTest, DpadAndStickTogetherPressOnceAndPullingThePadLetsGo) {
    CGamepads pads;
    const int index = Plug();
    ASSERT_GE(index, 0) << SDL_GetError();
    Pump(pads);
    SDL_Joystick* stick = Stick(index);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    EXPECT_TRUE(Has(Pump(pads), Input::Right, true));
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_TRUE(Pump(pads).empty());  // already held
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
    EXPECT_TRUE(Pump(pads).empty());  // the stick still holds it
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    Pump(pads);

    Unplug(index);
    const Changes c = Pump(pads);
    EXPECT_EQ(pads.Count(), 0);
    EXPECT_TRUE(Has(c, Input::Right, false));
    EXPECT_TRUE(Has(c, Input::B, false));

    // plugged in again, it works again
    const int again = Plug();
    Pump(pads);
    EXPECT_EQ(pads.Count(), 1);
    SDL_JoystickSetVirtualButton(Stick(again), SDL_CONTROLLER_BUTTON_START, 1);
    EXPECT_TRUE(Has(Pump(pads), Input::Start, true));
}

TEST_F(GamepadsTest, PadsAlreadyPluggedAtStartAreOpenedOnce) {
    ASSERT_GE(Plug(), 0) << SDL_GetError();
    ASSERT_GE(Plug(), 0);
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
