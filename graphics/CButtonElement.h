#pragma once
#include <cstdint>

#include "CScreenElement.h"

class CSkinImage;

// Where a clicked button's window message goes (the main window's handler). The message
// is delivered synchronously, on the window thread, from inside HitTest.
class IWindowMessageSink {
public:
    virtual ~IWindowMessageSink() = default;
    virtual void SendWindowMessage(uint32_t message, int32_t wparam, int32_t lparam) = 0;
};

// A skin button. It acts on release over it: the window calls HitTest with click 0 when the
// left mouse button goes down or moves while held (the button shows pressed), and with
// click 1 when it is released (the button sends its message). A disabled button ignores
// both. The pictures are not owned; pressed and disabled may be none, and then the normal
// picture is drawn in that state.
class CButtonElement : public CScreenElement {
public:
    enum State { NORMAL = 0, PRESSED = 1, DISABLED = 2 };

    CButtonElement() = default;

    // Also sets the hit size from the normal picture (0 x 0 without one).
    void SetPictures(CSkinImage* normal, CSkinImage* pressed, CSkinImage* disabled);
    // A button without pictures (the chat line's click zone) gets its size here.
    void SetSize(int w, int h) { width = w, height = h; }
    void SetPosition(int px, int py) { x = px, y = py; }
    void SetMessage(uint32_t msg, int32_t wp, int32_t lp) { message = msg, wparam = wp, lparam = lp; }
    void SetWindow(IWindowMessageSink* sink) { window = sink; }
    IWindowMessageSink* Window() const { return window; }
    void SetState(int s) { state = s; }
    CSkinImage* Picture(int s) const { return s >= 0 && s < 3 ? pictures[s] : nullptr; }
    int State() const { return state; }

    // 1 when (x, y) is on the button, right and bottom edges included; see the class note.
    int HitTest(int px, int py, int click);

    int X() const { return x; }
    int Y() const { return y; }
    int Width() const { return width; }
    int Height() const { return height; }
    uint32_t Message() const { return message; }
    int32_t WParam() const { return wparam; }
    int32_t LParam() const { return lparam; }

    void Update(double) override {}
    void Attach(CDisplayDevice*) override {}
    void Release() override { delete this; }
    GfxResult Draw() override;  // the picture of the current state at (x, y)
    GfxResult Create() override { return GFX_OK; }
    GfxResult Restore() override { return GFX_OK; }

protected:
    ~CButtonElement() override = default;

private:
    int x = 0, y = 0;
    int width = 0, height = 0;
    int state = NORMAL;
    uint32_t message = 0;
    int32_t wparam = 0, lparam = 0;
    CSkinImage* pictures[3] = {nullptr, nullptr, nullptr};
    IWindowMessageSink* window = nullptr;
};
