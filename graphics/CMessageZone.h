#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CScreenElement.h"
#include "CTextElement.h"

// A scrolling zone of text rows: the chat (rows going up from row 0 at the bottom) and the
// connected players (rows going down). Lines wider than the zone wrap before the last blank
// that fits, or are cut at the width when they have none; the width is measured with the
// default font, not the zone's. Lines are kept until Clear; the zone shows `rows` of them,
// the newest first after `offset` scrolled away.
class CMessageZone : public CScreenElement {
public:
    static constexpr int MAX_ROWS = 128;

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

    void AddLine(const std::string& text, int32_t colour, int32_t value = 0);
    void ScrollOlder();
    void ScrollNewer();
    // Forgets every line; the rows keep their pictures until the next re-layout.
    void Clear();

    int Rows() const { return static_cast<int>(rowElements.size()); }
    CTextElement& Row(int i) { return *rowElements.at(i); }
    const std::deque<Line>& Lines() const { return lines; }  // newest first
    // The caller's value of the line drawn at (px, py); -1 when no line is there.
    int32_t ValueAt(int px, int py) const;
    int Offset() const { return offset; }
    int Total() const { return total; }

    void Update(double) override {}
    void Attach(CDisplayDevice* d) override;
    void Release() override { delete this; }
    GfxResult Draw() override;
    GfxResult Create() override;
    GfxResult Restore() override { return Create(); }

protected:
    ~CMessageZone() override = default;

private:
    void Layout();

    bool upward;
    int spacing;
    int x = 0, y = 0;
    int maxWidth = 0;
    CDisplayDevice* device = nullptr;
    std::deque<Line> lines;
    std::vector<ElementPtr<CTextElement>> rowElements;
    int offset = 0;
    int total = 0;
};
