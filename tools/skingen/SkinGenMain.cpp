// SPDX-License-Identifier: GPL-3.0-or-later
// mivara-skingen SKINS MEDIA FONTS: paints the game's own skins into SKINS/<name>/ and the
// menu pictures into MEDIA/, with the DejaVu fonts found in FONTS.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Art.h"
#include "IniWriter.h"
#include "ScreenPlan.h"

namespace {

const Rgba KEY = Hex(0xFF00FF);  // the colour key the skin.ini files name

// A failed write is reported on stderr and returned as false, not treated as fatal, so callers can
// carry on with the remaining pictures and fold the result into their own.
bool Save(const Canvas& c, const std::filesystem::path& path, const Rgba* key = nullptr,
          Rgba matte = Rgba{0, 0, 0, 1}) {
    if (c.SaveBmp(path.string(), key, matte)) return true;
    std::fprintf(stderr, "mivara-skingen: cannot write %s: %s\n", path.c_str(), SDL_GetError());
    return false;
}

// The layout is planned first, so a theme that cannot be laid out returns before any folder or
// file is made. After that every file is attempted, and one failure makes the result false.
bool MakeSkin(const Theme& t, TextPainter& text, const std::filesystem::path& skins) {
    std::string error;
    const ScreenPlan plan = PlanScreen(t, error);
    if (!error.empty()) {
        std::fprintf(stderr, "mivara-skingen: %s: %s\n", t.name.c_str(), error.c_str());
        return false;
    }
    const std::filesystem::path dir = skins / t.name;
    // Has to come before the first write; missing parent folders are made too, and an existing
    // folder is accepted.
    std::filesystem::create_directories(dir);
    bool ok = WriteSkinIni(plan, t.name, (dir / "skin.ini").string());
    // Save stands left of && here and below: with ok first, one failure would short-circuit and
    // skip painting all later pictures.
    ok = Save(PaintBackground(t, text, plan), dir / plan.background.file) && ok;
    // z picks the entry of t.sizes and also goes into the file names, so SIZE_SETS must not exceed
    // the three sizes a theme holds.
    for (int z = 0; z < SIZE_SETS; ++z) {
        const TableSize& s = t.sizes[z];
        for (int colour = 0; colour < 7; ++colour) {
            ok = Save(PaintBlock(t, s.cell, colour), dir / BlockFile(z, colour)) && ok;
        }
        for (int k = 0; k < 4; ++k) ok = Save(PaintSpecial(t, s.cell, k), dir / SpecialFile(z, k)) && ok;
        // Kinds start at FIRST_SPELL_PICTURE, not zero, and the same number goes to the painter
        // and the file name; the painter derives the block colour from it as kind % 7.
        for (int kind = FIRST_SPELL_PICTURE; kind < FIRST_SPELL_PICTURE + SPELL_PICTURES; ++kind)
            ok = Save(PaintSpellBlock(t, s.cell, kind), dir / SpellFile(z, kind)) && ok;
        // Arrow number 0 holds the table frame; the ornaments are saved under the ARROW_ numbers.
        ok = Save(PaintFrame(t, s), dir / ArrowFile(z, 0), &KEY, t.panel) && ok;
        for (int arrow : {ARROW_UP, ARROW_RIGHT, ARROW_DOWN}) {
            // The blend weight follows the ornament's place on the frame: 0.1 for up, 0.5 for
            // right, 0.9 for down.
            const Rgba matte = Mix(t.frameLight, t.frameDark, arrow == ARROW_UP ? 0.1f : arrow == ARROW_DOWN ? 0.9f : 0.5f);
            ok = Save(PaintOrnament(t, s, arrow), dir / ArrowFile(z, arrow), &KEY, matte) && ok;
        }
    }
    for (int b = 0; b < SKIN_BUTTONS; ++b) {
        const Box& box = plan.buttonBoxes[b];
        for (int state = 1; state <= 3; ++state) {
            // The cast drops fractions, so a box 90.7 wide gives a picture 90 wide.
            ok = Save(PaintSkinButton(t, text, b, state, int(box.Width()), int(box.Height())),
                      dir / ButtonFile(b, state), &KEY, t.panel) && ok;
        }
    }
    const Box& full = plan.buttonBoxes[FULLSCREEN_BUTTON];
    const SkinButton& fullButton = plan.buttons[FULLSCREEN_BUTTON];
    // The full-screen button gets a second set captioned "Window", in the normal and pressed
    // states only, under names taken from the plan instead of ButtonFile.
    for (int state = 1; state <= 2; ++state)
        ok = Save(PaintSkinButton(t, text, FULLSCREEN_BUTTON, state, int(full.Width()), int(full.Height()), "Window"),
                  dir / (state == 1 ? fullButton.windowFile1 : fullButton.windowFile2), &KEY, t.panel) && ok;
    return ok;
}

bool MakeMenus(TextPainter& text, const std::filesystem::path& media) {
    std::filesystem::create_directories(media);
    struct Entry {
        const char* file;
        const char* caption;
        MenuIcon icon;
    };
    const Entry entries[] = {
        {"m_single.bmp", "Single Player", ICON_PLAY}, {"m_multi.bmp", "Multiplayer", ICON_PLAYERS},
        {"m_disconnect.bmp", "Disconnect", ICON_UNPLUG}, {"m_options.bmp", "Options", ICON_GEAR},
        {"m_high.bmp", "High Scores", ICON_TROPHY},   {"m_aide.bmp", "Help", ICON_HELP},
        {"m_about.bmp", "About", ICON_INFO},          {"m_exit.bmp", "Exit", ICON_EXIT},
        {"m_replays.bmp", "Replays", ICON_REPLAY},    {"m_resume.bmp", "Resume", ICON_RESUME},
        {"m_host.bmp", "Host Game", ICON_HOST},        {"m_join.bmp", "Join Game", ICON_JOIN},
        {"m_back.bmp", "Back", ICON_BACK},
    };
    bool ok = true;
    for (const Entry& e : entries) {
        ok = Save(PaintMenuButton(text, e.caption, e.icon, 360, 44), media / e.file) && ok;
    }
    return Save(PaintTitle(text, 380, 150), media / "title.bmp") && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mivara-skingen SKINS-FOLDER MEDIA-FOLDER FONT-FOLDER\n");
        return 2;
    }
    // Flag 0 starts no subsystem, as no window or sound is opened here.
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "mivara-skingen: %s\n", SDL_GetError());
        return 1;
    }
    bool ok = false;
    {
        // The inner block ends the painter's life before TTF_Quit, since SDL_ttf fonts must not be
        // closed after it.
        TextPainter text(argv[3]);
        // Measuring at size 12 makes the painter use a font now; a height of 0 counts as a missing
        // one.
        if (!text.Ready() || text.TextHeight(12, false) == 0) {
            std::fprintf(stderr, "mivara-skingen: no DejaVu Sans in %s\n", argv[3]);
        } else {
            ok = MakeSkin(DaylightTheme(), text, argv[1]);
            ok = MakeSkin(NightTheme(), text, argv[1]) && ok;
            ok = MakeMenus(text, argv[2]) && ok;
        }
    }
    TTF_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
