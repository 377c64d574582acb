/*
 * Draws frames into a 32-bit picture in memory and shows them in an SDL window, straight in the
 * window's pixels under SDL's software renderer, else through a streaming texture. Creation goes
 * from DestroyObjects through a renderer to Finish, which sizes the buffer and places it in the
 * window. The blits meet in CopyInto, which copies at once or, while DrawChanged collects, notes
 * the copy so that FindChanges can compare it with the previous frame. Painting and showing are
 * tracked apart: paintWhole and showWhole ask for a full pass, and unshown carries painted areas
 * from DrawChanged to PresentChanged.
 */
#include "CDisplayDevice.h"

#include <SDL.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "BmpFiles.h"
#include "CMessageBoxes.h"
#include "FallbackText.h"
#include "FontLibrary.h"
#include "Utf8Text.h"
#include "CSkinImage.h"
#include "ScreenLists.h"

namespace {
constexpr const char* WINDOWED_FAILURE_TEXT = "Not enough memory. Mivara will now exit. ";
constexpr const char* WINDOWED_FAILURE_CAPTION = "Error";
constexpr const char* FULL_SCREEN_FAILURE_TEXT = "This display card does not support 640x480x8. ";
constexpr const char* FULL_SCREEN_FAILURE_CAPTION = "DirectDraw Sample";
}  // namespace

CDisplayDevice::CDisplayDevice(CScreenLists& lists, CMessageBoxes& boxes)
    : lists(lists), boxes(boxes) {}

// In a destructor the virtual DestroyObjects resolves to this class's own version, so an override
// in a derived class does not run here. The shared pointer is cleared only if it still names this
// device, since another one may have registered itself since.
CDisplayDevice::~CDisplayDevice() {
    DestroyObjects();
    if (lists.device == this) lists.device = nullptr;
}

// Runs at the start of each creation path as well as at the end of life, so every pointer is
// nulled after its release and a second call finds nothing to free. The window and the screen size
// settings are left alone.
void CDisplayDevice::DestroyObjects() {
    // The texture belongs to the renderer and has to go first: SDL_DestroyRenderer frees the
    // renderer's textures too, which would leave this pointer dangling.
    if (shown) SDL_DestroyTexture(shown);
    shown = nullptr;
    softwareRenderer = false;
    if (back) SDL_FreeSurface(back);
    back = nullptr;
    if (scratch) SDL_FreeSurface(scratch);
    scratch = nullptr;
    Invalidate();
    // An adopted or found renderer is only forgotten, not destroyed; whoever made it still owns
    // it.
    if (renderer && ownsRenderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    ownsRenderer = false;
}

// Tries renderers from the preferred to the last resort and stops at the first that works. Expects
// `renderer` to be null on entry, which DestroyObjects sees to, because the later tries run only
// while it is null.
GfxResult CDisplayDevice::MakeRenderer(SDL_Window* w) {
    // Forgets which window pixels already carry the black border, so the next direct copy writes
    // it again.
    blackBorder = {};
    if (!w) return GFX_FAIL;
    if (SDL_Renderer* existing = SDL_GetRenderer(w)) {
        // A window carries at most one renderer; one left by someone else is used as is.
        renderer = existing;
        ownsRenderer = false;
    } else {
        if (!softwareOnly) renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        // Some video drivers (Wayland) give no window surface of their own: the software
        // renderer then needs SDL to emulate one through the GPU, and failing that the
        // GPU's renderer draws the frame itself.
        if (!renderer) {
            // The hint applies to the whole process, so it is set only once the plain tries have
            // failed.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
            renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        }
        // With softwareOnly set this is the first accelerated try; without it, it repeats the
        // first one after the others failed.
        if (!renderer) renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) {
            failure = std::string("no renderer can draw into the window (") + SDL_GetError() + ")";
            return GFX_FAIL;
        }
        ownsRenderer = true;
    }
    return GFX_OK;
}

// Makes the texture anew on each call but keeps a back buffer that already has the right size, so
// its pixels survive RestoreSurfaces. Reads width, height and renderer, which must be set before.
GfxResult CDisplayDevice::MakeBackBuffer() {
    if (shown) SDL_DestroyTexture(shown);
    shown = nullptr;
    if (!renderer || width <= 0 || height <= 0) return GFX_FAIL;
    if (!back || back->w != width || back->h != height) {
        if (back) SDL_FreeSurface(back);
        // This format is 32 bits per pixel, 0x00RRGGBB. The factor 4 in the byte offsets and the
        // uint32_t row pointers elsewhere depend on it.
        back = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (!back) return GFX_FAIL;
        SDL_FillRect(back, nullptr, 0);
    }
    Invalidate();
    shown = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width,
                              height);
    if (!shown) return GFX_FAIL;
    // Without blending the copy replaces what lies under it, so the unused top byte of a pixel
    // cannot act as alpha.
    SDL_SetTextureBlendMode(shown, SDL_BLENDMODE_NONE);
    SDL_RendererInfo info{};
    // Both the flag and the name must match: DirectTarget relies on SDL's own software renderer,
    // which draws into the window surface.
    softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 &&
                       (info.flags & SDL_RENDERER_SOFTWARE) && info.name &&
                       std::strcmp(info.name, "software") == 0;
    return GFX_OK;
}

