// SPDX-License-Identifier: GPL-3.0-or-later
// A screen drawn with the drawing toolkit alone: a background, block pictures at several
// zooms, buttons in their three states, counters and labels, the chat line and a zone.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "CButtonElement.h"
#include "CDisplayDevice.h"
#include "CInputLine.h"
#include "CMessageBoxes.h"
#include "CMessageZone.h"
#include "CSkinImage.h"
#include "CSpriteElement.h"
#include "CTextElement.h"
#include "ScreenLists.h"

namespace {

// Writes its own test pictures to a folder, loads them as images and fills a CScreenLists with
// elements that use them, then runs a frame loop over that list. BuildScreen runs after the device
// has set up its display. Each frame handles pending events, advances the elements by the time
// passed, restores lost surfaces, then clears, draws and presents. Given a frame count and a shot
// path, the program ends by itself and saves its last frame.
constexpr int SCREEN_W = 800, SCREEN_H = 600;

// The static makes the folder on the first call and keeps its name, so the pictures land in one
// place. mkdtemp writes the final name over the X characters, hence the writable array; if it
// fails, /tmp itself is used.
std::string Folder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/mivara-gfxdemo-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// A block picture: a colour with a lighter rim and a black corner (keyed away).
std::string WriteBlock(const std::string& name, int r, int g, int b, bool bmp) {
    const int n = 24;
    const std::string path = Folder() + "/" + name;
    // For a BMP this open only proves that the path can be written, and SDL_SaveBMP then opens it
    // again by name. The path is returned even when the open fails, so the caller gets no sign of
    // it.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    if (bmp) {
        std::fclose(f);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 24, SDL_PIXELFORMAT_RGB24);
        // Halving and adding 127 maps 0..255 to 127..254, so the rim still fits a byte: the red
        // block's 220, 40, 40 becomes 237, 147, 147.
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r / 2 + 127, g / 2 + 127, b / 2 + 127));
        SDL_Rect inner{3, 3, n - 6, n - 6};
        SDL_FillRect(s, &inner, SDL_MapRGB(s->format, r, g, b));
        // Filled last, because it lies over both the rim and the inner square.
        SDL_Rect corner{0, 0, 5, 5};
        SDL_FillRect(s, &corner, SDL_MapRGB(s->format, 0, 0, 0));
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }
    // In P6 the samples follow the header as raw bytes, three to a pixel with no padding at the
    // row ends, which is why the file is opened in binary mode.
    std::fprintf(f, "P6\n%d %d\n255\n", n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool rim = x < 3 || y < 3 || x >= n - 3 || y >= n - 3;
            // Corner and rim overlap, so the colour choice below asks for the corner first. Pixel
            // (4,4) is corner but not rim, and (0,10) is rim but not corner, the same shape the
            // BMP branch gets from its rectangles.
            const bool corner = x < 5 && y < 5;
            unsigned char px[3] = {static_cast<unsigned char>(corner ? 0 : rim ? r / 2 + 127 : r),
                                   static_cast<unsigned char>(corner ? 0 : rim ? g / 2 + 127 : g),
                                   static_cast<unsigned char>(corner ? 0 : rim ? b / 2 + 127 : b)};
            std::fwrite(px, 1, 3, f);
        }
    std::fclose(f);
    return path;
}

// The background as a grey Netpbm map (P2, plain samples, maxval 15): a soft gradient.
std::string WriteBackground() {
    const std::string path = Folder() + "/background.pgm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::fprintf(f, "P2\n# generated\n%d %d\n15\n", SCREEN_W, SCREEN_H);
    for (int y = 0; y < SCREEN_H; ++y) {
        // The samples run from 1 at the top left to 5 at the bottom right, where 1398 * 5 / 1400
        // rounds down to 4. None is 0, so the background has no pure black, the colour keyed away
        // in the blocks.
        for (int x = 0; x < SCREEN_W; ++x) std::fprintf(f, "%d ", 1 + (x + y) * 5 / (SCREEN_W + SCREEN_H));
        std::fputc('\n', f);
    }
    std::fclose(f);
    return path;
}

