/*
 * Writes small skin.ini files into a temporary program folder, lets CSkin read them and compares
 * its members with the expected values. Tests of section values go through LoadSkin, while those
 * of skin names and screen sizes use SelectSkin or SelectSkinForDesktop, which already fill the
 * general sizes. The fixture gives each test its own root, so skin names can be reused between
 * tests. What happens to absent, malformed or out-of-range values is checked as closely as the
 * good ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "CSkin.h"
#include "SkinFixture.h"
#include "SpellCatalogue.h"

namespace {
// Packs red into the lowest byte, then green, then blue: Rgb(0, 0, 255) is 255 * 65536 = 16711680.
// Nothing is masked, so each argument must already be within 0 to 255.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r + 256 * g + 65536 * b; }
}  // namespace

using SkinReading = SkinFolderTest;

TEST_F(SkinReading, ColourRule) {
    WriteSkin("c", "[colours]\n"
                   "red=255,0,0\n"
                   "short=0,128\n"
                   "wrap=300,0,0\n"
                   "signs= 12 , +3,-1\n"
                   "junk=abc,7x,9\n"
                   "extra=1,2,3,4\n"
                   "empty=\n"
                   "magic=orvane\n"
                   "upper=Orvane\n"
                   "big=4294967551,0,0\n");
    CSkin skin(root);
    skin.LoadSkin("c");
    const uint32_t def = Rgb(1, 2, 3);
    // Each part keeps only its low eight bits: 300 becomes 300 - 256 = 44, -1 becomes 255, and
    // 4294967551, which is 2^32 + 255, becomes 255. A missing part or one without digits is 0, and
    // 7x is 7. An empty value is black, not the default. The word orvane gives the default in
    // lower case only; Orvane is read as a number and ends up black.
    const struct {
        const char* key;
        uint32_t expected;
    } cases[] = {
        {"red", Rgb(255, 0, 0)},   {"short", Rgb(0, 128, 0)}, {"wrap", Rgb(44, 0, 0)},
        {"signs", Rgb(12, 3, 255)}, {"junk", Rgb(0, 7, 9)},    {"extra", Rgb(1, 2, 3)},
        {"empty", 0},               {"magic", def},            {"upper", 0},
        {"big", Rgb(255, 0, 0)},    {"absent", def},
    };
    for (const auto& c : cases) {
        // The file says [colours] and the call says Colours, so the section's letter case is
        // exercised as well.
        EXPECT_EQ(skin.ReadColour("Colours", c.key, def), c.expected) << c.key;
    }
}

TEST_F(SkinReading, FlagRule) {
    WriteSkin("f", "[flags]\na=TRUE\nb=true\nc=True\nd= tRuE \ne=1\nf=yes\ng=FALSE\nh=TRUE!\n");
    CSkin skin(root);
    skin.LoadSkin("f");
    // Only the word TRUE switches a flag on, in any letter case and with blanks around it. The
    // whole value has to match: 1, yes and TRUE! are all off.
    for (const char* on : {"a", "b", "c", "d"}) EXPECT_EQ(skin.ReadFlag("flags", on, 0), 1) << on;
    for (const char* off : {"e", "f", "g", "h", "absent"}) {
        EXPECT_EQ(skin.ReadFlag("flags", off, 0), 0) << off;
    }
}

TEST_F(SkinReading, EmptyFileKeepsEveryDefault) {
    WriteSkin("empty", "");
    CSkin skin(root);
    skin.LoadSkin("empty");
    // Pictures default to "noname" and fonts to "NULL". SkinFilePath turns both words into an
    // empty path, so they can stand for "no file".
    EXPECT_EQ(skin.background.file, "noname");
    EXPECT_EQ(skin.score.font.font, "NULL");
    EXPECT_EQ(skin.score.font.file, "NULL");
    EXPECT_EQ(skin.score.font.size, 0);
    EXPECT_EQ(skin.credit.color[3], WHITE_COLOUR);
    EXPECT_EQ(skin.chatzone.spacing, 10);
    EXPECT_EQ(skin.chatzone.nbrrow, 10);
    EXPECT_EQ(skin.connectedzone.nbrrow, 10);
    EXPECT_EQ(skin.pile.ppilex, 10);
    EXPECT_EQ(skin.pile.ppiley, 10);
    EXPECT_EQ(skin.pile.ppilemax, 10);
    EXPECT_EQ(skin.pile.ppilemode, SIZE_SMALL);  // the default 10 names no size set
    for (const SkinButton& b : skin.buttons) {
        EXPECT_FALSE(b.present);
        // -1 is the mark for a button without a position, which is why 0 remains usable as a real
        // coordinate.
        EXPECT_EQ(b.posx, -1);
    }
    for (const SkinSizeSet& z : skin.sizeSets) {
        EXPECT_EQ(z.xspaccing, 10);
        EXPECT_EQ(z.yspaccing, 10);
        EXPECT_EQ(z.blockFiles[6], "noname");
        EXPECT_EQ(z.specialFiles[3], "noname");
        EXPECT_FALSE(z.arrows[ARROW_LEFT].Given());
        EXPECT_EQ(z.arrows[ARROW_DOWN].colorkey, NO_COLOUR_KEY);
        EXPECT_FALSE(z.name.show);
        EXPECT_EQ(z.tabnum.color, WHITE_COLOUR);
    }
    // A slot the file never mentions still names a valid size set, so it can index sizeSets.
    EXPECT_EQ(skin.LayoutSlot(16, 15).mode, SIZE_BIG);
}

TEST_F(SkinReading, ValuesOfEverySectionReachTheirMembers) {
    // The keys must keep the spellings the reader looks for, such as maxlenght and xspaccing; a
    // corrected spelling here would go unread and leave the default in place.
    WriteSkin("full", "[background]\nfile=back.bmp\nposx=3\nposy=4\n"
                      "[general]\nscreenx=640\nscreeny=480\nscorex=5\nscorefont=DejaVu Sans\nscorefile=my.ttf\n"
                      "scoresize=20\nscorebold=true\nscorecolor=1,2,3\n"
                      "creditcolor4=0,0,255\npnamecolor2=9,9,9\npnameitalic=TRUE\n"
                      "[chattext]\nmaxlenght=300\nfont=Mono\nfontsize=11\n"
                      "[chatzone]\nposy=500\ngamecolor=255,255,0\nfontbold=TRUE\n"
                      "[connectedzone]\ncolor=0,255,0\nspacing=14\n"
                      "[medium]\nstartx=2\nxspaccing=16\np3=m3.bmp\nsp0=ms0.bmp\nfuturx=-40\n"
                      "upfile=up.bmp\nupcolorkey=255,0,255\nupx=7\nupy=-9\n"
                      "nameshow=TRUE\nnamey=-20\nnamefont=Serif\ntabnumshow=TRUE\ntabnumsize=9\n");
    CSkin skin(root);
    skin.LoadSkin("full");
    EXPECT_EQ(skin.general.screenx, 640);
    EXPECT_EQ(skin.general.screeny, 480);
    EXPECT_EQ(skin.background.file, "back.bmp");
    EXPECT_EQ(skin.background.posy, 4);
    EXPECT_EQ(skin.score.x, 5);
    EXPECT_EQ(skin.score.font.font, "DejaVu Sans");
    EXPECT_EQ(skin.score.font.file, "my.ttf");
    EXPECT_EQ(skin.score.font.size, 20);
    EXPECT_TRUE(skin.score.font.bold);
    EXPECT_FALSE(skin.score.font.italic);
    EXPECT_EQ(skin.score.color, Rgb(1, 2, 3));
    // Colour keys count from 1 and the array from 0, so creditcolor4 lands in color[3]. The block
    // and special picture keys below count from 0: p3 is blockFiles[3].
    EXPECT_EQ(skin.credit.color[3], Rgb(0, 0, 255));
    EXPECT_EQ(skin.pname.pnamecolor2, Rgb(9, 9, 9));
    EXPECT_TRUE(skin.pname.font.italic);
    EXPECT_EQ(skin.chattext.maxlenght, 300);
    EXPECT_EQ(skin.chattext.font.font, "Mono");
    EXPECT_EQ(skin.chattext.font.size, 11);
    EXPECT_EQ(skin.chatzone.posy, 500);
    EXPECT_EQ(skin.chatzone.gamecolor, Rgb(255, 255, 0));
    EXPECT_TRUE(skin.chatzone.font.bold);
    EXPECT_EQ(skin.connectedzone.color, Rgb(0, 255, 0));
    EXPECT_EQ(skin.connectedzone.spacing, 14);
    const SkinSizeSet& m = skin.sizeSets[SIZE_MEDIUM];
    EXPECT_EQ(m.startx, 2);
    EXPECT_EQ(m.xspaccing, 16);
    EXPECT_EQ(m.blockFiles[3], "m3.bmp");
    EXPECT_EQ(m.specialFiles[0], "ms0.bmp");
    // Offsets may be negative, which puts the preview to the left of the slot's corner; the same
    // holds for the arrow and label offsets below.
    EXPECT_EQ(m.futurx, -40);
    const SkinArrow& up = m.arrows[ARROW_UP];
    EXPECT_EQ(up.file, "up.bmp");
    EXPECT_EQ(up.colorkey, Rgb(255, 0, 255));
    EXPECT_EQ(up.x, 7);
    EXPECT_EQ(up.y, -9);
    EXPECT_TRUE(m.name.show);
    EXPECT_EQ(m.name.y, -20);
    EXPECT_EQ(m.name.font.font, "Serif");
    EXPECT_TRUE(m.tabnum.show);
    EXPECT_EQ(m.tabnum.font.size, 9);
    // The [medium] values must not spill into the other size sets.
    EXPECT_EQ(skin.sizeSets[SIZE_BIG].blockFiles[3], "noname");
}

TEST_F(SkinReading, ButtonsNeedPosxAndFile1) {
    // Each section lacks something different: the first has no file1, the second no posx, the
    // third gives the absent mark -1 itself, and the last names "noname" as its file1. Only
    // [textdownbutton] is complete, with posx 0 to show that the left edge counts as a position.
    // [playerdownbutton] is left out altogether.
    WriteSkin("b", "[launchbutton]\nposx=10\nposy=20\n"
                   "[fullscreenbutton]\nfile1=fs.bmp\nposy=5\n"
                   "[textupbutton]\nposx=-1\nfile1=up.bmp\n"
                   "[textdownbutton]\nposx=0\nposy=7\ncolorkey=255,0,255\nfile1=d1.bmp\nfile3=d3.bmp\n"
                   "[playerupbutton]\nposx=4\nfile1=noname\nfile2=p2.bmp\n");
    CSkin skin(root);
    skin.LoadSkin("b");
    EXPECT_FALSE(skin.buttons[LAUNCH_BUTTON].present);
    EXPECT_FALSE(skin.buttons[FULLSCREEN_BUTTON].present);
    EXPECT_FALSE(skin.buttons[TEXTUP_BUTTON].present);
    EXPECT_FALSE(skin.buttons[PLAYERUP_BUTTON].present);
    EXPECT_FALSE(skin.buttons[PLAYERDOWN_BUTTON].present);
    const SkinButton& d = skin.buttons[TEXTDOWN_BUTTON];
    ASSERT_TRUE(d.present);
    EXPECT_EQ(d.posx, 0);
    EXPECT_EQ(d.posy, 7);
    EXPECT_EQ(d.colorkey, Rgb(255, 0, 255));
    EXPECT_EQ(d.file1, "d1.bmp");
    // A missing file2 does not make the button absent; it only keeps its default.
    EXPECT_EQ(d.file2, "noname");
    EXPECT_EQ(d.file3, "d3.bmp");
}

TEST_F(SkinReading, ArrowOffsetsWithoutTheirFileAreIgnored) {
    WriteSkin("a", "[big]\nleftx=50\nlefty=60\nrightfile=r.bmp\nrightx=70\nrighty=80\n");
    CSkin skin(root);
    skin.LoadSkin("a");
    const SkinSizeSet& big = skin.sizeSets[SIZE_BIG];
    EXPECT_FALSE(big.arrows[ARROW_LEFT].Given());
    // The offsets 50 and 60 are in the file but are dropped because leftfile is not, so an arrow
    // that is not given stays at 0, 0.
    EXPECT_EQ(big.arrows[ARROW_LEFT].x, 0);
    EXPECT_EQ(big.arrows[ARROW_LEFT].y, 0);
    EXPECT_EQ(big.arrows[ARROW_RIGHT].x, 70);
    EXPECT_EQ(big.arrows[ARROW_RIGHT].y, 80);
}

TEST_F(SkinReading, OutOfRangeCountsAndSizeSetsAreClamped) {
    // The same number is written to four keys and held to two ranges: row counts to 1 through 128,
    // size sets to 0 through 2. So 50 stays 50 rows but becomes size set 2, and 0 becomes one row
    // but remains size set 0.
    const struct {
        const char* value;
        int32_t rows;
        int32_t sizeSet;
    } cases[] = {{"0", 1, 0}, {"-3", 1, 0}, {"1", 1, 1}, {"50", 50, 2},
                 {"128", 128, 2}, {"129", 128, 2}, {"100000", 128, 2}};
    for (const auto& c : cases) {
        const std::string v = c.value;
        // Each pass overwrites the same skin.ini, and a new CSkin then reads it, so no value
        // carries over from the case before.
        WriteSkin("r", "[chatzone]\nnbrrow=" + v + "\n[connectedzone]\nnbrrow=" + v +
                           "\n[general]\nppilemode=" + v + "\n[2p]\n2mode=" + v + "\n");
        CSkin skin(root);
        skin.LoadSkin("r");
        EXPECT_EQ(skin.chatzone.nbrrow, c.rows) << v;
        EXPECT_EQ(skin.connectedzone.nbrrow, c.rows) << v;
        EXPECT_EQ(skin.pile.ppilemode, c.sizeSet) << v;
        // Slots are counted from 0 here and from 1 in the file, so slot 1 of two tables is the one
        // that 2mode sets.
        EXPECT_EQ(skin.LayoutSlot(2, 1).mode, c.sizeSet) << v;
    }
}

TEST_F(SkinReading, LayoutsByTableCount) {
    std::string ini =
        "[1p]\n1mode=0\n1x=100\n1y=50\n2x=999\n"
        "[big]\nstartx=4\nstarty=6\nxspaccing=32\nyspaccing=30\n"
        "[small]\nstartx=1\nstarty=2\nxspaccing=12\nyspaccing=11\n"
        "[16P]\n";
    // Gives key number i the place (10 * i, 20 * i), so every slot has a place of its own and a
    // mix-up between slots shows.
    for (int i = 1; i <= 16; ++i) {
        const std::string k = std::to_string(i);
        ini += k + "mode=2\n" + k + "x=" + std::to_string(i * 10) + "\n" + k + "y=" +
               std::to_string(i * 20) + "\n";
    }
    WriteSkin("l", ini);
    CSkin skin(root);
    skin.LoadSkin("l");
    EXPECT_EQ(skin.LayoutSlot(1, 0).x, 100);
    EXPECT_EQ(skin.LayoutSlot(1, 1).x, 0);  // a second slot in 1p is neither read nor given
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(skin.LayoutSlot(16, s).mode, SIZE_SMALL);
        EXPECT_EQ(skin.LayoutSlot(16, s).x, (s + 1) * 10);
        EXPECT_EQ(skin.LayoutSlot(16, s).y, (s + 1) * 20);
    }
    // A table count outside 1 to 16, or a slot outside its layout, yields a blank slot instead of
    // reaching past the stored ones.
    EXPECT_EQ(skin.LayoutSlot(0, 0).x, 0);
    EXPECT_EQ(skin.LayoutSlot(17, 0).x, 0);
    EXPECT_EQ(skin.LayoutSlot(16, 16).x, 0);
    EXPECT_EQ(skin.LayoutSlot(16, -1).x, 0);
    // Cell (column 6, row 14) of the solo table, and of the last slot of 16.
    EXPECT_EQ(skin.LayoutCellX(1, 0, 6), 100 + 4 + 6 * 32);
    EXPECT_EQ(skin.LayoutCellY(1, 0, 14), 50 + 6 + 14 * 30);
    // A cell lies at the slot's corner plus the size set's start plus its index times the spacing:
    // 160 + 1 + 72 = 233 across and 320 + 2 + 154 = 476 down. The start and spacing come from
    // [small] because the slot's mode is 2.
    EXPECT_EQ(skin.LayoutCellX(16, 15, 6), 160 + 1 + 6 * 12);
    EXPECT_EQ(skin.LayoutCellY(16, 15, 14), 320 + 2 + 14 * 11);
}

TEST_F(SkinReading, FilePaths) {
    WriteSkin("Paths", "");
    CSkin skin(root);
    skin.LoadSkin("Paths");
    const std::string folder = root + "/Skins/Paths/";
    EXPECT_EQ(skin.Folder(), folder);
    EXPECT_EQ(skin.IniPath(), folder + "skin.ini");
    // Backslashes count as separators and come out as slashes. Absolute paths are refused, and so
    // is any path with a part that is exactly "..", even at its end. A name that merely begins
    // with two dots, like ..dots.bmp, is an ordinary file.
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"back.bmp", folder + "back.bmp"},
        {"pics\\p0.bmp", folder + "pics/p0.bmp"},
        {"..dots.bmp", folder + "..dots.bmp"},
        {"noname", ""},
        {"NULL", ""},
        {"", ""},
        {"/etc/passwd", ""},
        {"\\etc\\passwd", ""},
        {"..\\other\\p0.bmp", ""},
        {"pics/../../x.bmp", ""},
        {"pics/..", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(skin.SkinFilePath(c.value), c.expected) << c.value;
}

TEST_F(SkinReading, SkinNamesThatLeaveTheSkinsFolderNameNoSkin) {
    // A skin.ini beside Skins/, which "../outside" would reach.
    std::filesystem::create_directories(root + "/outside");
    std::ofstream(root + "/outside/skin.ini") << "[general]\nscreenx=640\nscreeny=480\n";
    std::filesystem::create_directories(root + "/Skins");
    CSkin skin(root);
    // A skin name must be a single folder name, so either separator is refused, even in a/b, which
    // would stay below Skins. The empty name and the two dot names are refused too.
    for (const char* name : {"", ".", "..", "../outside", "..\\outside", "a/b"}) {
        skin.SelectSkin(name);
        // With a refused name the ini path is empty, nothing is read, and picture paths come out
        // empty as well.
        EXPECT_EQ(skin.IniPath(), "") << name;
        EXPECT_EQ(skin.general.screenx, 0) << name;
        EXPECT_EQ(skin.SkinFilePath("p0.bmp"), "") << name;
    }
}

TEST_F(SkinReading, DesktopFallbackToTheDefaultSkin) {
    WriteSkin(DEFAULT_SKIN_NAME, "[general]\nscreenx=800\nscreeny=600\n");
    WriteSkin("Wide", "[General]\nScreenX=1280\nScreenY=720\n");
    WriteSkin("Zero", "[general]\nscreenx=1024\n");
    WriteSkin("Negative", "[general]\nscreenx=-1024\nscreeny=768\n");
    // Wide needs 1280x720: that desktop is just large enough, and one pixel less in either
    // direction leads to the default skin. Zero gives no height and Negative a width below 0, so
    // neither is usable on a desktop of any size.
    const struct {
        const char* name;
        int32_t desktopWidth, desktopHeight;
        const char* chosen;
    } cases[] = {
        {"Wide", 1280, 720, "Wide"},  {"Wide", 1920, 1080, "Wide"},
        {"Wide", 1279, 1080, DEFAULT_SKIN_NAME}, {"Wide", 1920, 719, DEFAULT_SKIN_NAME},
        {"Zero", 1920, 1080, DEFAULT_SKIN_NAME}, {"Negative", 1920, 1080, DEFAULT_SKIN_NAME},
        {"Missing", 1920, 1080, DEFAULT_SKIN_NAME},
        // The default skin is taken at its size, however small the desktop.
        {"Wide", 640, 480, DEFAULT_SKIN_NAME},
    };
    for (const auto& c : cases) {
        CSkin skin(root);
        EXPECT_EQ(skin.SelectSkinForDesktop(c.name, c.desktopWidth, c.desktopHeight), c.chosen)
            << c.name << " on " << c.desktopWidth << "x" << c.desktopHeight;
        // The fallback must also become the current skin, with its name and sizes, rather than
        // only being returned.
        EXPECT_EQ(skin.Name(), c.chosen);
        const bool fallback = std::string(c.chosen) == DEFAULT_SKIN_NAME;
        EXPECT_EQ(skin.general.screenx, fallback ? 800 : 1280);
        EXPECT_EQ(skin.general.screeny, fallback ? 600 : 720);
    }
}

TEST_F(SkinReading, MissingSkinReadsAsZeroSizeAndDefaults) {
    CSkin skin(root);
    skin.SelectSkin("Nowhere");
    EXPECT_EQ(skin.general.screenx, 0);
    EXPECT_EQ(skin.general.screeny, 0);
    skin.LoadSkin("Nowhere");
    EXPECT_EQ(skin.chatzone.spacing, 10);
    // Unlike a refused name, a well-formed name without a folder still produces paths; whether a
    // file exists is not looked at here.
    EXPECT_EQ(skin.SkinFilePath("p0.bmp"), root + "/Skins/Nowhere/p0.bmp");
}

TEST(SkinSpellTexts, FilledFromTheCatalogue) {
    CSkin skin("/nonexistent");
    // There is no skin to read, so the texts checked below can only have come from the catalogue.
    skin.LoadSkin("none");
    EXPECT_EQ(skin.spellTexts[0].name, "");
    for (const SpellInfo& spell : SpellTable()) {
        const SkinSpellText& t = skin.SpellText(spell.kind);
        EXPECT_EQ(t.name, spell.name);
        EXPECT_EQ(t.castMessage, spell.castMessage);
        EXPECT_EQ(t.offensive, spell.offensive);
        // Comparing addresses shows that SpellText returns the stored entry itself, at index kind
        // - 6. Kind 7 is entry 1, which leaves entry 0 blank.
        EXPECT_EQ(&t, &skin.spellTexts[spell.kind - 6]);
    }
    EXPECT_EQ(skin.SpellText(6).name, "");
    EXPECT_EQ(skin.SpellText(28).name, "");
    EXPECT_TRUE(skin.SpellText(7).offensive);    // Add row
    EXPECT_FALSE(skin.SpellText(12).offensive);  // Lunar gravity
}

TEST_F(SkinReading, APlayersOwnSkinWinsOverTheInstalledOneOfTheSameName) {
    WriteSkin("Shared", "[general]\nscreenx=800\nscreeny=600\n");
    WriteSkin("Installed only", "[general]\nscreenx=640\nscreeny=480\n");
    const std::string own = root + "/own";
    // The player's own folder holds the skins directly, without a Skins level between.
    std::filesystem::create_directories(own + "/Shared");
    std::ofstream(own + "/Shared/skin.ini") << "[general]\nscreenx=1024\nscreeny=768\n";

    CSkin skin(root, own);
    skin.SelectSkin("Shared");
    EXPECT_EQ(skin.Folder(), own + "/Shared/");
    EXPECT_EQ(skin.general.screenx, 1024);
    // With no folder of that name among the player's own skins, the installed one is used. The
    // same object is selected again, so the earlier folder and size must be replaced.
    skin.SelectSkin("Installed only");
    EXPECT_EQ(skin.Folder(), root + "/Skins/Installed only/");
    EXPECT_EQ(skin.general.screenx, 640);
}
