#include "CButtonElement.h"

#include "CSkinImage.h"

void CButtonElement::SetPictures(CSkinImage* normal, CSkinImage* pressed, CSkinImage* disabled) {
    pictures[NORMAL] = normal;
    pictures[PRESSED] = pressed;
    pictures[DISABLED] = disabled;
    width = normal ? normal->Width() : 0;
    height = normal ? normal->Height() : 0;
}

int CButtonElement::HitTest(int px, int py, int click) {
    if (state == DISABLED) return 0;
    // Both edges belong to the button: a 40 x 20 button at (10, 10) answers at (50, 30).
    if (px >= x && px <= x + width && py >= y && py <= y + height) {
        if (click == 1) {
            if (window) window->SendWindowMessage(message, wparam, lparam);
            state = NORMAL;
        } else {
            state = PRESSED;
        }
        return 1;
    }
    state = NORMAL;
    return 0;
}

GfxResult CButtonElement::Draw() {
    CSkinImage* picture = nullptr;
    if (state >= NORMAL && state <= DISABLED) picture = pictures[state];
    // A state the skin gave no picture for shows the normal one.
    if (!picture || !picture->Loaded()) picture = pictures[NORMAL];
    if (!picture) return GFX_INVALID_ARGUMENT;
    return picture->DrawAt(x, y);
}