// Leaves a magenta frame two pixels wide around the body. The image made from this file must be
// given the same magenta as its key, as BuildScreen does, or the frame would show.
std::string WriteButton(const std::string& name, int r, int g, int b) {
    const std::string path = Folder() + "/" + name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 90, 30, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));  // keyed
    SDL_Rect body{2, 2, 86, 26};
    SDL_FillRect(s, &body, SDL_MapRGB(s->format, r, g, b));
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// The demo's moving part: a block pulsing in one of the three zoomed blits.
class CPulse : public CScreenElement {
public:
    // A fixed zoom of 0..100 stands still; -1 pulses.
    CPulse(CSkinImage* picture, int x, int y, int kind, int fixedZoom = -1)
        : picture(picture), x(x), y(y), kind(kind), fixedZoom(fixedZoom) {}
    // Adds up real time rather than frames, so the pulse keeps its speed at any frame rate.
    void Update(double seconds) override { clock += seconds; }
    void Attach(CDisplayDevice*) override {}
    // The object deletes itself, so it must come from new and must not be touched after this call.
    // The protected destructor keeps other code from deleting it directly or putting one on the
    // stack.
    void Release() override { delete this; }
    GfxResult Draw() override {
        // The absolute cosine stays within 0..1, so the zoom stays within 0..100, and a pulse
        // lasts a third of pi, about 1.05 seconds. kind also shifts the phase: at clock 0, kind 0
        // gives 100, kind 1 gives 54 and kind 2 gives 41.
        const int zoom = fixedZoom >= 0 ? fixedZoom
                                        : static_cast<int>(std::fabs(std::cos(3 * clock + kind)) * 100);
        if (kind == 0) return picture->DrawZoomed(x, y, zoom);
        if (kind == 1) return picture->DrawZoomedY(x, y, zoom);
        return picture->DrawZoomedX(x, y, zoom);
    }
    // Creating and restoring have nothing to do, as the element has no surface of its own and
    // draws through the picture.
    GfxResult Create() override { return GFX_OK; }
    GfxResult Restore() override { return GFX_OK; }

protected:
    ~CPulse() override = default;

private:
    // Borrowed: this class does not release it, so it must stay alive as long as the element is
    // drawn.
    CSkinImage* picture;
    int x, y, kind, fixedZoom;
    double clock = 0;
};

CTextElement* Label(CScreenLists& lists, const std::string& text, int x, int y, int32_t colour,
                    const std::string& face, int size, bool bold = false, bool italic = false) {
    auto* t = AddToDrawList(lists, MakeElement<CTextElement>(), true);
    // Hands over italic before bold, the reverse of Label's own parameters. Both are bool, so a
    // swapped pair would compile without a word.
    t->SetFont("NULL", face, size, italic, bold);
    t->SetColour(colour);
    t->SetText(text);
    t->SetPosition(x, y);
    t->Create();
    t->SetVisible(true);
    return t;
}

