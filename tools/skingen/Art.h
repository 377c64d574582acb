#pragma once
#include <string>

#include "Canvas.h"
#include "ScreenPlan.h"
#include "TextPainter.h"
#include "Theme.h"

// The pictures of a generated skin and of the menus.

// A block of colour 0..6, cell x cell, carrying the colour's own symbol (circle, triangle,
// hollow square, diamond, cross, plus, star) so that colours never have to be told apart
// by hue alone. Corners show the well colour (block pictures have no transparent colour).
Canvas PaintBlock(const Theme& t, int cell, int colour);
// A spell block: the body of its colour (kind % 7) with the spell's own symbol, so that the
// 21 spells are told apart on the tables and in the pile.
Canvas PaintSpellBlock(const Theme& t, int cell, int kind);
// The symbol of spell `kind` (7..27) centred at (cx, cy), radius r.
Sdf SpellSymbol(int kind, float cx, float cy, float r);
// The four special pieces: small bomb, colour remover, maxi bomb, acid rain.
Canvas PaintSpecial(const Theme& t, int cell, int special);
// A table frame (the slot's first decoration) and the up, right and down ornaments.
Canvas PaintFrame(const Theme& t, const TableSize& s);
Canvas PaintOrnament(const Theme& t, const TableSize& s, int arrow);
// A skin button in state 1 normal, 2 pressed, 3 disabled.
// `caption` in place of the button's own (the full-screen button in full screen: "Window").
Canvas PaintSkinButton(const Theme& t, TextPainter& text, int button, int state, int w, int h,
                       const char* caption = nullptr);
Canvas PaintBackground(const Theme& t, TextPainter& text, const ScreenPlan& plan);

// Menu pictures into media/: a wide button with an icon and its caption, and the title.
enum MenuIcon { ICON_PLAY, ICON_PLAYERS, ICON_UNPLUG, ICON_GEAR, ICON_TROPHY, ICON_HELP,
                ICON_INFO, ICON_EXIT, ICON_HOST, ICON_JOIN, ICON_BACK, ICON_REPLAY,
                ICON_RESUME };
Canvas PaintMenuButton(TextPainter& text, const std::string& caption, MenuIcon icon, int w, int h);
Canvas PaintTitle(TextPainter& text, int w, int h);

// The symbol of colour c centred at (cx, cy), radius r.
Sdf BlockSymbol(int colour, float cx, float cy, float r);
