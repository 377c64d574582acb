#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CDrawSurface.h"
#include "CFrameTransform.h"
#include "GraphicsResult.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;
class CMessageBoxes;
struct CScreenLists;

// The game's display: every frame is drawn into a back buffer of the screen size and then
// shown in the window the way the frame transform places it: centred at its own size, or
// scaled up keeping its shape (black bars beside or above it), in whole multiples when the
// player wants sharp pixels. Full screen covers the desktop at its own resolution. The back buffer is a picture in memory that the pictures are
// copied into (colour-keyed copies skip their transparent runs), handed to the renderer
// once per frame: this keeps a frame of thousands of blocks cheap even on the software
// renderer, and nothing but the presentation texture is lost when the renderer resets.
// The software renderer gets the frame copied (or scaled, nearest pixel) straight into the
// window's pixels, which is what its texture copy would have done, at a third of the cost.
// A frame drawn with DrawChanged is painted and shown only where it changed.
//
// The program makes one device and keeps it; InitDisplay re-creates what lies under it
// when the player switches between window and full screen or the renderer is lost.
// Headless use (tests, the trace tool, benchmarks): AdoptRenderer on a renderer of an
// offscreen/dummy window, then draw, ReadPixels and SaveBmp.
// Window thread only.
class CDisplayDevice {
public:
    // Failures the player must see are posted to `boxes`; InitDisplay, DrawFrame and
    // RestoreSurfaces walk `lists`.
    CDisplayDevice(CScreenLists& lists, CMessageBoxes& boxes);
    virtual ~CDisplayDevice();
    CDisplayDevice(const CDisplayDevice&) = delete;
    CDisplayDevice& operator=(const CDisplayDevice&) = delete;

    // Frees the back buffer and the renderer (when this device made it). Always succeeds.
    virtual void DestroyObjects();

    // ---- shared values the application owns (Part of start-up and the options) ----
    void SetScreenSize(int w, int h) { screenWidth = w, screenHeight = h; }
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    // How the frame fills the window; takes effect at the next UpdateBounds or InitDisplay.
    void SetScaling(FrameScaling s) { scaling = s; }
    FrameScaling Scaling() const { return scaling; }
    // Renderers made by this device: the software renderer only (tests, Xvfb), or SDL's
    // best one with the software renderer as fallback (the default).
    void SetSoftwareOnly(bool on) { softwareOnly = on; }
    // What made the last InitDisplay fail, in plain words; empty when nothing is known.
    const std::string& Failure() const { return failure; }
    // Called at the end of a successful InitDisplay (the skin keeps the device).
    void SetOnDisplayReady(std::function<void(CDisplayDevice&)> fn) { onReady = std::move(fn); }

    // ---- creation ----
    // The window over the whole desktop at the desktop's own resolution (no mode change,
    // which a flat panel would stretch out of shape), the back buffer scaled onto it.
    GfxResult CreateFullScreen(SDL_Window* window, int width, int height);
    // The window's renderer and a back buffer of width x height, presented as the scaling
    // says.
    GfxResult CreateWindowed(SDL_Window* window, int width, int height);
    // Headless: draws with an existing renderer (not taken over; destroy the device first);
    // windowed presentation.
    GfxResult AdoptRenderer(SDL_Window* window, SDL_Renderer* renderer, int width, int height);
    // (Re)creates the device in the given mode with the screen size and scaling,
    // then re-attaches and re-creates every element of the draw list and every picture.
    // Failure posts "Not enough memory. Mivara will now exit. " / "Error" (windowed) or
    // "This display card does not support 640x480x8. " / "DirectDraw Sample" (full screen).
    GfxResult InitDisplay(SDL_Window* window, bool windowed);

    // ---- presentation ----
    // Recomputes where the back buffer goes in the window; call after a move or resize.
    void UpdateBounds();
    const GfxRect& PresentationRect() const { return transform.Destination(); }
    // Where the frame is shown and where a window point falls in it.
    const CFrameTransform& Transform() const { return transform; }
    GfxResult Clear(uint32_t pixelValue);  // 0x00RRGGBB, 0 is black
    GfxResult Present();
    // Clear(0), Draw of every visible draw-list element head to tail, Present.
    GfxResult DrawFrame();

