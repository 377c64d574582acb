#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "CScreenEffects.h"
#include "GraphicsResult.h"
#include "ScreenLists.h"
#include "SkinValues.h"
#include "TableGeometry.h"

class CBlockSprite;
class CButtonElement;
class CCounterElement;
class CDisplayDevice;
class CInputLine;
class CMessageZone;
class CRandom;
class CSkin;
class CSkinImage;
class CSpriteElement;
class CTextElement;
class IWindowMessageSink;

// The game screen that a loaded skin describes: background, counters, chat line and
// zones, buttons, held-spell name, and per table slot its arrows and labels; the cell
// geometry and block pictures; and the sixteen lists of block sprites (by table number,
// not slot) that the game events drive. CSkin reads the values; this builds and keeps the
// elements. Every element lives in the screen lists, which own it; this object only keeps
// pointers, except for the chat line's click zone (a button outside the draw list).
// Window thread only.
class CSkinElements {
public:
    static constexpr int TABLES = TABLE_COUNT;
    static constexpr int COLUMNS = TABLE_COLUMNS;
    static constexpr int ROWS = TABLE_ROWS;
    // Screen commands of the skin's buttons (the wparam of WM_SCREEN_COMMAND).
    static constexpr uint32_t WM_SCREEN_COMMAND = 0x8005;
    static constexpr int32_t COMMAND_FULL_SCREEN = 3;
    static constexpr int32_t COMMAND_CHAT_OLDER = 4;
    static constexpr int32_t COMMAND_CHAT_NEWER = 5;
    static constexpr int32_t COMMAND_PLAYERS_OLDER = 6;
    static constexpr int32_t COMMAND_PLAYERS_NEWER = 7;
    static constexpr int32_t COMMAND_LAUNCH = 8;
    static constexpr int32_t COMMAND_CHAT_INPUT = 9;
    static constexpr int CHAT_MAX_CHARACTERS = 128;  // 127 kept

    CSkinElements(const CSkin& skin, CScreenLists& lists, CRandom& random, CScreenEffects& effects);
    ~CSkinElements();
    CSkinElements(const CSkinElements&) = delete;
    CSkinElements& operator=(const CSkinElements&) = delete;

    // Creates the elements of the loaded skin in its reading order (CSkin::LoadSkin has
    // read the values). Buttons send their messages to the lists' window.
    void BuildElements();
    // Drops every pointer to the elements without touching them: the screen lists were
    // released (shutdown).
    void ForgetElements();

    // ---- table slots ----
    void LayoutTables(int32_t tableCount);
    void RemoveTableDecorations();
    bool LaidOut() const { return laidOut; }
    int32_t TableCount() const { return tableCount; }
    // The local table is drawn in slot 0 and swaps places with table 0.
    int32_t TableToSlot(int32_t table) const;
    // Size set and origin of a slot in the current layout.
    int32_t SlotSizeSet(int32_t slot) const;
    const SkinSlot& SlotOrigin(int32_t slot) const;
    int32_t CellX(int32_t column, int32_t row, int32_t slot) const;
    int32_t CellY(int32_t column, int32_t row, int32_t slot) const;
    // The slot's table on the screen: its cells' whole area.
    GfxRect TableArea(int32_t slot) const {
        return GfxRect{CellX(0, 0, slot), CellY(0, 0, slot), CellX(COLUMNS, 0, slot), CellY(0, ROWS, slot)};
    }
    // Picture p<colour> (colour 0..6, anything else mod 7) of the slot's size set, or for a
    // spell block (7..27) its own picture spell<code> when the skin has one; special picture
    // sp<index % 4>; the same for the pile's size set.
    CSkinImage* BlockImage(int32_t colour, int32_t slot) const;
    CSkinImage* SpecialImage(int32_t index, int32_t slot) const;
    CSkinImage* PileImage(int32_t colour) const;

    // The held-spell label: -1 empties it, a kind shows the spell's name in the offensive
    // or defensive colour.
    void ShowSpellName(int32_t kind);
    // A game message in the chat zone (game colour, value 1).
    void AddGameMessage(const std::string& text);

