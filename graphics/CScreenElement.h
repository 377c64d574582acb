#pragma once
#include <memory>
#include <utility>

#include "GraphicsResult.h"

class CDisplayDevice;

// Everything on the game screen: it advances its animation, draws itself into the display's
// back buffer, and rebuilds its pictures when the display is re-created or loses them.
//
// Ownership: an element is made with MakeElement<T>() and is destroyed only by its own
// Release(), never by delete (the destructor is protected). ElementPtr calls Release() for
// an owner that keeps one; the registries (ScreenLists.h) call it for what they hold.
// Window thread only.
class CScreenElement {
public:
    CScreenElement() = default;
    CScreenElement(const CScreenElement&) = delete;
    CScreenElement& operator=(const CScreenElement&) = delete;

    // Advances the animation by `seconds`; called every frame for the draw list.
    virtual void Update(double seconds) = 0;
    // Remembers the display device the element draws with (may be null).
    virtual void Attach(CDisplayDevice* device) = 0;
    // Frees the element's pictures and fonts and deletes the element.
    virtual void Release() = 0;
    // Copies the element into the back buffer. Failures are ignored by the frame.
    virtual GfxResult Draw() = 0;
    // Builds the element's pictures (called after Attach).
    virtual GfxResult Create() = 0;
    // Refills the pictures after the display lost them.
    virtual GfxResult Restore() = 0;
    // True when Draw writes every pixel of a width x height back buffer (an opaque
    // background at the origin): what was there before cannot show through.
    virtual bool CoversScreen(int /*width*/, int /*height*/) const { return false; }

    // Only visible elements of the draw list are drawn.
    bool IsVisible() const { return visible; }
    void SetVisible(bool on) { visible = on; }

protected:
    virtual ~CScreenElement() = default;

private:
    bool visible = false;
};

struct ReleaseElement {
    void operator()(CScreenElement* e) const {
        if (e) e->Release();
    }
};

// An owned element: going out of scope calls Release().
template <class T>
using ElementPtr = std::unique_ptr<T, ReleaseElement>;

template <class T, class... Args>
ElementPtr<T> MakeElement(Args&&... args) {
    return ElementPtr<T>(new T(std::forward<Args>(args)...));
}
