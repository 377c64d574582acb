/*
 * Turns a finished ScreenPlan into the text of a skin.ini and writes it to disk in one go. IniText
 * collects the lines in memory and holds the formats for colours, fonts and zones, so that
 * repeated keys are spelled in one place. WriteSkinIni walks the plan section by section, with
 * loops for buttons, size sets and table counts, and opens the output file once the text is
 * complete. The keys are those the game looks for, so spellings such as maxlenght and xspaccing
 * must stay as they are.
 */
#include "IniWriter.h"

#include <fstream>
#include <sstream>

namespace {

// A key belongs to the section opened last, so the order of calls decides where a line lands.
// Nothing is checked here: keys and values go out as given, without quoting.
class IniText {
public:
    void Section(const std::string& name) { out << "\n[" << name << "]\n"; }
    void Int(const std::string& key, int32_t v) { out << key << "=" << v << "\n"; }
    void Text(const std::string& key, const std::string& v) { out << key << "=" << v << "\n"; }
    void Flag(const std::string& key, bool v) { out << key << "=" << (v ? "TRUE" : "FALSE") << "\n"; }
    // Writes the lowest byte first, which matches ScreenPlan's Colour, where red is lowest.
    // 0x3DB3F2 comes out as 242,179,61.
    void Colour(const std::string& key, uint32_t c) {
        out << key << "=" << (c & 0xFF) << "," << ((c >> 8) & 0xFF) << "," << ((c >> 16) & 0xFF)
            << "\n";
    }
    // The score-style font keys: <prefix>font, <prefix>file, <prefix>size, ...
    void Font(const std::string& prefix, const SkinFont& f) {
        // The prefix "font" would otherwise give "fontfont". The zones therefore get font,
        // fontfile, fontsize and so on, while "score" gives scorefont, scorefile, scoresize.
        Text(prefix == "font" ? "font" : prefix + "font", f.font);
        Text(prefix + "file", f.file);
        Int(prefix + "size", f.size);
        Flag(prefix + "bold", f.bold);
        Flag(prefix + "italic", f.italic);
    }
    // What the two message zones share, as the game reads it.
    void Zone(const SkinZone& z) {
        Int("posx", z.posx);
        Int("posy", z.posy);
        Int("spacing", z.spacing);
        Int("nbrrow", z.nbrrow);
        Font("font", z.font);
    }
    void Comment(const std::string& text) { out << "; " << text << "\n"; }
    std::string Str() const { return out.str(); }

private:
    std::ostringstream out;
};

// Indexed by the same number as the plan's buttons, so the order has to follow the button ids; a
// swap would put one button's keys in another's section.
const char* const BUTTON_SECTIONS[SKIN_BUTTONS] = {"launchbutton",   "fullscreenbutton",
                                                   "textupbutton",   "textdownbutton",
                                                   "playerupbutton", "playerdownbutton"};
// Indexed by size set, like sizeSets in the plan.
const char* const SIZE_SECTIONS[SIZE_SETS] = {"big", "medium", "small"};

}  // namespace