    // ---- block sprites, by the engine's table numbers ----
    CBlockSprite* AddBlockSprite(int32_t column, int32_t row, int32_t code, int32_t table,
                                 int32_t blockId);
    CBlockSprite* FindBlockSprite(int32_t table, int32_t blockId) const;
    void RecodeBlockSprite(int32_t blockId, int32_t table, int32_t code);
    void MoveBlockSprite(int32_t blockId, int32_t table, int32_t column, int32_t row,
                         int32_t milliseconds);
    void RemoveBlockSprite(int32_t blockId, int32_t table, int32_t particles);
    // Every block sprite of every table off the draw list; the lists empty.
    void RemoveAllBlockSprites();
    void RemoveTableSprites(int32_t table);
    const std::list<CBlockSprite*>& TableSprites(int32_t table) const;
    // One particle thrown from a cell of a slot, with the particle gravity of the moment.
    void SpawnParticle(int32_t column, int32_t row, int32_t slot, CSkinImage* picture);

    // ---- access for the game screen and the window ----
    const CSkin& Skin() const { return skin; }
    CScreenLists& Lists() { return lists; }
    CRandom& Random() { return random; }
    CScreenEffects& Effects() { return effects; }
    const CScreenEffects& Effects() const { return effects; }
    CButtonElement* LaunchButton() const { return buttons[LAUNCH_BUTTON]; }
    CButtonElement* Button(int id) const { return id >= 0 && id < SKIN_BUTTONS ? buttons[id] : nullptr; }
    CCounterElement* ScoreCounter() const { return scoreCounter; }
    CCounterElement* CreditCounter() const { return creditCounter; }
    CInputLine* ChatLine() const { return chatLine; }
    CButtonElement* ChatClickZone() const { return chatClickZone; }
    CMessageZone* ChatZone() const { return chatZone; }
    CMessageZone* PlayersZone() const { return playersZone; }
    CTextElement* SpellName() const { return spellName; }
    CSpriteElement* Background() const { return background; }
    uint32_t ChatColour() const;
    uint32_t GameColour() const;
    uint32_t PlayersColour() const;
    // The name label of a slot of the current layout (null outside it), and whether the
    // slot's size set shows names.
    CTextElement* NameLabel(int32_t slot) const;
    // The full-screen button's pictures for full screen (they say it brings the window back)
    // or for the window, where the skin has both.
    void ShowFullScreen(bool fullScreen);
    CTextElement* TableNumberLabel(int32_t slot) const;
    CSpriteElement* Arrow(int32_t slot, int arrow) const;
    bool ShowsNames(int32_t slot) const;

private:
    CSkinImage* Picture(const std::string& file, uint32_t colourKey);
    CTextElement* MakeLabel(const SkinFont& font, uint32_t colour, int32_t x, int32_t y,
                            const std::string& text);
    void BuildCounters();
    void BuildChat();
    void BuildButtons();
    void BuildPictures();
    std::list<CBlockSprite*>* TableList(int32_t table);

    const CSkin& skin;
    CScreenLists& lists;
    CRandom& random;
    CScreenEffects& effects;

    CSkinImage* backgroundPicture = nullptr;
    std::array<CSkinImage*, 3> fullScreenPictures{};  // normal, pressed, disabled
    std::array<CSkinImage*, 2> windowPictures{};      // the same button in full screen
    CSpriteElement* background = nullptr;
    CCounterElement* scoreCounter = nullptr;
    CCounterElement* creditCounter = nullptr;
    CInputLine* chatLine = nullptr;
    CButtonElement* chatClickZone = nullptr;  // owned here: registered, never drawn
    CMessageZone* chatZone = nullptr;
    CMessageZone* playersZone = nullptr;
    std::array<CButtonElement*, SKIN_BUTTONS> buttons{};
    CTextElement* spellName = nullptr;
    std::array<std::array<CSkinImage*, SKIN_ARROWS>, SIZE_SETS> arrowPictures{};
    std::array<std::array<CSkinImage*, BLOCK_PICTURES>, SIZE_SETS> blockPictures{};
    std::array<std::array<CSkinImage*, SPECIAL_PICTURES>, SIZE_SETS> specialPictures{};
    std::array<std::array<CSkinImage*, SPELL_PICTURES>, SIZE_SETS> spellPictures{};
    CSkinImage* CodeImage(int32_t sizeSet, int32_t code) const;

    int32_t tableCount = 0;
    bool laidOut = false;
    std::array<std::array<CSpriteElement*, SKIN_ARROWS>, SKIN_SLOTS> arrows{};
    std::array<CTextElement*, SKIN_SLOTS> nameLabels{};
    std::array<CTextElement*, SKIN_SLOTS> tableNumberLabels{};

    std::array<std::list<CBlockSprite*>, TABLES> tables;
};