GfxResult CDisplayDevice::CreateFullScreen(SDL_Window* w, int wdt, int hgt) {
    DestroyObjects();
    if (!w || wdt <= 0 || hgt <= 0) return GFX_FAIL;
    // The size is remembered only when coming from a window. Re-creating the device while already
    // full screen would otherwise store the desktop's size, and CreateWindowed would have nothing
    // smaller to go back to.
    if (!(SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)))
        SDL_GetWindowSize(w, &windowedW, &windowedH);
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return GFX_FAIL;
    if (MakeRenderer(w) != GFX_OK) return GFX_FAIL;
    return Finish(w, wdt, hgt, false);
}

// The common end of the three ways to create a device. The order matters: MakeBackBuffer reads
// width and height, and UpdateBounds asks `window` for its size.
GfxResult CDisplayDevice::Finish(SDL_Window* w, int wdt, int hgt, bool windowedMode) {
    width = wdt;
    height = hgt;
    if (MakeBackBuffer() != GFX_OK) return GFX_FAIL;
    window = w;
    windowed = windowedMode;
    lost = false;
    UpdateBounds();
    return GFX_OK;
}

GfxResult CDisplayDevice::CreateWindowed(SDL_Window* w, int wdt, int hgt) {
    DestroyObjects();
    if (!w || wdt <= 0 || hgt <= 0) return GFX_FAIL;
    if (SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) {
        SDL_SetWindowFullscreen(w, 0);
        // Without a window manager the window keeps its full-screen size: set it back.
        if (windowedW > 0 && windowedH > 0) SDL_SetWindowSize(w, windowedW, windowedH);
    }
    if (MakeRenderer(w) != GFX_OK) return GFX_FAIL;
    return Finish(w, wdt, hgt, true);
}

// The renderer stays the caller's, since ownsRenderer is false. A null window is accepted:
// DirectTarget then returns null and frames go through the texture.
GfxResult CDisplayDevice::AdoptRenderer(SDL_Window* w, SDL_Renderer* r, int wdt, int hgt) {
    DestroyObjects();
    if (!r || wdt <= 0 || hgt <= 0) return GFX_FAIL;
    renderer = r;
    ownsRenderer = false;
    lists.device = this;
    return Finish(w, wdt, hgt, true);
}

// Rebuilds the device and then everything that depends on it. After a failure the box is posted
// and the function returns before any element is attached or onReady is called.
GfxResult CDisplayDevice::InitDisplay(SDL_Window* w, bool wantWindowed) {
    GfxResult r;
    if (wantWindowed) {
        r = CreateWindowed(w, screenWidth, screenHeight);
        if (GfxFailed(r)) {
            boxes.Post(WINDOWED_FAILURE_CAPTION, WINDOWED_FAILURE_TEXT, CMessageBoxes::ERROR_BOX);
            return r;
        }
    } else {
        r = CreateFullScreen(w, screenWidth, screenHeight);
        if (GfxFailed(r)) {
            boxes.Post(FULL_SCREEN_FAILURE_CAPTION, FULL_SCREEN_FAILURE_TEXT,
                       CMessageBoxes::ERROR_BOX);
            return r;
        }
    }
    // Registered before the loops, so the device can already be found through the lists while
    // elements and pictures re-create themselves. Each one gets its device through Attach before
    // Create runs.
    lists.device = this;
    lists.drawList.ForEach([this](CScreenElement* e) {
        e->Attach(this);
        e->Create();
    });
    lists.imageRegistry.ForEach([this](CSkinImage* p) {
        p->Attach(this);
        p->Create();
    });
    // Called last, when the draw list and the pictures have all been re-created on the new device.
    if (onReady) onReady(*this);
    return GFX_OK;
}

void CDisplayDevice::UpdateBounds() {
    // The table depends on the back-buffer width as well as the shown width, but ShowRect compares
    // only its length. If the frame went from 800 to 640 columns and was still shown 1200 wide,
    // the old table would pass that test and sample wrong columns.
    sourceColumn.clear();
    Invalidate();
    int cw = width, ch = height;
    // The renderer's output size is in pixels while the window size below is in window units, and
    // the two can differ on high-density screens. The transform gets both.
    if (renderer) SDL_GetRendererOutputSize(renderer, &cw, &ch);
    int ww = 0, wh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    transform.Set(cw, ch, width, height, scaling, ww, wh);
}

GfxResult CDisplayDevice::Clear(uint32_t value) {
    if (!back) return GFX_INVALID_POINTER;
    ClearBack(value);
    return GFX_OK;
}