// Returns the state of the stream after the text is handed over, so a path that cannot be opened
// gives false. An existing file is replaced, and a missing folder is not created.
bool WriteSkinIni(const ScreenPlan& p, const std::string& skinName, const std::string& path) {
    IniText ini;
    ini.Comment(skinName + ": made by mivara-skingen, the game's own skin generator.");
    ini.Comment("Fonts are named by face; no font file is shipped with the skin.");
    ini.Section("general");
    ini.Int("screenx", p.general.screenx);
    ini.Int("screeny", p.general.screeny);
    ini.Int("scorex", p.score.x);
    ini.Int("scorey", p.score.y);
    ini.Font("score", p.score.font);
    ini.Colour("scorecolor", p.score.color);
    ini.Int("creditx", p.credit.x);
    ini.Int("credity", p.credit.y);
    ini.Font("credit", p.credit.font);
    // Keys count from 1 and the array from 0: creditcolor1 holds color[0].
    for (int i = 0; i < 4; ++i) ini.Colour("creditcolor" + std::to_string(i + 1), p.credit.color[i]);
    ini.Int("ppilex", p.pile.ppilex);
    ini.Int("ppiley", p.pile.ppiley);
    ini.Int("ppilemode", p.pile.ppilemode);
    ini.Int("ppilemax", p.pile.ppilemax);
    ini.Int("pnamex", p.pname.x);
    ini.Int("pnamey", p.pname.y);
    ini.Font("pname", p.pname.font);
    ini.Colour("pnamecolor1", p.pname.pnamecolor1);
    ini.Colour("pnamecolor2", p.pname.pnamecolor2);

    ini.Section("background");
    ini.Text("file", p.background.file);
    ini.Int("posx", p.background.posx);
    ini.Int("posy", p.background.posy);

    ini.Section("chattext");
    ini.Int("posx", p.chattext.posx);
    ini.Int("posy", p.chattext.posy);
    ini.Int("maxlenght", p.chattext.maxlenght);
    ini.Colour("color", p.chattext.color);
    ini.Font("font", p.chattext.font);

    ini.Section("chatzone");
    // Writes the shared keys; the zone's own ones follow while the section is still open.
    ini.Zone(p.chatzone);
    ini.Int("maxlenght", p.chatzone.maxlenght);
    ini.Colour("chatcolor", p.chatzone.chatcolor);
    ini.Colour("gamecolor", p.chatzone.gamecolor);

    ini.Section("connectedzone");
    ini.Zone(p.connectedzone);
    ini.Colour("color", p.connectedzone.color);

    for (int b = 0; b < SKIN_BUTTONS; ++b) {
        const SkinButton& button = p.buttons[b];
        ini.Section(BUTTON_SECTIONS[b]);
        ini.Int("posx", button.posx);
        ini.Int("posy", button.posy);
        ini.Colour("colorkey", button.colorkey);
        ini.Text("file1", button.file1);
        ini.Text("file2", button.file2);
        ini.Text("file3", button.file3);
        // The window pictures are optional, and their keys are left out when the field holds
        // NO_PICTURE_FILE. PlanScreen names them for the full-screen button alone.
        if (button.windowFile1 != NO_PICTURE_FILE) ini.Text("windowfile1", button.windowFile1);
        if (button.windowFile2 != NO_PICTURE_FILE) ini.Text("windowfile2", button.windowFile2);
    }

    // Each id picks the entry in s.arrows, so the order of this list affects just the order of
    // keys in the file. The "left" keys carry the frame picture, which PlanScreen stores under
    // ARROW_LEFT.
    static const std::pair<SkinArrowId, const char*> ARROWS[] = {
        {ARROW_LEFT, "left"}, {ARROW_DOWN, "down"}, {ARROW_RIGHT, "right"}, {ARROW_UP, "up"}};
    for (int z = 0; z < SIZE_SETS; ++z) {
        const SkinSizeSet& s = p.sizeSets[z];
        ini.Section(SIZE_SECTIONS[z]);
        ini.Int("futurx", s.futurx);
        ini.Int("futury", s.futury);
        for (const auto& [id, word] : ARROWS) {
            // Made a std::string because two C strings cannot be joined with +.
            const std::string w = word;
            ini.Text(w + "file", s.arrows[id].file);
            ini.Colour(w + "colorkey", s.arrows[id].colorkey);
            ini.Int(w + "x", s.arrows[id].x);
            ini.Int(w + "y", s.arrows[id].y);
        }
        ini.Int("xspaccing", s.xspaccing);
        ini.Int("yspaccing", s.yspaccing);
        for (int i = 0; i < BLOCK_PICTURES; ++i) ini.Text("p" + std::to_string(i), s.blockFiles[i]);
        for (int i = 0; i < SPECIAL_PICTURES; ++i) {
            ini.Text("sp" + std::to_string(i), s.specialFiles[i]);
        }
        // Spell keys start at FIRST_SPELL_PICTURE although the array starts at 0. PlanScreen adds
        // the same offset to the file names, so the number in a key and in its file agree.
        for (int i = 0; i < SPELL_PICTURES; ++i)
            ini.Text("spell" + std::to_string(FIRST_SPELL_PICTURE + i), s.spellFiles[i]);
        ini.Int("startx", s.startx);
        ini.Int("starty", s.starty);
        // Both labels have the same keys apart from the prefix. Pointers are listed so that the
        // labels are not copied.
        for (const auto& [label, word] : {std::pair{&s.name, "name"}, std::pair{&s.tabnum, "tabnum"}}) {
            const std::string w = word;
            ini.Flag(w + "show", label->show);
            ini.Int(w + "x", label->x);
            ini.Int(w + "y", label->y);
            ini.Font(w, label->font);
            ini.Colour(w + "color", label->color);
        }
    }

    // Layouts are indexed by the table count itself, not by its place in TABLE_COUNTS. For 4
    // tables the section is [4p] with keys 1mode to 4y, and key number 1 is slot 0, the local
    // table.
    for (int n : TABLE_COUNTS) {
        ini.Section(std::to_string(n) + "p");
        const auto& slots = p.layouts[n];
        for (int i = 0; i < n; ++i) {
            const std::string k = std::to_string(i + 1);
            ini.Int(k + "mode", slots[i].mode);
            ini.Int(k + "x", slots[i].x);
            ini.Int(k + "y", slots[i].y);
        }
    }

    // Binary mode keeps each line end a single "\n" on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << ini.Str();
    return static_cast<bool>(out);
}
