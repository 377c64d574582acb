// SPDX-License-Identifier: GPL-3.0-or-later
// The skins the build paints: every key filled, every picture there, and in every layout
// each table, label, zone, counter and button on the screen and clear of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CSkin.h"
#include "SkinCheck.h"
#include "SpellCatalogue.h"

namespace {

// Judges the skins by arithmetic alone, without drawing anything. The fixture loads the skin named
// by the test parameter, and the helpers turn its coordinates, font sizes and BMP headers into
// rectangles in screen pixels. One helper gathers what all layouts share and another what a single
// table needs; the layout test pools both for each player count and compares them pair by pair.
// The helpers report no errors themselves: an unreadable picture becomes an empty rectangle, which
// the tests have to notice.
const char* const SKINS[] = {"Mivara 800-600", "Mivara 1024-768 Night"};
// Every player count: those without a layout of their own borrow the next larger one.
const int32_t TABLE_COUNTS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Text is reckoned generously: a character as wide as 0.62 of the font's height (DejaVu
// Sans digits take about 0.55), names as 8 characters, player lines as 20.
constexpr double CHAR_WIDTH = 0.62;
constexpr int NAME_CHARS = 8;
constexpr int PLAYER_LINE_CHARS = 20;

// A half-open area: x1 and y1 are the first pixels outside it. Neighbours that only touch
// therefore do not overlap: 0 to 10 and 10 to 20 fail the test 10 < 10.
struct Rect {
    std::string what;
    int x0, y0, x1, y1;
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Inside(const Rect& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
    // The smallest rectangle around both, so it also covers any gap between them. It keeps the
    // name of the left operand, which is why callers set 'what' again afterwards.
    Rect Union(const Rect& o) const {
        return {what, std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.what << " [" << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1 << ")";
}

// Width and height from a BMP's header; 0 x 0 when it is missing or not a BMP.
std::pair<int, int> BmpSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[26] = {};
    // The 26 bytes reach just to the end of the height field, so a file cut off before that counts
    // as no picture.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[0] != 'B' || h[1] != 'M') return {0, 0};
    int32_t w, ht;
    // Copied rather than read through a cast pointer, because offset 18 is not aligned for a
    // 32-bit integer. The bytes are taken in the machine's own order, which must be little-endian
    // as in the file.
    std::memcpy(&w, h + 18, 4);
    std::memcpy(&ht, h + 22, 4);
    // A BMP stored top row first has a negative height.
    return {w, std::abs(ht)};
}

Rect Picture(const CSkin& skin, const std::string& what, const std::string& file, int x, int y) {
    const auto [w, h] = BmpSize(skin.SkinFilePath(file));
    return {what, x, y, x + w, y + h};
}

// Rounds the width up: 6 characters at size 20 are 74.4 pixels and take 75. The height is one line
// of the font's size, so callers add further rows themselves.
Rect Text(const std::string& what, int x, int y, int size, size_t chars) {
    return {what, x, y, x + static_cast<int>(std::ceil(chars * CHAR_WIDTH * size)), y + size};
}

// Any spell may be the one named on the screen, so the longest name decides the width to keep
// free. The length is in bytes.
size_t LongestSpellName() {
    size_t longest = 0;
    for (const SpellInfo& s : SpellTable()) longest = std::max(longest, std::strlen(s.name));
    return longest;
}

// What every layout shows: counters, held spells, chat, players, buttons.
std::vector<Rect> ScreenElements(const CSkin& skin) {
    std::vector<Rect> r;
    // Room for six characters; a longer number would reach past the area checked here.
    r.push_back(Text("score", skin.score.x, skin.score.y, skin.score.font.size, 6));
    r.push_back(Text("credit", skin.credit.x, skin.credit.y, skin.credit.font.size, 6));
    r.push_back(Text("spell name", skin.pname.x, skin.pname.y, skin.pname.font.size, LongestSpellName()));
    const SkinSizeSet& pileSet = skin.SizeSet(skin.pile.ppilemode);
    const Rect newest = Picture(skin, "pile", pileSet.blockFiles[0], skin.pile.ppilex, skin.pile.ppiley);
    // The pile grows upwards from its newest block. With ppilemax 10 and blocks 20 high, its top
    // lies 180 pixels above the newest block's.
    r.push_back(newest.Union({"pile", newest.x0, newest.y0 - (skin.pile.ppilemax - 1) * pileSet.yspaccing,
                              newest.x1, newest.y1}));
    const SkinChatText& entry = skin.chattext;
    r.push_back({"chat entry", entry.posx, entry.posy, entry.posx + entry.maxlenght,
                 entry.posy + entry.font.size});
    const SkinChatZone& chat = skin.chatzone;
    // posy is the lowest row and the others stand above it: 5 rows spaced 12 apart start 48 pixels
    // higher. maxlenght is a width in pixels here, not a number of characters.
    r.push_back({"chat zone", chat.posx, chat.posy - (chat.nbrrow - 1) * chat.spacing,
                 chat.posx + chat.maxlenght, chat.posy + chat.font.size});
    const SkinConnectedZone& players = skin.connectedzone;
    Rect line = Text("players zone", players.posx, players.posy, players.font.size, PLAYER_LINE_CHARS);
    // Unlike the chat, this list runs downwards from posy, so the further rows extend the bottom
    // edge.
    line.y1 += (players.nbrrow - 1) * players.spacing;
    r.push_back(line);
    for (int b = 0; b < SKIN_BUTTONS; ++b) {
        const SkinButton& button = skin.buttons[b];
        r.push_back(Picture(skin, "button " + std::to_string(b), button.file1, button.posx, button.posy));
    }
    return r;
}

// One slot: its grid of 7 x 15 blocks, its labels, its decorations, and the preview for
// the local slot. 'all' is their union.
struct SlotRects {
    Rect all, grid, name, tabnum;
    std::vector<Rect> decorations;
    std::vector<Rect> extra;  // the local slot's preview
};

// n is the number of tables in the layout and s the slot counted from 0; the names in failure
// messages count from 1.
SlotRects Slot(const CSkin& skin, int32_t n, int32_t s) {
    const SkinSlot& slot = skin.LayoutSlot(n, s);
    const SkinSizeSet& z = skin.SizeSet(slot.mode);
    const std::string id = std::to_string(n) + "p slot " + std::to_string(s + 1) + " ";
    SlotRects r;
    // Two opposite corner cells are enough: their union spans the 7 columns and 15 rows between
    // them.
    const Rect first = Picture(skin, id, z.blockFiles[0], skin.LayoutCellX(n, s, 0), skin.LayoutCellY(n, s, 0));
    const Rect last = Picture(skin, id, z.blockFiles[0], skin.LayoutCellX(n, s, 6), skin.LayoutCellY(n, s, 14));
    r.grid = first.Union(last);
    r.grid.what = id + "grid";
    r.name = Text(id + "name", slot.x + z.name.x, slot.y + z.name.y, z.name.font.size, NAME_CHARS);
    // The label is as wide as its own number: slot index 8 shows "9", one character, and index 9
    // shows "10", two.
    r.tabnum = Text(id + "table number", slot.x + z.tabnum.x, slot.y + z.tabnum.y, z.tabnum.font.size,
                    std::to_string(s + 1).size());
    r.all = r.grid.Union(r.name).Union(r.tabnum);
    for (int a = 0; a < SKIN_ARROWS; ++a) {
        const SkinArrow& arrow = z.arrows[a];
        if (!arrow.Given()) continue;
        r.decorations.push_back(Picture(skin, id + "arrow " + std::to_string(a), arrow.file,
                                        slot.x + arrow.x, slot.y + arrow.y));
        r.all = r.all.Union(r.decorations.back());
    }
    if (s == 0) {
        const int x = slot.x + z.futurx, y = slot.y + z.futury;
        const Rect bottom = Picture(skin, id + "preview", z.blockFiles[0], x, y);
        // The preview is three blocks high, and futury places the lowest: with blocks 20 high it
        // runs from y - 40 to y + 20. It stays out of 'all' so that it is also checked against its
        // own table.
        r.extra.push_back(bottom.Union({"", x, y - 2 * z.yspaccing, x, y}));
    }
    r.all.what = id + "table";
    return r;
}

class GeneratedSkins : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        skin.SelectSkin(GetParam());
        skin.LoadSkin(GetParam());
        // A failure here keeps the test body from running on a skin that was not read.
        ASSERT_GT(skin.general.screenx, 0) << "no skin.ini at " << skin.IniPath();
    }
    CSkin skin{MIVARA_RUNTIME_DIR};
};

TEST_P(GeneratedSkins, EveryPictureAndFontIsThere) {
    auto exists = [&](const std::string& file) {
        const auto [w, h] = BmpSize(skin.SkinFilePath(file));
        return w > 0 && h > 0;
    };
    const auto [bw, bh] = BmpSize(skin.SkinFilePath(skin.background.file));
    EXPECT_EQ(bw, skin.general.screenx);
    EXPECT_EQ(bh, skin.general.screeny);
    for (const SkinButton& b : skin.buttons) {
        EXPECT_TRUE(b.present);
        EXPECT_NE(b.colorkey, NO_COLOUR_KEY);
        for (const std::string* f : {&b.file1, &b.file2, &b.file3}) EXPECT_TRUE(exists(*f)) << *f;
        // Two missing files would both measure 0 x 0 and pass as equal, so the existence check
        // above has to come with this one.
        EXPECT_EQ(BmpSize(skin.SkinFilePath(b.file1)), BmpSize(skin.SkinFilePath(b.file3)));
    }
    for (const SkinSizeSet& z : skin.sizeSets) {
        for (const std::string& f : z.blockFiles) {
            EXPECT_TRUE(exists(f)) << f;
            // A block exactly as large as the cell spacing leaves neither gaps nor overlaps in the
            // grid.
            EXPECT_EQ(BmpSize(skin.SkinFilePath(f)), std::make_pair(z.xspaccing, z.yspaccing)) << f;
        }
        for (const std::string& f : z.specialFiles) EXPECT_TRUE(exists(f)) << f;
        for (const SkinArrow& a : z.arrows) EXPECT_TRUE(exists(a.file)) << a.file;
        EXPECT_TRUE(z.name.show);
        EXPECT_TRUE(z.tabnum.show);
    }
    for (const SkinFont* f : {&skin.score.font, &skin.credit.font, &skin.pname.font, &skin.chattext.font,
                              &skin.chatzone.font, &skin.connectedzone.font, &skin.sizeSets[0].name.font,
                              &skin.sizeSets[2].tabnum.font}) {
        EXPECT_EQ(f->font, "DejaVu Sans");
        EXPECT_GT(f->size, 0);
    }
}

TEST_P(GeneratedSkins, PassTheChecksEverySkinGoesThrough) {
    EXPECT_EQ(SkinRefusal(skin), "");
}

TEST_P(GeneratedSkins, LayoutsLieOnTheScreenWithoutOverlapping) {
    const Rect screen{"screen", 0, 0, skin.general.screenx, skin.general.screeny};
    for (int32_t n : TABLE_COUNTS) {
        std::vector<Rect> apart = ScreenElements(skin);  // pairwise disjoint
        for (int32_t s = 0; s < n; ++s) {
            const SlotRects slot = Slot(skin, n, s);
            EXPECT_FALSE(slot.grid.Overlaps(slot.name)) << slot.grid << " / " << slot.name;
            EXPECT_FALSE(slot.grid.Overlaps(slot.tabnum)) << slot.grid << " / " << slot.tabnum;
            EXPECT_FALSE(slot.name.Overlaps(slot.tabnum)) << slot.name << " / " << slot.tabnum;
            for (const Rect& d : slot.decorations) {
                // An arrow may cover the grid only within the bounds of the first one given. That
                // first one lies inside itself, so it always passes. front() is valid because this
                // loop runs only when there are decorations.
                EXPECT_FALSE(d.Overlaps(slot.grid) && !d.Inside(slot.decorations.front()))
                    << d << " covers " << slot.grid;
            }
            // The table goes in as one rectangle, since its own parts overlap the union; they were
            // compared with each other above.
            apart.push_back(slot.all);
            apart.insert(apart.end(), slot.extra.begin(), slot.extra.end());
        }
        for (size_t i = 0; i < apart.size(); ++i) {
            EXPECT_TRUE(apart[i].Inside(screen)) << n << " tables: " << apart[i] << " leaves the screen";
            // Catches a missing picture, whose empty rectangle could otherwise lie on the screen
            // unnoticed.
            EXPECT_GT(apart[i].x1, apart[i].x0) << apart[i];
            // Starting at i + 1 compares each pair once and nothing with itself.
            for (size_t j = i + 1; j < apart.size(); ++j) {
                EXPECT_FALSE(apart[i].Overlaps(apart[j])) << n << " tables: " << apart[i] << " / " << apart[j];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltSkins, GeneratedSkins, ::testing::ValuesIn(SKINS),
                         [](const auto& info) {
                             std::string n = info.param;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "Mivara 800-600" becomes "Mivara_800_600". Skins that
                             // differ only in punctuation would end up with the same name, which
                             // it refuses. The cast matters because isalnum is undefined for
                             // negative values.
                             for (char& c : n) c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
