/*
 * Moves elements, pictures and buttons in and out of the screen's three lists and walks them.
 * Newcomers to the two owning lists get the current device, are linked, and only then created.
 * Buttons are borrowed pointers.
 */
#include "ScreenLists.h"

#include "CButtonElement.h"
#include "CSkinImage.h"

void CScreenLists::ReleaseAll() {
    drawList.TakeAll([](CScreenElement* e) { e->Release(); });
    imageRegistry.TakeAll([](CSkinImage* p) { p->Release(); });
    // Buttons owned by the draw list may be gone by now, so their pointers are dropped without
    // being followed.
    buttonList.TakeAll([](CButtonElement*) {});
}

CScreenElement* AddToDrawList(CScreenLists& lists, ElementPtr<CScreenElement> element, bool onTop) {
    CScreenElement* e = element.release();
    if (!e) return nullptr;
    e->Attach(lists.device);
    if (onTop)
        lists.drawList.PushBack(e);
    else
        lists.drawList.PushFront(e);
    e->Create();
    return e;
}

bool RemoveFromDrawList(CScreenLists& lists, CScreenElement* element) {
    if (!element || !lists.drawList.Unlink(element)) return false;
    // The button list holds a bare pointer, so it must let go before Release.
    if (auto* button = dynamic_cast<CButtonElement*>(element)) lists.buttonList.Unlink(button);
    element->Release();
    return true;
}

void MoveToDrawListTail(CScreenLists& lists, CScreenElement* element) {
    // An element moved from inside its own Update is reached again in that walk, at the tail.
    if (element && lists.drawList.Unlink(element)) lists.drawList.PushBack(element);
}

void UpdateDrawList(CScreenLists& lists, double seconds) {
    lists.drawList.ForEach([seconds](CScreenElement* e) { e->Update(seconds); });
}

CSkinImage* RegisterImage(CScreenLists& lists, ElementPtr<CSkinImage> picture) {
    CSkinImage* p = picture.release();
    if (!p) return nullptr;
    p->Attach(lists.device);
    lists.imageRegistry.PushFront(p);
    p->Create();
    return p;
}

void RegisterButton(CScreenLists& lists, CButtonElement* button) {
    if (!button) return;
    if (!button->Window()) button->SetWindow(lists.window);
    lists.buttonList.PushFront(button);
}

void UnregisterButton(CScreenLists& lists, CButtonElement* button) {
    lists.buttonList.Unlink(button);
}

bool HitTestButtons(CScreenLists& lists, int x, int y, int click) {
    bool hit = false;
    lists.buttonList.ForEach([&](CButtonElement* b) {
        // Later buttons are still tested after a hit.
        if (b->HitTest(x, y, click)) hit = true;
    });
    return hit;
}

bool DrawListCoversScreen(CScreenLists& lists, int width, int height) {
    bool seenVisible = false;
    bool covers = false;
    lists.drawList.ForEach([&](CScreenElement* e) {
        // ForEach cannot stop early, so the flag skips everything after the first visible element.
        if (seenVisible || !e->IsVisible()) return;
        seenVisible = true;
        covers = e->CoversScreen(width, height);
    });
    return covers;
}
