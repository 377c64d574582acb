#pragma once
#include <array>
#include <cstdint>

#include "GameEvents.h"

class CBlockSprite;
class CSkin;
class CSkinElements;
struct CScreenEffects;
struct CScreenLists;

// The player's falling piece and the next piece's preview beside the table: three block
// sprites each (bottom, middle, top), moved and coloured as the engine's piece events say.
// A special piece or acid rain is one block. Window thread only.
class CFallingPiece {
public:
    CFallingPiece(const CSkin& skin, CSkinElements& elements, CScreenLists& lists,
                  const CScreenEffects& effects)
        : skin(skin), elements(elements), lists(lists), effects(effects) {}

    // The six sprites, hidden, on top of the draw list; the piece keeps its shape in a vortex.
    void Build();
    void Release();
    // Above the table decorations just built.
    void RaiseToTop();

    void NewPiece(const GameEventRecord& r);
    void SetCodes(const GameEventRecord& r);
    void Falls(int32_t milliseconds);
    void MoveToColumn(int32_t column);
    void Hide();
    void ShowNext(int32_t bottom, int32_t middle, int32_t top);
    void HideNext();

    CBlockSprite* Sprite(int i) const { return i >= 0 && i < 3 ? pieceSprites[i] : nullptr; }
    CBlockSprite* PreviewSprite(int i) const { return i >= 0 && i < 3 ? previewSprites[i] : nullptr; }

private:
    const CSkin& skin;
    CSkinElements& elements;
    CScreenLists& lists;
    const CScreenEffects& effects;
    std::array<CBlockSprite*, 3> pieceSprites{};    // bottom, middle, top
    std::array<CBlockSprite*, 3> previewSprites{};  // bottom, middle, top
    std::array<int32_t, 3> pieceCodes{};
};
