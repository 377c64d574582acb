/*
 * Turns the values of a loaded skin into the pictures, labels, buttons and text zones of the game
 * screen. BuildElements comes first: its helpers create each element, set it up from the skin,
 * hand it to the screen lists and keep a plain pointer for later changes. LayoutTables comes after
 * it, because the arrows it places use the pictures collected by BuildPictures, and it can be
 * repeated whenever the number of tables changes. Whatever the skin leaves out stays a null
 * pointer, so the methods that change the screen later test for null first.
 */
#include "CSkinElements.h"

#include <string>

#include "CBlockSprite.h"
#include "CButtonElement.h"
#include "CCounterElement.h"
#include "CInputLine.h"
#include "CMessageZone.h"
#include "CSkin.h"
#include "CSkinImage.h"
#include "CSpriteElement.h"
#include "CTextElement.h"

namespace {
// The screen command each button section sends, in reading order.
constexpr int32_t BUTTON_COMMANDS[SKIN_BUTTONS] = {
    CSkinElements::COMMAND_LAUNCH,       CSkinElements::COMMAND_FULL_SCREEN,
    CSkinElements::COMMAND_CHAT_OLDER,   CSkinElements::COMMAND_CHAT_NEWER,
    CSkinElements::COMMAND_PLAYERS_OLDER, CSkinElements::COMMAND_PLAYERS_NEWER,
};

// The skin and the pictures each have their own marker for "no transparent colour", so the marker
// is translated by name. Any other colour keeps its bits and only changes type.
int32_t Key(uint32_t colourKey) {
    return colourKey == NO_COLOUR_KEY ? NO_COLOUR : static_cast<int32_t>(colourKey);
}
}  // namespace

CSkinElements::CSkinElements(const CSkin& skin, CScreenLists& lists, CRandom& random,
                             CScreenEffects& effects)
    : skin(skin), lists(lists), random(random), effects(effects) {}

// Only the click zone is released here, since the lists own the rest. It is unregistered first, so
// that the lists never hold a pointer to a released button. After ForgetElements the pointer is
// null and nothing happens.
CSkinElements::~CSkinElements() {
    if (chatClickZone) {
        UnregisterButton(lists, chatClickZone);
        chatClickZone->Release();
    }
}

// The click zone is the one element still released here, because no list owns it. With the other
// pointers null, ShowSpellName, AddGameMessage and ShowFullScreen return without doing anything,
// and the destructor cannot release the zone a second time.
void CSkinElements::ForgetElements() {
    if (chatClickZone) {
        UnregisterButton(lists, chatClickZone);
        chatClickZone->Release();
    }
    chatClickZone = nullptr;
    backgroundPicture = nullptr;
    background = nullptr;
    scoreCounter = creditCounter = nullptr;
    chatLine = nullptr;
    chatZone = playersZone = nullptr;
    buttons.fill(nullptr);
    spellName = nullptr;
    for (auto& set : arrowPictures) set.fill(nullptr);
    for (auto& set : blockPictures) set.fill(nullptr);
    for (auto& set : specialPictures) set.fill(nullptr);
    for (auto& set : spellPictures) set.fill(nullptr);
    for (auto& slot : arrows) slot.fill(nullptr);
    nameLabels.fill(nullptr);
    tableNumberLabels.fill(nullptr);
    // With this false, the next LayoutTables starts afresh instead of first removing decorations.
    laidOut = false;
    for (auto& t : tables) t.clear();
}

// Resolves the file inside the skin's folder and registers the picture with the lists, which keep
// it; callers get a pointer they must not release. A value that names no file arrives here as an
// empty path.
CSkinImage* CSkinElements::Picture(const std::string& file, uint32_t colourKey) {
    return RegisterImage(lists, MakeElement<CSkinImage>(skin.SkinFilePath(file), Key(colourKey)));
}

// Shared by the held-spell name and the labels of each slot. The text may be empty: the label then
// exists at its place, ready to be filled later through the returned pointer.
CTextElement* CSkinElements::MakeLabel(const SkinFont& font, uint32_t colour, int32_t x,
                                       int32_t y, const std::string& text) {
    auto label = MakeElement<CTextElement>();
    label->SetFont(skin.SkinFilePath(font.file), font.font, font.size, font.italic, font.bold);
    label->SetColour(static_cast<int32_t>(colour));
    label->SetText(text);
    label->SetPosition(x, y);
    label->SetVisible(true);
    return AddToDrawList(lists, std::move(label), true);
}