    // ---- drawing and showing only what changed ----
    // Every visible element of the draw list is asked to draw, and its copies are noted
    // instead of made; then only the areas where the copies differ from the last frame's
    // (an element moved, changed its picture, appeared, went away, or changed its place in
    // the list) are painted again, with every copy that touches them, in draw-list order.
    // The whole frame is painted after Invalidate, a new back buffer, or when the changes
    // cover much of it. True when anything was painted. Whoever draws into the back buffer
    // otherwise (Clear, the blits, DrawFrame) calls Invalidate before the next one, unless
    // what it drew is the same frame.
    bool DrawChanged();
    // The next DrawChanged paints, and the next PresentChanged shows, the whole frame: the
    // skin, the mode or the window changed, or someone else drew into the window.
    void Invalidate() { paintWhole = true, showWhole = true; }
    // The window shows something else (a dialog frame): the next PresentChanged shows all.
    void WindowOverdrawn() { showWhole = true; }
    // Shows what DrawChanged painted since the last presentation (all of it when the
    // window needs it). OK without doing anything when nothing was painted.
    GfxResult PresentChanged();
    // The areas the last DrawChanged painted, in back-buffer pixels.
    const std::vector<GfxRect>& PaintedRects() const { return painted; }
    // OK, GFX_WRONG_MODE (re-create with InitDisplay) or GFX_SURFACE_LOST.
    GfxResult TestCooperativeLevel() const;
    // The window's SDL events that concern the device (render-target / device reset): the
    // next Present reports GFX_SURFACE_LOST until RestoreSurfaces ran. True when taken.
    bool HandleEvent(const SDL_Event& event);
    // Rebuilds the presentation texture and Restores every element and picture.
    GfxResult RestoreSurfaces();

    // ---- blits into the back buffer ----
    // Copy the whole surface with its top-left corner at (x, y). A blit that does not fit
    // the back buffer, or a surface without pixels, draws nothing and fails.
    GfxResult BlitAt(int x, int y, CDrawSurface* surface);
    // Shrunk toward the centre of its own box at (x, y) to `percent` (0..100) on both axes,
    // only vertically, only horizontally.
    GfxResult BlitZoomed(int x, int y, int percent, CDrawSurface* surface);
    GfxResult BlitZoomedY(int x, int y, int percent, CDrawSurface* surface);
    GfxResult BlitZoomedX(int x, int y, int percent, CDrawSurface* surface);
    // Leaves a third of the brightness of what is already drawn in r (clipped to the back
    // buffer): text over it stands out on any picture.
    GfxResult Darken(const GfxRect& r);
    // The destination rectangles of the zoomed blits for a w x h picture.
    static GfxRect ZoomedRect(int x, int y, int percent, int w, int h);
    static GfxRect ZoomedRectY(int x, int y, int percent, int w, int h);
    static GfxRect ZoomedRectX(int x, int y, int percent, int w, int h);

    // ---- surfaces from files and text ----
    std::unique_ptr<CDrawSurface> CreateSurfaceFromBitmap(const std::string& path);
    // A surface exactly the size of `text` in `font` (null: the default face), filled with
    // the background colour and the text in the text colour (red + 256 g + 65536 b).
    std::unique_ptr<CDrawSurface> CreateSurfaceFromText(TTF_Font* font, const std::string& text,
                                                        int32_t background, int32_t foreground);

    // ---- reading back ----
    // The back buffer as 0x00RRGGBB pixels, row by row from the top.
    bool ReadPixels(std::vector<uint32_t>& out);
    uint32_t ReadPixel(int x, int y);  // one back-buffer pixel; 0xFFFFFFFF on failure
    bool SaveBmp(const std::string& path);