// Expects a back buffer; Clear and DrawChanged check for one first. The pitch may exceed width
// times 4, so rows are stepped by pitch.
void CDisplayDevice::ClearBack(uint32_t value) {
    // Plain stores, row by row: SDL_FillRect streams past the caches, and every blit of the
    // frame that follows then waits for its rows to come back from memory.
    value &= 0x00FFFFFFu;
    auto* row = static_cast<uint8_t*>(back->pixels);
    for (int y = 0; y < back->h; ++y, row += back->pitch) {
        if (value == 0)
            std::memset(row, 0, static_cast<size_t>(back->w) * 4);
        else
            std::fill_n(reinterpret_cast<uint32_t*>(row), back->w, value);
    }
}

// Answers whether a plain memory copy gives the same picture as the renderer would, and returns
// the surface to copy into if so. Any doubt gives null, which sends the frame through the texture.
// Expects `back` to exist; Present and PresentChanged test it first.
SDL_Surface* CDisplayDevice::DirectTarget() {
    const GfxRect& presentation = PresentationRect();
    // The window must still belong to this renderer, and no texture may be set as its render
    // target, or the frame would be meant for somewhere else.
    if (!softwareRenderer || !window || SDL_GetRenderer(window) != renderer ||
        SDL_GetRenderTarget(renderer))
        return nullptr;
    if (presentation.Width() <= 0 || presentation.Height() <= 0) return nullptr;
    // Whatever the renderer would apply to its copy of the frame, it applies here.
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    if (scaleX != 1.0f || scaleY != 1.0f || logicalW != 0 || logicalH != 0 ||
        SDL_RenderIsClipEnabled(renderer))
        return nullptr;
    // Asked for on each call instead of being kept, because SDL may replace the window surface
    // after a resize and the old pointer is then invalid.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    // Rows are copied as raw bytes, so the formats must be equal, and the pixels are written
    // without locking the surface.
    if (!target || target->format->format != back->format->format || SDL_MUSTLOCK(target))
        return nullptr;
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    if (view.x != 0 || view.y != 0 || view.w != target->w || view.h != target->h) return nullptr;
    // The copy loops do no clipping, so the frame has to lie wholly inside the window surface.
    if (presentation.left < 0 || presentation.top < 0 || presentation.right > target->w ||
        presentation.bottom > target->h)
        return nullptr;
    return target;
}

// For a frame at columns 560 to 1360 and rows 240 to 840 of a 1920 x 1080 window, rows 0 to 239
// and 840 to 1079 are blackened whole. The rows between get 2240 bytes on the left and 2240 from
// byte 5440 on.
void CDisplayDevice::PaintBorder(SDL_Surface* target) {
    const GfxRect& presentation = PresentationRect();
    // Nothing else writes outside the frame (a dialog frame clears the whole window black
    // too), so a border written once stays: a centred frame on a large desktop would
    // otherwise cost more to surround than to copy.
    const BorderState now{target->pixels, target->w, target->h, target->pitch, presentation};
    if (now == blackBorder) return;
    const size_t leftBytes = static_cast<size_t>(presentation.left) * 4;
    const size_t rightBytes = static_cast<size_t>(target->w - presentation.right) * 4;
    auto* to = static_cast<uint8_t*>(target->pixels);
    for (int y = 0; y < target->h; ++y, to += target->pitch) {
        if (y < presentation.top || y >= presentation.bottom) {
            std::memset(to, 0, static_cast<size_t>(target->w) * 4);
            continue;
        }
        if (leftBytes) std::memset(to, 0, leftBytes);
        if (rightBytes) std::memset(to + presentation.right * 4, 0, rightBytes);
    }
    // PresentChanged compares against this too, and falls back to a full Present when it no longer
    // fits.
    blackBorder = now;
}

void CDisplayDevice::CopyToWindow(SDL_Surface* target) {
    PaintBorder(target);
    ShowRect(target, GfxRect{0, 0, width, height});
}

namespace {
// The first window pixel (of `shown` in all) that shows back-buffer pixel `at` or a later
// one, of `size` in all: nearest-pixel scaling, window pixel i shows i * size / shown.
int FirstShowing(int at, int size, int shown) {
    // The division rounds up. With 800 columns shown on 1200, back-buffer column 1 gives (1200 +
    // 799) / 800 = 2, and window column 2 is indeed the first with 2 * 800 / 1200 = 1. Passing
    // `size` itself gives `shown`, so exclusive right and bottom edges convert the same way.
    return static_cast<int>((static_cast<int64_t>(at) * shown + size - 1) / size);
}
}  // namespace

// Neighbouring rectangles share a converted edge, so they meet in the window without gap or
// overlap. When the frame is shown smaller than it is, a thin rectangle can come out empty: with
// 800 columns on 400, column 1 starts and ends at window column 1.
GfxRect CDisplayDevice::WindowRectOf(const GfxRect& r) const {
    const GfxRect& presentation = PresentationRect();
    const int pw = presentation.Width(), ph = presentation.Height();
    return GfxRect{presentation.left + FirstShowing(r.left, width, pw),
                   presentation.top + FirstShowing(r.top, height, ph),
                   presentation.left + FirstShowing(r.right, width, pw),
                   presentation.top + FirstShowing(r.bottom, height, ph)};
}

