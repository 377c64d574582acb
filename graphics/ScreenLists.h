#pragma once
#include <cstdint>
#include <functional>
#include <list>

#include "CScreenElement.h"

class CDisplayDevice;
class CSkinImage;
class CButtonElement;
class IWindowMessageSink;

// An ordered list of elements, head first. Walking it with ForEach is safe against the
// walked element (or any other) being unlinked during the walk - a particle removes itself
// from inside its own Update. Elements added during a walk are walked too if appended.
template <class T>
class ElementList {
public:
    ElementList() = default;
    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;

    void PushBack(T* e) { items.push_back(e); }
    void PushFront(T* e) { items.push_front(e); }
    // Takes `e` out of the list; false when it was not in it.
    bool Unlink(T* e);
    bool Contains(const T* e) const;
    size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // Calls fn(T*) for every element, head to tail.
    template <class Fn>
    void ForEach(Fn&& fn);
    // Unlinks every element and hands each to fn, head to tail.
    template <class Fn>
    void TakeAll(Fn&& fn);

private:
    void Compact();

    std::list<T*> items;  // a slot unlinked during a walk is set to null, erased after it
    int walking = 0;
    bool holes = false;
};

// The three registries of the game screen.
//  - drawList: drawn every frame head to tail (the tail is on top). Owns its elements.
//  - imageRegistry: every skin picture, reloaded with the display. Owns them.
//  - buttonList: every button, hit-tested by the window. Does not own them (a visible
//    button is also in the draw list, which owns it).
struct CScreenLists {
    ElementList<CScreenElement> drawList;
    ElementList<CSkinImage> imageRegistry;
    ElementList<CButtonElement> buttonList;
    CDisplayDevice* device = nullptr;        // the current display; InitDisplay sets it
    IWindowMessageSink* window = nullptr;    // where registered buttons send their messages

    CScreenLists() = default;
    CScreenLists(const CScreenLists&) = delete;
    CScreenLists& operator=(const CScreenLists&) = delete;
    // Shutdown order: releases the draw list, then the pictures; empties the buttons.
    ~CScreenLists() { ReleaseAll(); }
    void ReleaseAll();
};

// Attach (current device), then the tail (onTop) or the head (drawn first, behind
// everything), then Create. The list takes the element; the pointer stays valid until
// RemoveFromDrawList.
CScreenElement* AddToDrawList(CScreenLists& lists, ElementPtr<CScreenElement> element, bool onTop);
template <class T>
T* AddToDrawList(CScreenLists& lists, ElementPtr<T> element, bool onTop) {
    T* raw = element.get();
    AddToDrawList(lists, ElementPtr<CScreenElement>(element.release()), onTop);
    return raw;
}
// Unlinks the element (from the button list too, if it is a button) and Releases it. An
// element not in the draw list is left alone (false).
bool RemoveFromDrawList(CScreenLists& lists, CScreenElement* element);
// Moves an element already in the list to the tail (drawn above everything).
void MoveToDrawListTail(CScreenLists& lists, CScreenElement* element);
// Calls Update(seconds) on every element of the draw list, head to tail.
void UpdateDrawList(CScreenLists& lists, double seconds);
// True when the first visible element of the draw list paints the whole width x height
// back buffer: the frame then needs no clearing before it is drawn.
bool DrawListCoversScreen(CScreenLists& lists, int width, int height);

// Attach (current device), insert at the front of the image registry, Create (the file is
// loaded at once). The registry takes the picture.
CSkinImage* RegisterImage(CScreenLists& lists, ElementPtr<CSkinImage> picture);
// Inserts at the front of the button list (not owned); a button without a window gets the
// lists' window.
void RegisterButton(CScreenLists& lists, CButtonElement* button);
void UnregisterButton(CScreenLists& lists, CButtonElement* button);
// Hit-tests every button of the list (HitTest of CButtonElement); true when one was hit.
bool HitTestButtons(CScreenLists& lists, int x, int y, int click);

// ---- template bodies ----
template <class T>
bool ElementList<T>::Unlink(T* e) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (*it == e) {
            if (walking) {
                *it = nullptr;
                holes = true;
            } else
                items.erase(it);
            return true;
        }
    }
    return false;
}

template <class T>
bool ElementList<T>::Contains(const T* e) const {
    for (T* item : items)
        if (item == e && e) return true;
    return false;
}

template <class T>
size_t ElementList<T>::Size() const {
    size_t n = 0;
    for (T* item : items)
        if (item) ++n;
    return n;
}

template <class T>
template <class Fn>
void ElementList<T>::ForEach(Fn&& fn) {
    ++walking;
    for (auto it = items.begin(); it != items.end(); ++it)
        if (*it) fn(*it);
    if (--walking == 0) Compact();
}

template <class T>
template <class Fn>
void ElementList<T>::TakeAll(Fn&& fn) {
    while (!items.empty()) {
        T* e = items.front();
        items.pop_front();
        if (e) fn(e);
    }
}

template <class T>
void ElementList<T>::Compact() {
    if (holes) items.remove(nullptr);
    holes = false;
}