    bool Windowed() const { return windowed; }
    int Width() const { return width; }
    int Height() const { return height; }
    SDL_Window* Window() const { return window; }
    SDL_Renderer* Renderer() const { return renderer; }
    SDL_Surface* BackBuffer() const { return back; }
    CMessageBoxes& MessageBoxes() { return boxes; }
    CScreenLists& Lists() { return lists; }

private:
    GfxResult MakeRenderer(SDL_Window* w);
    GfxResult MakeBackBuffer();
    GfxResult Finish(SDL_Window* w, int wdt, int hgt, bool windowedMode);
    GfxResult CopyInto(const GfxRect& r, CDrawSurface* surface);
    void ClearBack(uint32_t value = 0);
    // The copy of `surface` into r, only the part inside `clip`.
    void PaintClipped(const GfxRect& r, CDrawSurface* surface, const GfxRect& clip);
    void DarkenArea(const GfxRect& r);
    // Where this frame's copies differ from the last one's, into `painted`; false when that
    // is too much to be worth painting piece by piece.
    bool FindChanges();
    void AddChange(const GfxRect& r);
    // The window area that back-buffer rectangle r is shown on, and the copy into it
    // (scaled when the presentation is not 1:1).
    GfxRect WindowRectOf(const GfxRect& r) const;
    void ShowRect(SDL_Surface* target, const GfxRect& r);
    // Black around the frame, when the window surface or the frame's place changed.
    void PaintBorder(SDL_Surface* target);
    // The window's own pixels when the frame can be copied straight into them (the
    // software renderer drawing on this window, 1:1, nothing of the renderer's own view
    // set), else null and the frame goes through the presentation texture.
    SDL_Surface* DirectTarget();
    void CopyToWindow(SDL_Surface* target);
    // The presentation texture over the window, black around it, and the window shown.
    GfxResult ShowTexture();
    // The window pixels whose black border around the frame is already in place: the
    // border is written again only for a new window surface or a moved frame.
    struct BorderState {
        void* pixels = nullptr;
        int w = 0, h = 0, pitch = 0;
        GfxRect frame;
        bool operator==(const BorderState& o) const {
            return pixels == o.pixels && w == o.w && h == o.h && pitch == o.pitch &&
                   frame == o.frame;
        }
    };
    BorderState blackBorder;

    // One noted copy of a frame: the same picture at the same version to the same place
    // paints the same pixels. A copy without a picture darkens its rectangle.
    struct NotedCopy {
        GfxRect r;
        CDrawSurface* surface;
        uint64_t version;
        bool operator==(const NotedCopy& o) const {
            return r == o.r && surface == o.surface && version == o.version;
        }
    };
    // The copies of one element, [begin, end) of the frame's list.
    struct ElementCopies {
        const void* element;
        uint32_t begin, end;
    };
    bool noting = false;
    std::vector<NotedCopy> copies, lastCopies;
    std::vector<ElementCopies> owners, lastOwners;
    std::vector<GfxRect> painted;  // the last DrawChanged's areas
    std::vector<GfxRect> unshown;  // painted, not presented yet
    bool paintWhole = true;
    bool showWhole = true;
    SDL_Surface* scratch = nullptr;  // a scaled copy clipped: made whole here first
    std::vector<int> sourceColumn;   // per window column of a scaled frame, its back-buffer column

    CScreenLists& lists;
    CMessageBoxes& boxes;
    std::function<void(CDisplayDevice&)> onReady;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ownsRenderer = false;
    SDL_Surface* back = nullptr;          // the back buffer, 0x00RRGGBB
    SDL_Texture* shown = nullptr;         // its copy on the renderer, made at each Present
    bool softwareRenderer = false;        // draws into the window's pixels in memory
    CFrameTransform transform;
    bool windowed = true;
    int width = 0, height = 0;
    int windowedW = 0, windowedH = 0;  // the window's size before going full screen
    bool lost = false;

    int screenWidth = 800, screenHeight = 600;
    FrameScaling scaling = FrameScaling::Centre;
    bool softwareOnly = false;
    std::string failure;
};