void CDisplayDevice::ShowRect(SDL_Surface* target, const GfxRect& r) {
    const GfxRect& presentation = PresentationRect();
    const int pw = presentation.Width(), ph = presentation.Height();
    const GfxRect to = WindowRectOf(r);
    const auto* from = static_cast<const uint8_t*>(back->pixels);
    auto* rows = static_cast<uint8_t*>(target->pixels);
    // At 1:1 the conversion changes nothing but the offset, so whole rows can be copied without
    // the column table.
    if (pw == width && ph == height) {
        const size_t bytes = static_cast<size_t>(r.Width()) * 4;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(rows + (presentation.top + y) * target->pitch + to.left * 4,
                        from + y * back->pitch + r.left * 4, bytes);
        return;
    }
    // Built once per shown width and reused by later calls until UpdateBounds clears it, which
    // saves a division per pixel.
    if (static_cast<int>(sourceColumn.size()) != pw) {
        sourceColumn.resize(static_cast<size_t>(pw));
        for (int x = 0; x < pw; ++x)
            sourceColumn[x] = static_cast<int>(static_cast<int64_t>(x) * width / pw);
    }
    // Window rows that show the same back-buffer row are copies of the first of them.
    const size_t bytes = static_cast<size_t>(to.Width()) * 4;
    // No real row is -1, so the first row is always sampled. At double height, window rows 0 and 1
    // both show row 0, and the second is copied from the first.
    int lastSource = -1;
    const uint8_t* lastRow = nullptr;
    for (int y = to.top; y < to.bottom; ++y) {
        uint8_t* out = rows + y * target->pitch + to.left * 4;
        const int sy = static_cast<int>(static_cast<int64_t>(y - presentation.top) * height / ph);
        if (sy == lastSource) {
            std::memcpy(out, lastRow, bytes);
            continue;
        }
        const auto* in = reinterpret_cast<const uint32_t*>(from + sy * back->pitch);
        auto* px = reinterpret_cast<uint32_t*>(out);
        // The table counts from the frame's left edge, not the window's, hence the offset for a
        // rectangle that starts further in.
        const int* column = sourceColumn.data() + (to.left - presentation.left);
        for (int x = 0, n = to.Width(); x < n; ++x) px[x] = in[column[x]];
        lastSource = sy;
        lastRow = out;
    }
}

// Shows the whole back buffer, whatever parts of it changed, and so settles everything
// PresentChanged still had to show.
GfxResult CDisplayDevice::Present() {
    if (!renderer || !back || !shown) return GFX_INVALID_POINTER;
    if (lost) return GFX_SURFACE_LOST;
    if (SDL_Surface* target = DirectTarget()) {
        // What others queued on the renderer lands below the frame, as it would below the
        // texture copy.
        SDL_RenderFlush(renderer);
        CopyToWindow(target);
        SDL_RenderPresent(renderer);
        showWhole = false;
        unshown.clear();
        return GFX_OK;
    }
    // A failed upload returns before the marks below are cleared, so the next PresentChanged still
    // has the changes to show.
    if (SDL_UpdateTexture(shown, nullptr, back->pixels, back->pitch) != 0) return GFX_FAIL;
    showWhole = false;
    unshown.clear();
    return ShowTexture();
}

// Expects the texture to be up to date. The whole texture is copied even after a small change,
// because SDL does not promise that the renderer's buffer keeps its content after a present.
GfxResult CDisplayDevice::ShowTexture() {
    const GfxRect& presentation = PresentationRect();
    int cw = 0, ch = 0;
    SDL_GetRendererOutputSize(renderer, &cw, &ch);
    // Black around a centred picture; a picture covering the window needs no clearing.
    if (presentation.left > 0 || presentation.top > 0 || presentation.right < cw ||
        presentation.bottom < ch) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    const SDL_Rect to{presentation.left, presentation.top, presentation.Width(),
                      presentation.Height()};
    const int rc = SDL_RenderCopy(renderer, shown, nullptr, &to);
    SDL_RenderPresent(renderer);
    return rc == 0 ? GFX_OK : GFX_FAIL;
}

// The blits made by the elements go straight into the back buffer here, since `noting` is set only
// while DrawChanged collects.
GfxResult CDisplayDevice::DrawFrame() {
    // An opaque background first in the list paints every pixel anyway.
    if (!DrawListCoversScreen(lists, width, height)) Clear(0);
    lists.drawList.ForEach([](CScreenElement* e) {
        if (e->IsVisible()) e->Draw();
    });
    const GfxResult r = Present();
    Invalidate();  // what DrawChanged noted last is not what the back buffer holds
    return GfxFailed(r) ? r : GFX_OK;
}

GfxResult CDisplayDevice::TestCooperativeLevel() const {
    if (!renderer || !back) return GFX_WRONG_MODE;
    return lost ? GFX_SURFACE_LOST : GFX_OK;
}

// Only notes the loss. Present and PresentChanged then refuse to show anything until
// RestoreSurfaces, or a new creation, clears the flag.
bool CDisplayDevice::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET) {
        lost = true;
        return true;
    }
    return false;
}