void CSkinElements::BuildElements() {
    // The key is colour 0 itself, not NO_COLOUR_KEY, so Key passes it on as a real transparent
    // colour.
    backgroundPicture = Picture(skin.background.file, 0);  // black shows the screen behind
    auto back = MakeElement<CSpriteElement>(backgroundPicture, skin.background.posx,
                                            skin.background.posy);
    back->SetVisible(true);
    background = AddToDrawList(lists, std::move(back), false);

    BuildCounters();
    BuildChat();
    BuildButtons();
    spellName = MakeLabel(skin.pname.font, skin.pname.pnamecolor1, skin.pname.x, skin.pname.y, "");
    BuildPictures();
}

// Score and credit are built alike and differ only in font, colour and place. The font, colour and
// text belong to the counter's inner text element, while visibility is set on the counter itself.
void CSkinElements::BuildCounters() {
    auto make = [this](const SkinFont& font, uint32_t colour, int32_t x, int32_t y) {
        auto counter = MakeElement<CCounterElement>();
        CTextElement& text = counter->Text();
        text.SetFont(skin.SkinFilePath(font.file), font.font, font.size, font.italic, font.bold);
        text.SetColour(static_cast<int32_t>(colour));
        text.SetText("000000");
        text.SetPosition(x, y);
        counter->SetVisible(true);
        return AddToDrawList(lists, std::move(counter), true);
    };
    scoreCounter = make(skin.score.font, skin.score.color, skin.score.x, skin.score.y);
    // The skin gives four credit colours, creditcolor1 to creditcolor4; the counter starts with
    // the first, held at index 0.
    creditCounter = make(skin.credit.font, skin.credit.color[0], skin.credit.x, skin.credit.y);
}

// The entry line must be built before its click zone, because the zone takes its height from the
// line's cursor, which needs the font to be set. The chat and players' zones do not depend on that
// order.
void CSkinElements::BuildChat() {
    const SkinChatText& entry = skin.chattext;
    auto line = MakeElement<CInputLine>(static_cast<int32_t>(entry.color));
    line->SetFont(skin.SkinFilePath(entry.font.file), entry.font.font, entry.font.size,
                  entry.font.italic, entry.font.bold);
    line->SetPosition(entry.posx, entry.posy);
    line->SetMaxWidth(entry.maxlenght);
    line->SetMaxCharacters(CHAT_MAX_CHARACTERS);
    line->SetVisible(true);
    chatLine = AddToDrawList(lists, std::move(line), true);

    // The click zone is as tall as the cursor in the entry font; it is never drawn.
    chatClickZone = MakeElement<CButtonElement>().release();
    chatClickZone->SetPosition(entry.posx, entry.posy);
    chatClickZone->SetSize(entry.maxlenght, chatLine->CursorElement().TextHeight());
    chatClickZone->SetMessage(WM_SCREEN_COMMAND, COMMAND_CHAT_INPUT, 0);
    RegisterButton(lists, chatClickZone);
    chatLine->SetFocus(false);  // no cursor until the line gets the focus

    const SkinChatZone& chat = skin.chatzone;
    auto zone = MakeElement<CMessageZone>(chat.nbrrow, chat.spacing, true);
    zone->SetPosition(chat.posx, chat.posy);
    zone->SetMaxWidth(chat.maxlenght);
    zone->SetFont(skin.SkinFilePath(chat.font.file), chat.font.font, chat.font.size,
                  chat.font.italic, chat.font.bold);
    zone->SetVisible(true);
    chatZone = AddToDrawList(lists, std::move(zone), true);

    const SkinConnectedZone& players = skin.connectedzone;
    auto list = MakeElement<CMessageZone>(players.nbrrow, players.spacing, false);
    list->SetPosition(players.posx, players.posy);
    list->SetMaxWidth(9999);  // the players' zone has no width: it practically never wraps
    list->SetFont(skin.SkinFilePath(players.font.file), players.font.font, players.font.size,
                  players.font.italic, players.font.bold);
    list->SetVisible(true);
    playersZone = AddToDrawList(lists, std::move(list), true);
}

