/*
 * Wraps incoming text into lines and shows a window of them on a fixed set of text rows. AddLine
 * breaks a text to the zone's width and puts the pieces at the front of the deque; Layout then
 * fills the rows with the lines from `offset` on and renders them. Scrolling moves `offset` and
 * lays out again. A new position reaches the rows only at the next Layout, and a new width affects
 * only lines added later.
 */
#include "CMessageZone.h"

#include <algorithm>

#include <SDL_ttf.h>

#include "FallbackText.h"
#include "FontLibrary.h"
#include "Utf8Text.h"

namespace {
// Only these six ASCII characters count, so no byte of a multi-byte UTF-8 character is taken for a
// blank.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}
}  // namespace

CMessageZone::CMessageZone(int rows, int spacing, bool upward) : upward(upward), spacing(spacing) {
    rows = std::clamp(rows, 1, MAX_ROWS);
    for (int i = 0; i < rows; ++i) rowElements.push_back(MakeElement<CTextElement>());
    SetVisible(true);
}

void CMessageZone::SetPosition(int px, int py) {
    x = px;
    y = py;
}

void CMessageZone::SetFont(const std::string& fontFile, const std::string& face, int height,
                           bool italic, bool bold) {
    for (auto& row : rowElements) row->SetFont(fontFile, face, height, italic, bold);
}

// Cuts one line off the front of the text and calls itself with the rest, so `total` counts each
// piece of a wrapped text.
void CMessageZone::AddLine(const std::string& raw, int32_t colour, int32_t value) {
    ++total;
    const std::string text = Trimmed(raw);
    // Measured with the default font, whatever the zone's own font is: the width the text
    // picture of a row without a font of its own would have.
    const fonts::FontRef measureFont = fonts::DefaultFont();
    // Gives 0 without a font or when measuring fails, so such a text passes as fitting.
    const auto width = [&](const std::string& t) {
        int w = 0, h = 0;
        if (t.empty() || !measureFont) return 0;
        if (!fonts::SizeText(measureFont.get(), t, w, h)) return 0;
        return w;
    };
    std::string cut = text;
    size_t dropped = 0;  // characters cut off the end
    while (!cut.empty() && width(cut) > maxWidth) {
        utf8::DropLast(cut);
        ++dropped;
    }
    // Break before the last blank that fitted, and drop that blank.
    if (dropped > 0 && cut.find(' ') != std::string::npos) {
        // If "hello big wo" is what fits of "hello big world", 3 characters are already dropped;
        // "wo" and the blank make it 6. The line is "hello big", and the rest, " world", loses its
        // blank when the next call trims it.
        while (!cut.empty() && cut.back() != ' ') {
            utf8::DropLast(cut);
            ++dropped;
        }
        // The text was trimmed, so this blank is not its first character and `cut` cannot become
        // empty here.
        cut.pop_back();
        ++dropped;
    }
    // Pieces go in as they are cut, so the end of a wrapped text lands at index 0 as the newest
    // line.
    if (!cut.empty()) lines.push_front(Line{cut, colour, value});
    if (dropped > 0) {
        const std::string rest = utf8::LastChars(text, dropped);
        // A zone narrower than one character would cut nothing off and never end: the rest
        // then goes on one line as it is.
        if (!(cut.empty() && rest == text)) {
            AddLine(rest, colour, value);
            return;  // the continuation lays the rows out
        }
        lines.push_front(Line{text, colour, value});
    }
    Layout();
}

void CMessageZone::ScrollOlder() {
    // Stops when the oldest line reaches the last row: with 10 lines and 4 rows, `offset` goes no
    // further than 6.
    if (offset + Rows() < total) {
        ++offset;
        Layout();
    }
}

void CMessageZone::ScrollNewer() {
    if (offset > 0) {
        --offset;
        Layout();
    }
}

void CMessageZone::Clear() {
    lines.clear();
    offset = 0;
    total = 0;
}

// Empties and places every row first, so rows beyond the last line show nothing. With y = 300 and
// a spacing of 15, row 2 of an upward zone sits at 270.
void CMessageZone::Layout() {
    for (int i = 0; i < Rows(); ++i) {
        CTextElement& row = *rowElements[i];
        row.SetText("");
        row.Create();
        row.SetPosition(x, upward ? y - i * spacing : y + i * spacing);
    }
    size_t line = static_cast<size_t>(offset);
    for (int i = 0; i < Rows() && line < lines.size(); ++i, ++line) {
        CTextElement& row = *rowElements[i];
        row.SetText(lines[line].text);
        row.SetColour(lines[line].colour);
        row.Create();
        row.SetVisible(true);
    }
}

// Walks rows and lines in step as Layout does, and tests the rendered size of each text, not the
// zone's width. Right and bottom edges are outside. After Clear it finds nothing, although the
// rows still have pictures.
int32_t CMessageZone::ValueAt(int px, int py) const {
    size_t line = static_cast<size_t>(offset);
    for (int i = 0; i < Rows() && line < lines.size(); ++i, ++line) {
        const CTextElement& row = *rowElements[i];
        if (px >= row.X() && px < row.X() + row.TextWidth() && py >= row.Y() && py < row.Y() + row.TextHeight())
            return lines[line].value;
    }
    return -1;
}

void CMessageZone::Attach(CDisplayDevice* d) {
    device = d;
    for (auto& row : rowElements) row->Attach(d);
}

GfxResult CMessageZone::Draw() {
    // A row without text has no picture and returns an error, which is normal here and ignored.
    for (auto& row : rowElements) row->Draw();
    return GFX_OK;
}

GfxResult CMessageZone::Create() {
    // Renders the texts the rows hold now; lines and places are left as they are.
    for (auto& row : rowElements) row->Create();
    return GFX_OK;
}