GfxResult CDisplayDevice::RestoreSurfaces() {
    blackBorder = {};
    if (!renderer) return GFX_WRONG_MODE;
    if (GfxFailed(MakeBackBuffer())) return GFX_FAIL;
    // Reached only with a new texture in place. If that could not be made, a noted loss stays
    // noted and the caller can try again.
    lost = false;
    lists.drawList.ForEach([](CScreenElement* e) { e->Restore(); });
    lists.imageRegistry.ForEach([](CSkinImage* p) { p->Restore(); });
    return GFX_OK;
}

// ---- blits ----

GfxRect CDisplayDevice::ZoomedRect(int x, int y, int p, int w, int h) {
    // Above 100 percent (x, y) is the centre of the result, not its corner: 150 percent of a 24
    // pixel width gives 18 to each side of x, 36 in all.
    if (p > 100) return GfxRect{x - p * w / 200, y - p * h / 200, x + p * w / 200, y + p * h / 200};
    // The margin is halved in whole pixels and taken from both sides, so an odd remainder widens
    // the result by one. A width of 25 at 50 percent gives 12, a margin of 6, and 13 columns.
    const int dx = (w - p * w / 100) / 2;
    const int dy = (h - p * h / 100) / 2;
    return GfxRect{x + dx, y + dy, x + w - dx, y + h - dy};
}

GfxRect CDisplayDevice::ZoomedRectY(int x, int y, int p, int w, int h) {
    // Above 100 percent the margin turns negative and the box grows evenly: a height of 24 at 150
    // percent gives -6, so it runs from y - 6 to y + 30.
    const int dy = (h - p * h / 100) / 2;
    return GfxRect{x, y + dy, x + w, y + h - dy};
}

GfxRect CDisplayDevice::ZoomedRectX(int x, int y, int p, int w, int h) {
    const int dx = (w - p * w / 100) / 2;
    return GfxRect{x + dx, y, x + w - dx, y + h};
}

// Every blit of this class ends here. The checks come before the noting, so a noted picture copy
// is known to fit the back buffer and PaintClipped need not test it again.
GfxResult CDisplayDevice::CopyInto(const GfxRect& r, CDrawSurface* surface) {
    if (!surface || !surface->HasPixels()) return GFX_INVALID_ARGUMENT;
    if (!back) return GFX_INVALID_POINTER;
    // A copy that leaves the back buffer is refused whole, never clipped; an empty one
    // draws nothing.
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height) return GFX_OUTSIDE;
    if (r.Width() <= 0 || r.Height() <= 0) return GFX_OUTSIDE;
    // OK here means noted, not painted; the painting follows later in the same DrawChanged. The
    // version is taken now, so a picture redrawn before the next frame compares as different even
    // at the same address and place.
    if (noting) {
        copies.push_back(NotedCopy{r, surface, surface->Version()});
        return GFX_OK;
    }
    // Straight into the back buffer's memory: no clipping, locking or choosing of a blitter
    // per copy, which cost more than the copy itself for a 24 x 24 block.
    if (surface->CopyTo(back, r.left, r.top, r.Width(), r.Height())) return GFX_OK;
    // CopyTo did not take this copy, so SDL stretches the whole picture over the rectangle.
    SDL_Rect to{r.left, r.top, r.Width(), r.Height()};
    return SDL_BlitScaled(surface->Pixels(), nullptr, back, &to) == 0 ? GFX_OK : GFX_FAIL;
}

// Unlike a picture copy, an area reaching outside is clipped and an empty one counts as success.
// It is noted with a null surface, which tells PaintClipped to darken.
GfxResult CDisplayDevice::Darken(const GfxRect& area) {
    if (!back) return GFX_INVALID_POINTER;
    const GfxRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
                    std::min(area.bottom, height)};
    if (r.Width() <= 0 || r.Height() <= 0) return GFX_OK;
    if (noting) copies.push_back(NotedCopy{r, nullptr, 0});
    else DarkenArea(r);
    return GFX_OK;
}

// Keeps a quarter plus an eighth of each channel: 255 becomes 63 + 31 = 94. The masks drop the
// bits shifted in from the channel above, and the sum is too small to carry into the next one. The
// rectangle must already be clipped to the back buffer.
void CDisplayDevice::DarkenArea(const GfxRect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(back->pixels) +
                                                static_cast<size_t>(y) * back->pitch);
        // A third of the brightness is left: the blocks still show, the text reads.
        for (int x = r.left; x < r.right; ++x) row[x] = (row[x] >> 2 & 0x3F3F3F) + (row[x] >> 3 & 0x1F1F1F);
    }
}