// The index b stands for the same button in skin.buttons, BUTTON_COMMANDS and buttons, so the
// three must keep one order. A skipped button leaves its entry null, which LaunchButton and Button
// pass on to their callers.
void CSkinElements::BuildButtons() {
    for (int b = 0; b < SKIN_BUTTONS; ++b) {
        const SkinButton& section = skin.buttons[b];
        if (!section.present || section.posx == -1 || section.file1 == NO_PICTURE_FILE) continue;
        CSkinImage* normal = Picture(section.file1, section.colorkey);
        // Only the normal picture is required. A missing pressed or disabled picture is passed to
        // the button as null.
        CSkinImage* pressed =
            section.file2 != NO_PICTURE_FILE ? Picture(section.file2, section.colorkey) : nullptr;
        CSkinImage* disabled =
            section.file3 != NO_PICTURE_FILE ? Picture(section.file3, section.colorkey) : nullptr;
        // Both sets are kept only when the skin has a second normal picture for this button.
        // Otherwise windowPictures[0] stays null, which is how ShowFullScreen knows there is
        // nothing to swap.
        if (b == FULLSCREEN_BUTTON && section.windowFile1 != NO_PICTURE_FILE) {
            fullScreenPictures = {normal, pressed, disabled};
            windowPictures = {Picture(section.windowFile1, section.colorkey),
                              section.windowFile2 != NO_PICTURE_FILE
                                  ? Picture(section.windowFile2, section.colorkey)
                                  : nullptr};
        }
        auto button = MakeElement<CButtonElement>();
        button->SetPictures(normal, pressed, disabled);
        button->SetPosition(section.posx, section.posy);
        button->SetMessage(WM_SCREEN_COMMAND, BUTTON_COMMANDS[b], 0);
        button->SetVisible(true);
        buttons[b] = AddToDrawList(lists, std::move(button), true);
        RegisterButton(lists, buttons[b]);
    }
    // A hosted game is launched once its players are in, never before.
    if (buttons[LAUNCH_BUTTON]) buttons[LAUNCH_BUTTON]->SetState(CButtonElement::DISABLED);
}

// Loads the pictures of all three size sets up front, because slots of one layout may use
// different sets and a later layout may use others.
void CSkinElements::BuildPictures() {
    for (int z = 0; z < SIZE_SETS; ++z) {
        const SkinSizeSet& set = skin.sizeSets[z];
        // An arrow without a file stays null, and LayoutTables then places no sprite for it.
        for (int a = 0; a < SKIN_ARROWS; ++a)
            if (set.arrows[a].Given())
                arrowPictures[z][a] = Picture(set.arrows[a].file, set.arrows[a].colorkey);
        // Block and special pictures are registered even when the skin names no file for them,
        // unlike arrows and spells, whose null entries mean that the skin has no such picture.
        for (int p = 0; p < BLOCK_PICTURES; ++p)
            blockPictures[z][p] = Picture(set.blockFiles[p], NO_COLOUR_KEY);
        for (int p = 0; p < SPECIAL_PICTURES; ++p)
            specialPictures[z][p] = Picture(set.specialFiles[p], NO_COLOUR_KEY);
        for (int p = 0; p < SPELL_PICTURES; ++p)
            if (set.spellFiles[p] != NO_PICTURE_FILE)
                spellPictures[z][p] = Picture(set.spellFiles[p], NO_COLOUR_KEY);
    }
}

// Places arrows, name and number for each slot by adding the size set's offsets to the slot's
// origin. With an origin x of 100 and an arrow x of 5, the arrow stands at 105. Old decorations go
// first, as their pointers are about to be overwritten and the sprites would otherwise stay on the
// draw list.
void CSkinElements::LayoutTables(int32_t count) {
    if (laidOut) RemoveTableDecorations();
    // Set before the loop, since the size set and origin of a slot belong to the current layout.
    // The count is stored as given; only the loop is limited, so -3 decorates no slot and a count
    // above SKIN_SLOTS stops at SKIN_SLOTS.
    tableCount = count;
    const int32_t slots = count < 0 ? 0 : (count > SKIN_SLOTS ? SKIN_SLOTS : count);
    for (int32_t s = 0; s < slots; ++s) {
        const int32_t z = SlotSizeSet(s);
        const SkinSizeSet& set = skin.SizeSet(z);
        const SkinSlot& origin = SlotOrigin(s);
        for (int a = 0; a < SKIN_ARROWS; ++a) {  // left, up, right, down
            if (!arrowPictures[z][a]) continue;
            auto arrow = MakeElement<CSpriteElement>(arrowPictures[z][a], origin.x + set.arrows[a].x,
                                                     origin.y + set.arrows[a].y);
            arrow->SetVisible(true);
            arrows[s][a] = AddToDrawList(lists, std::move(arrow), true);
        }
        // The name label is made even when the size set hides names, so NameLabel works for each
        // slot laid out; ShowsNames tells the caller whether to fill it. The number label exists
        // only when shown, and slot 0 reads "1".
        nameLabels[s] = MakeLabel(set.name.font, set.name.color, origin.x + set.name.x,
                                  origin.y + set.name.y, "");
        if (set.tabnum.show)
            tableNumberLabels[s] = MakeLabel(set.tabnum.font, set.tabnum.color,
                                             origin.x + set.tabnum.x, origin.y + set.tabnum.y,
                                             std::to_string(s + 1));
    }
    laidOut = true;
}

