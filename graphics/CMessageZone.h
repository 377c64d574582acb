#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CScreenElement.h"
#include "FontLibrary.h"
#include "CTextElement.h"

// A scrolling zone of text rows: the chat (rows going up from row 0 at the bottom) and the
// connected players (rows going down). Lines wider than the zone wrap before the last blank
// that fits, or are cut at the width when they have none; the width is measured with the
// default font, not the zone's. The newest `History()` lines are kept (older ones go, as
// from a terminal's scroll-back) until Clear; the zone shows `rows` of them, the newest first
// after `offset` scrolled away.
//
// A line costs nothing until the zone is next drawn or read: lines added in one frame are
// wrapped and laid out once, and only the ones the history can keep, so a flood of lines
// costs a frame at most what the history holds.
class CMessageZone : public CScreenElement {
public:
    static constexpr int MAX_ROWS = 128;
    // Lines kept for scrolling back, unless the owner sets another bound (at least `rows`).
    static constexpr size_t DEFAULT_HISTORY = 300;

    struct Line {
        std::string text;
        int32_t colour = 0;
        int32_t value = 0;  // the caller's; not drawn
    };

    // `rows` is kept within 1..128.
    CMessageZone(int rows, int spacing, bool upward);

    void SetPosition(int px, int py);
    void SetMaxWidth(int pixels) { maxWidth = pixels; }
    void SetFont(const std::string& fontFile, const std::string& face, int height, bool italic,
                 bool bold);
    void SetHistory(size_t lines);
    size_t History() const { return history; }

    void AddLine(const std::string& text, int32_t colour, int32_t value = 0);
    void ScrollOlder();
    void ScrollNewer();
    // Forgets every line; the rows keep their pictures until the next re-layout.
    void Clear();
    // Forgets every line and shows the rows empty: what a game that ended leaves.
    void Empty() {
        Clear();
        layoutDue = true;
    }

    int Rows() const { return static_cast<int>(rowElements.size()); }
    // A row as the zone shows it now (the lines added so far laid out).
    CTextElement& Row(int i);
    const std::deque<Line>& Lines() const;  // newest first
    // The caller's value of the line drawn at (px, py) as last laid out; -1 when no line is there.
    int32_t ValueAt(int px, int py) const;
    // Whether a point lies over the zone's rows (as wide as its lines may be).
    bool Covers(int px, int py) const;
    int Offset() const { return offset; }
    int Total() const;

    void Update(double) override { LayoutIfDue(); }
    void Attach(CDisplayDevice* d) override;
    void Release() override { delete this; }
    GfxResult Draw() override;
    GfxResult Create() override;
    GfxResult Restore() override { return Create(); }

protected:
    ~CMessageZone() override = default;

private:
    struct Pending {
        std::string text;
        int32_t colour;
        int32_t value;
    };
    // Wraps the lines added since, keeps the history's worth; const so that readers see them.
    void Wrap() const;
    void WrapLine(const std::string& text, int32_t colour, int32_t value) const;
    void LayoutIfDue();
    void Layout();

    bool upward;
    int spacing;
    int x = 0, y = 0;
    int maxWidth = 0;
    CDisplayDevice* device = nullptr;
    size_t history = DEFAULT_HISTORY;
    mutable std::deque<Pending> pending;  // oldest first, trimmed (never blank)
    mutable std::deque<Line> lines;
    // The font lines are measured with, held while the zone lives: a flood of lines would
    // otherwise open it again for each one.
    mutable fonts::FontRef measureFont;
    mutable int total = 0;
    bool layoutDue = false;
    std::vector<ElementPtr<CTextElement>> rowElements;
    std::vector<int32_t> rowValues;  // the value of the line each row shows, -1 for none
    int offset = 0;
};