// Paints one noted copy without touching pixels outside `clip`. This matters most for darkening
// and see-through pictures, which would act a second time on pixels that were not repainted from
// the ground up.
void CDisplayDevice::PaintClipped(const GfxRect& r, CDrawSurface* surface, const GfxRect& clip) {
    if (!surface) {
        DarkenArea(GfxRect{std::max(r.left, clip.left), std::max(r.top, clip.top),
                           std::min(r.right, clip.right), std::min(r.bottom, clip.bottom)});
        return;
    }
    if (surface->CopyTo(back, r.left, r.top, r.Width(), r.Height(), &clip)) return;
    SDL_Rect to{r.left, r.top, r.Width(), r.Height()};
    const GfxRect in{std::max(r.left, clip.left), std::max(r.top, clip.top),
                     std::min(r.right, clip.right), std::min(r.bottom, clip.bottom)};
    if (in.Width() <= 0 || in.Height() <= 0) return;
    if (in == r) {
        SDL_BlitScaled(surface->Pixels(), nullptr, back, &to);
        return;
    }
    // A scaled copy cut short would sample its picture differently: it is made whole on
    // the pixels under it, and only the part inside the clip is taken.
    if (!scratch || scratch->w < r.Width() || scratch->h < r.Height()) {
        if (scratch) SDL_FreeSurface(scratch);
        scratch = SDL_CreateRGBSurfaceWithFormat(0, std::max(r.Width(), width),
                                                 std::max(r.Height(), height), 32,
                                                 SDL_PIXELFORMAT_RGB888);
        if (!scratch) return;
    }
    SDL_Rect whole{r.left, r.top, r.Width(), r.Height()};
    SDL_Rect origin{0, 0, r.Width(), r.Height()};
    // The present pixels are fetched first, so that transparent parts of the picture show the
    // right ground. SDL_LowerBlit does no clipping of its own; r was checked by CopyInto and
    // scratch is at least as large.
    SDL_LowerBlit(back, &whole, scratch, &origin);
    SDL_BlitScaled(surface->Pixels(), nullptr, scratch, &origin);
    // The same part seen from both surfaces: for a copy at columns 100 to 148 and a clip starting
    // at 120, it begins at column 20 in scratch and at 120 in the back buffer.
    SDL_Rect part{in.left - r.left, in.top - r.top, in.Width(), in.Height()};
    SDL_Rect at{in.left, in.top, in.Width(), in.Height()};
    SDL_LowerBlit(scratch, &part, back, &at);
}

// ---- only what changed ----

namespace {
// Past this many areas, or this share of the frame, one whole frame is cheaper.
constexpr size_t MAX_CHANGED_AREAS = 192;
// On an 800 x 600 frame this is 216000 of 480000 pixels, counted after merging.
constexpr int WHOLE_FRAME_PERCENT = 45;
// Two areas this close are painted as one: a falling piece's old and new place, a
// counter's digits.
constexpr int64_t MERGE_SLACK_PIXELS = 24 * 24;

// Edges are exclusive on the right and bottom, so rectangles that merely touch, such as columns 0
// to 24 and 24 to 48, do not meet.
bool Meet(const GfxRect& a, const GfxRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
GfxRect Union(const GfxRect& a, const GfxRect& b) {
    return GfxRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}
int64_t Area(const GfxRect& r) { return static_cast<int64_t>(r.Width()) * r.Height(); }

// Folds areas that overlap or lie close together into one, until none do.
void MergeAreas(std::vector<GfxRect>& areas) {
    // A merged area is larger and may now reach one it was already compared with, so the passes
    // repeat until one merges nothing.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < areas.size(); ++i) {
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const GfxRect u = Union(areas[i], areas[j]);
                // Two 24 x 24 areas 30 rows apart have a union of 24 x 54 = 1296 pixels, under
                // 1152 + 576 = 1728, and become one. Shifted by 48 both ways the union is 5184,
                // and they stay apart.
                if (!Meet(areas[i], areas[j]) &&
                    Area(u) > Area(areas[i]) + Area(areas[j]) + MERGE_SLACK_PIXELS)
                    continue;
                areas[i] = u;
                areas[j] = areas.back();
                areas.pop_back();
                merged = true;
                // The last area was moved into slot j, so that slot is looked at again.
                --j;
            }
        }
    }
}
}  // namespace

void CDisplayDevice::AddChange(const GfxRect& r) { painted.push_back(r); }