void BuildScreen(CScreenLists& lists) {
    auto* background = RegisterImage(lists, MakeElement<CSkinImage>(WriteBackground(), 0));
    auto* back = AddToDrawList(lists, MakeElement<CSpriteElement>(background, 0, 0), false);
    back->SetVisible(true);

    const int colours[7][3] = {{220, 40, 40}, {40, 200, 60}, {50, 90, 230}, {230, 210, 40},
                               {200, 60, 210}, {40, 210, 210}, {240, 140, 30}};
    CSkinImage* blocks[7];
    // Even numbers become .BMP files and odd ones .ppm. The test on i appears in both the name and
    // the bmp flag, and the two must agree, since the flag decides the format that is written.
    for (int i = 0; i < 7; ++i)
        blocks[i] = RegisterImage(
            lists, MakeElement<CSkinImage>(WriteBlock("p" + std::to_string(i) + (i % 2 ? ".ppm" : ".BMP"),
                                                      colours[i][0], colours[i][1], colours[i][2], i % 2 == 0),
                                           0));
    // A table of 7 x 15 blocks, the bottom rows filled.
    const int tableX = 40, tableY = 60;
    for (int row = 6; row < 15; ++row)
        for (int col = 0; col < 7; ++col) {
            // Leaves holes in rows 6 to 9 and fills the rows below completely. Row 6 covers the
            // numbers 42 to 48, so its one hole is at 45, column 3.
            if ((row * 7 + col) % 5 == 0 && row < 10) continue;
            // One column adds 5 and one row adds 3, modulo 7, so direct neighbours get different
            // pictures: row 6 starts with 4, then 2. The step of 26 leaves two pixels between
            // blocks 24 wide.
            auto* s = AddToDrawList(lists, MakeElement<CSpriteElement>(blocks[(row * 3 + col * 5) % 7],
                                                                       tableX + col * 26, tableY + row * 26),
                                    true);
            s->SetVisible(true);
        }
    // Zoomed blocks: fixed zooms, and pulsing ones on each axis.
    const int zooms[] = {100, 75, 50, 25, 0};
    // Passing a zoom from 0 to 100 makes CPulse stand still, so each block matches the percentage
    // written above it.
    for (int i = 0; i < 5; ++i) {
        Label(lists, std::to_string(zooms[i]) + "%", 300 + i * 40, 60, MakeColour(255, 255, 255), "DejaVu Sans", 12);
        auto* p = AddToDrawList(lists, MakeElement<CPulse>(blocks[i], 300 + i * 40, 80, 0, zooms[i]), true);
        p->SetVisible(true);
    }
    // kind selects the blit and the phase, so the six blocks of a row pulse together while the
    // three rows are out of step.
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < 6; ++i) {
            auto* p = AddToDrawList(lists, MakeElement<CPulse>(blocks[(i + kind) % 7], 300 + i * 32,
                                                               140 + kind * 40, kind),
                                    true);
            p->SetVisible(true);
        }
    // A block half past the right edge: not drawn at all.
    AddToDrawList(lists, MakeElement<CSpriteElement>(blocks[0], SCREEN_W - 12, 300), true)->SetVisible(true);

    // Buttons: normal, pressed, disabled (no disabled picture: the normal one shows).
    CSkinImage* normal = RegisterImage(lists, MakeElement<CSkinImage>(WriteButton("b1.bmp", 60, 120, 200),
                                                                      MakeColour(255, 0, 255)));
    CSkinImage* pressed = RegisterImage(lists, MakeElement<CSkinImage>(WriteButton("b2.bmp", 30, 60, 120),
                                                                       MakeColour(255, 0, 255)));
    const char* captions[] = {"Launch", "Window", "Older"};
    // A caption is a separate label, 15 pixels right of its button's corner and 5 below it. Both
    // positions repeat the step of 45, so moving a button means moving its label too.
    for (int i = 0; i < 3; ++i) {
        auto* b = AddToDrawList(lists, MakeElement<CButtonElement>(), true);
        b->SetPictures(normal, pressed, nullptr);
        b->SetPosition(560, 60 + i * 45);
        b->SetMessage(0x8005, 8 - i, 0);
        // The loop index doubles as the state, so the three buttons show states 0, 1 and 2 from
        // top to bottom.
        b->SetState(i);
        b->SetVisible(true);
        RegisterButton(lists, b);
        Label(lists, captions[i], 575, 65 + i * 45, MakeColour(255, 255, 255), "DejaVu Sans", 18, true);
    }

    // Counters and labels.
    Label(lists, "001250", 300, 300, MakeColour(255, 230, 80), "DejaVu Sans Mono", 32, true);
    Label(lists, "000640", 300, 340, MakeColour(120, 255, 120), "DejaVu Sans Mono", 24);
    Label(lists, "Crazy bloX", 300, 380, MakeColour(255, 90, 90), "DejaVu Serif", 20, false, true);
    Label(lists, "invisible black text", 300, 410, MakeColour(0, 0, 0), "DejaVu Sans", 16);
    Label(lists, "default font (no face)", 300, 430, MakeColour(200, 200, 255), "NULL", 0);

    // The chat zone and the entry line.
    auto* zone = AddToDrawList(lists, MakeElement<CMessageZone>(6, 16, true), true);
    zone->SetFont("NULL", "DejaVu Sans", 14, false, false);
    zone->SetPosition(40, 540);
    zone->SetMaxWidth(300);
    zone->AddLine("Welcome to Mivara", MakeColour(255, 255, 120));
    zone->AddLine("anna: a line long enough to wrap before the last blank that fits the zone",
                  MakeColour(255, 255, 255));
    zone->AddLine("Combo !", MakeColour(120, 255, 255));
    auto* line = AddToDrawList(lists, MakeElement<CInputLine>(MakeColour(255, 255, 255)), true);
    line->SetFont("NULL", "DejaVu Sans", 16, false, false);
    line->SetPosition(40, 565);
    line->SetMaxWidth(200);
    line->SetMaxCharacters(128);
    line->Create();
    line->SetFocus(true);
    line->SetVisible(true);
    // The text has 40 characters, well under the limit of 128, so what it puts to the test is the
    // width of 200 pixels and not the count.
    for (const char* c = "typing more than the entry line can show"; *c; ++c) line->OnCharacter(*c);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        // An option that comes last without its value is passed over, as is an unknown one. atoi
        // gives 0 for text that is no number, which means running until the window is closed.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) shot = argv[++i];
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "mivara-gfxdemo: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Mivara drawing demo", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 900, 660, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "mivara-gfxdemo: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        // The inner block ends the lives of these three before the window is destroyed. They go in
        // reverse order, so the device, built on the lists and the boxes, goes first.
        CMessageBoxes boxes;
        CScreenLists lists;
        CDisplayDevice device(lists, boxes);
        device.SetScreenSize(SCREEN_W, SCREEN_H);
        // The reasons for a failure are left in boxes, so they are drained to stderr here, and the
        // program still passes through the clean-up at the end.
        if (GfxFailed(device.InitDisplay(window, true))) {
            CMessageBoxes::Box box;
            while (boxes.TakeNext(box)) std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
            status = 1;
        } else {
            BuildScreen(lists);
            bool running = true;
            Uint32 last = SDL_GetTicks();
            for (int n = 0; running && (frames == 0 || n < frames); ++n) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    // Only clears the flag: the events still waiting are handled and the current
                    // frame is finished before the loop ends.
                    if (e.type == SDL_QUIT) running = false;
                    if (e.type == SDL_WINDOWEVENT) device.UpdateBounds();
                    device.HandleEvent(e);
                }
                const Uint32 now = SDL_GetTicks();
                // Unsigned subtraction gives the right span even when the tick counter wraps
                // round. Dividing by 1000.0 keeps the fraction, so 16 ms becomes 0.016 seconds
                // instead of 0.
                UpdateDrawList(lists, (now - last) / 1000.0);
                last = now;
                // Comes before the clearing and drawing, so that the frame is not drawn onto
                // surfaces that have been lost.
                if (device.TestCooperativeLevel() == GFX_SURFACE_LOST) device.RestoreSurfaces();
                device.Clear(0);
                lists.drawList.ForEach([](CScreenElement* el) {
                    if (el->IsVisible()) el->Draw();
                });
                // Taken once the frame is fully drawn and before it is presented. With --frames 3
                // this is the pass with n = 2; without a frame count there is no last frame to
                // save, and --shot has no effect.
                if (!shot.empty() && frames > 0 && n == frames - 1) device.SaveBmp(shot);
                device.Present();
                // Gives up the processor between frames and holds the loop to about 125 passes a
                // second at most.
                SDL_Delay(8);
            }
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