// Goes through all SKIN_SLOTS slots rather than the current count, so nothing survives from a
// larger layout. Clearing the pointers makes a second call harmless and lets NameLabel return null
// for slots outside the next layout. Block sprites and the stored table count are left alone.
void CSkinElements::RemoveTableDecorations() {
    for (int s = 0; s < SKIN_SLOTS; ++s) {
        for (auto& arrow : arrows[s]) {
            if (arrow) RemoveFromDrawList(lists, arrow);
            arrow = nullptr;
        }
        if (nameLabels[s]) RemoveFromDrawList(lists, nameLabels[s]);
        if (tableNumberLabels[s]) RemoveFromDrawList(lists, tableNumberLabels[s]);
        nameLabels[s] = tableNumberLabels[s] = nullptr;
    }
    laidOut = false;
}

// Offensive spells use pnamecolor1 and the others pnamecolor2. A kind without texts gets the empty
// entry, so the label becomes empty just as for -1. Create comes last on both paths, after text
// and colour have their new values.
void CSkinElements::ShowSpellName(int32_t kind) {
    if (!spellName) return;
    if (kind == -1) {
        spellName->SetText("");
    } else {
        const SkinSpellText& spell = skin.SpellText(kind);
        spellName->SetColour(static_cast<int32_t>(spell.offensive ? skin.pname.pnamecolor1
                                                                  : skin.pname.pnamecolor2));
        spellName->SetText(spell.name);
    }
    spellName->Create();
}

// Before BuildElements and after ForgetElements there is no chat zone, and the message is dropped.
void CSkinElements::AddGameMessage(const std::string& text) {
    if (chatZone) chatZone->AddLine(text, static_cast<int32_t>(GameColour()), 1);
}

uint32_t CSkinElements::ChatColour() const { return skin.chatzone.chatcolor; }
uint32_t CSkinElements::GameColour() const { return skin.chatzone.gamecolor; }
uint32_t CSkinElements::PlayersColour() const { return skin.connectedzone.color; }

CTextElement* CSkinElements::NameLabel(int32_t slot) const {
    return slot >= 0 && slot < SKIN_SLOTS ? nameLabels[slot] : nullptr;
}

CTextElement* CSkinElements::TableNumberLabel(int32_t slot) const {
    return slot >= 0 && slot < SKIN_SLOTS ? tableNumberLabels[slot] : nullptr;
}

CSpriteElement* CSkinElements::Arrow(int32_t slot, int arrow) const {
    if (slot < 0 || slot >= SKIN_SLOTS || arrow < 0 || arrow >= SKIN_ARROWS) return nullptr;
    return arrows[slot][arrow];
}

// The answer comes from the size set that the slot uses, so it can differ between slots of one
// layout.
bool CSkinElements::ShowsNames(int32_t slot) const {
    return skin.SizeSet(SlotSizeSet(slot)).name.show;
}

// The skin has no second disabled picture, so the disabled one is shared by both states. A missing
// second pressed picture is passed as null and not replaced by the first.
void CSkinElements::ShowFullScreen(bool fullScreen) {
    CButtonElement* button = buttons[FULLSCREEN_BUTTON];
    if (!button || !windowPictures[0]) return;
    if (fullScreen)
        button->SetPictures(windowPictures[0], windowPictures[1], fullScreenPictures[2]);
    else
        button->SetPictures(fullScreenPictures[0], fullScreenPictures[1], fullScreenPictures[2]);
}