// Compares this frame's notes with the last frame's, element by element, and collects the old and
// new places of what differs. On false `painted` may be half filled; DrawChanged then replaces it
// with the whole frame.
bool CDisplayDevice::FindChanges() {
    painted.clear();
    auto addAll = [this](const std::vector<NotedCopy>& list, const ElementCopies& e) {
        for (uint32_t i = e.begin; i < e.end; ++i) AddChange(list[i].r);
    };
    auto same = [this](const ElementCopies& now, const ElementCopies& before) {
        // Indices count from each element's own start, so copies added by an earlier element do
        // not make the later ones look changed.
        if (now.end - now.begin != before.end - before.begin) return false;
        for (uint32_t i = 0; i < now.end - now.begin; ++i)
            if (!(copies[now.begin + i] == lastCopies[before.begin + i])) return false;
        return true;
    };
    // Mostly the list is the one of the last frame; where it is not, each element is found
    // in the last frame by its address.
    std::unordered_map<const void*, size_t> before;
    std::vector<char> seen(lastOwners.size(), 0);
    bool indexed = false;
    size_t latest = 0;  // the last frame's place of the elements met so far, the furthest
    bool any = false;
    for (size_t i = 0; i < owners.size(); ++i) {
        const ElementCopies& now = owners[i];
        size_t j = i;
        if (j >= lastOwners.size() || lastOwners[j].element != now.element) {
            // The index is built at the first mismatch only; a list in unchanged order never pays
            // for it.
            if (!indexed) {
                for (size_t k = 0; k < lastOwners.size(); ++k) before.emplace(lastOwners[k].element, k);
                indexed = true;
            }
            const auto it = before.find(now.element);
            if (it == before.end()) {
                addAll(copies, now);  // appeared
                continue;
            }
            j = it->second;
        }
        seen[j] = 1;
        // An element keeps its place if it came after all those met so far in the last frame too.
        // With A, B, C before and B, A, C now, B sets `latest` to 1, A at 0 is out of order and is
        // repainted, and C at 2 is not.
        const bool inOrder = !any || j > latest;
        latest = any ? std::max(latest, j) : j;
        any = true;
        if (inOrder && same(now, lastOwners[j])) continue;
        // Moved, animated, or now above or below others than before.
        addAll(lastCopies, lastOwners[j]);
        addAll(copies, now);
        if (painted.size() > MAX_CHANGED_AREAS) return false;
    }
    for (size_t j = 0; j < lastOwners.size(); ++j)
        if (!seen[j]) addAll(lastCopies, lastOwners[j]);  // gone or hidden
    if (painted.size() > MAX_CHANGED_AREAS) return false;
    MergeAreas(painted);
    int64_t area = 0;
    for (const GfxRect& r : painted) area += Area(r);
    return area * 100 <= static_cast<int64_t>(width) * height * WHOLE_FRAME_PERCENT;
}

// Works in two steps: the elements draw into a list of notes, then the areas that differ are
// rebuilt from those notes. A hidden element leaves no entry, so FindChanges treats it as gone.
bool CDisplayDevice::DrawChanged() {
    if (!back) return false;
    copies.clear();
    owners.clear();
    noting = true;
    lists.drawList.ForEach([this](CScreenElement* e) {
        if (!e->IsVisible()) return;
        const auto begin = static_cast<uint32_t>(copies.size());
        e->Draw();
        // The range is kept as indices, which stay valid when `copies` grows and moves its
        // storage.
        owners.push_back(ElementCopies{e, begin, static_cast<uint32_t>(copies.size())});
    });
    noting = false;
    // FindChanges is skipped when a full paint is due anyway. The notes are still handed on below,
    // so the next frame has something to compare with.
    const bool whole = paintWhole || !FindChanges();
    if (whole) painted.assign(1, GfxRect{0, 0, width, height});
    paintWhole = false;
    // An opaque background first in the list paints every pixel anyway.
    const bool covered = DrawListCoversScreen(lists, width, height);
    for (const GfxRect& area : painted) {
        // With no opaque background the area is blackened first; otherwise the remains of the last
        // frame would show through and darkening would add up.
        if (!covered) {
            SDL_Rect r{area.left, area.top, area.Width(), area.Height()};
            if (whole) ClearBack();
            else SDL_FillRect(back, &r, 0);
        }
        for (const NotedCopy& c : copies)
            if (Meet(c.r, area)) PaintClipped(c.r, c.surface, area);
    }
    // This frame's notes become the ones to compare with. The swapped-in older ones are cleared at
    // the start of the next call. The kept surface pointers are only compared, not followed.
    copies.swap(lastCopies);
    owners.swap(lastOwners);
    // DrawChanged can run several times before a presentation, so areas add up here; past the
    // limit one whole frame replaces them.
    if (whole || unshown.size() > MAX_CHANGED_AREAS) {
        showWhole = true;
        unshown.clear();
    } else {
        unshown.insert(unshown.end(), painted.begin(), painted.end());
    }
    return !painted.empty();
}

// Areas leave `unshown` only once they have been written to the window surface or the texture, so
// a refused or failed upload is made up for by a later call.
GfxResult CDisplayDevice::PresentChanged() {
    if (!renderer || !back || !shown) return GFX_INVALID_POINTER;
    if (lost) return GFX_SURFACE_LOST;
    if (showWhole) return Present();
    if (unshown.empty()) return GFX_OK;
    // Areas from several DrawChanged calls can overlap, which the merge there did not see.
    MergeAreas(unshown);
    SDL_Surface* target = DirectTarget();
    if (target) {
        const BorderState now{target->pixels, target->w, target->h, target->pitch,
                              PresentationRect()};
        // A different surface or frame place means the pixels outside the changed areas cannot be
        // counted on, so everything is written again, border included.
        if (!(now == blackBorder)) return Present();  // a new window surface
        SDL_RenderFlush(renderer);
        std::vector<SDL_Rect> rects;
        for (const GfxRect& r : unshown) {
            ShowRect(target, r);
            const GfxRect w = WindowRectOf(r);
            // An area that falls between window pixels of a reduced frame shows nowhere and is
            // left out.
            if (w.Width() > 0 && w.Height() > 0) rects.push_back(SDL_Rect{w.left, w.top, w.Width(), w.Height()});
        }
        unshown.clear();
        if (rects.empty()) return GFX_OK;
        return SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())) == 0
                   ? GFX_OK
                   : GFX_FAIL;
    }
    // Through the renderer: only the changed rows of the texture are sent again.
    for (const GfxRect& r : unshown) {
        const SDL_Rect rect{r.left, r.top, r.Width(), r.Height()};
        // SDL expects the address of the rectangle's first pixel together with the pitch of the
        // full back buffer, so no separate copy of the area is needed.
        const auto* pixels = static_cast<const uint8_t*>(back->pixels) + r.top * back->pitch + r.left * 4;
        if (SDL_UpdateTexture(shown, &rect, pixels, back->pitch) != 0) return GFX_FAIL;
    }
    unshown.clear();
    return ShowTexture();
}

GfxResult CDisplayDevice::BlitAt(int x, int y, CDrawSurface* s) {
    if (!s) return GFX_INVALID_ARGUMENT;
    return CopyInto(GfxRect{x, y, x + s->Width(), y + s->Height()}, s);
}

// At 0 percent an even-sized picture shrinks to an empty rectangle: a width of 24 gives a margin
// of 12 on each side. CopyInto then answers GFX_OUTSIDE, so a failure at the end of a shrinking
// animation is normal.
GfxResult CDisplayDevice::BlitZoomed(int x, int y, int p, CDrawSurface* s) {
    if (!s) return GFX_INVALID_ARGUMENT;
    return CopyInto(ZoomedRect(x, y, p, s->Width(), s->Height()), s);
}

GfxResult CDisplayDevice::BlitZoomedY(int x, int y, int p, CDrawSurface* s) {
    if (!s) return GFX_INVALID_ARGUMENT;
    return CopyInto(ZoomedRectY(x, y, p, s->Width(), s->Height()), s);
}

GfxResult CDisplayDevice::BlitZoomedX(int x, int y, int p, CDrawSurface* s) {
    if (!s) return GFX_INVALID_ARGUMENT;
    return CopyInto(ZoomedRectX(x, y, p, s->Width(), s->Height()), s);
}

// ---- surfaces from files and text ----

std::unique_ptr<CDrawSurface> CDisplayDevice::CreateSurfaceFromBitmap(const std::string& path) {
    // This function owns the loaded bitmap and frees it on both ways out; the surface has its own
    // pixels drawn from it.
    SDL_Surface* bitmap = LoadBmpFile(path);
    if (!bitmap) return nullptr;
    auto surface = std::make_unique<CDrawSurface>();
    if (GfxFailed(surface->Create(this, bitmap->w, bitmap->h)) ||
        GfxFailed(surface->DrawBitmap(bitmap, 0, 0, 0, 0))) {
        SDL_FreeSurface(bitmap);
        return nullptr;
    }
    SDL_FreeSurface(bitmap);
    return surface;
}

std::unique_ptr<CDrawSurface> CDisplayDevice::CreateSurfaceFromText(TTF_Font* font,
                                                                    const std::string& text,
                                                                    int32_t background,
                                                                    int32_t foreground) {
    // Text without any size gives no surface, so callers must expect null for an empty string as
    // well as for a failure.
    if (text.empty()) return nullptr;
    int w = 0, h = 0;
    // Declared outside the block below so that the default font's holder lives until DrawText is
    // done with the raw pointer taken from it.
    fonts::FontRef fallback;
    if (!font) {
        fallback = fonts::DefaultFont();
        font = fallback.get();
        if (!font) return nullptr;
    }
    if (!fonts::SizeText(font, text, w, h) || w <= 0 || h <= 0)
        return nullptr;
    auto surface = std::make_unique<CDrawSurface>();
    if (GfxFailed(surface->Create(this, w, h))) return nullptr;
    if (GfxFailed(surface->DrawText(font, text, 0, 0, background, foreground))) return nullptr;
    return surface;
}

// ---- reading back ----

bool CDisplayDevice::ReadPixels(std::vector<uint32_t>& out) {
    if (!back) return false;
    out.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(back->pixels) +
                                                            y * back->pitch);
        // The top byte of a pixel carries no colour and may hold anything after a copy, so it is
        // masked to make results comparable.
        for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = row[x] & 0x00FFFFFFu;
    }
    return true;
}

uint32_t CDisplayDevice::ReadPixel(int x, int y) {
    // A real pixel comes back with a zero top byte, so 0xFFFFFFFF cannot be mistaken for white,
    // which reads as 0x00FFFFFF.
    if (!back || x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(back->pixels) +
                                                        y * back->pitch);
    return row[x] & 0x00FFFFFFu;
}

bool CDisplayDevice::SaveBmp(const std::string& path) {
    return back && SDL_SaveBMP(back, path.c_str()) == 0;
}
