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
    rowValues.assign(rowElements.size(), -1);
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

void CMessageZone::SetHistory(size_t count) {
    history = std::max<size_t>(count, static_cast<size_t>(Rows()));
    Wrap();
    layoutDue = true;
}

void CMessageZone::AddLine(const std::string& raw, int32_t colour, int32_t value) {
    std::string text = Trimmed(raw);
    layoutDue = true;
    if (text.empty()) {
        ++total;  // counts, and shows nothing
        return;
    }
    // Each waiting line makes at least one line of its own: beyond the history's worth of
    // them, the oldest could only be wrapped to be dropped.
    if (pending.size() >= history) pending.pop_front();
    pending.push_back(Pending{std::move(text), colour, value});
}

void CMessageZone::Wrap() const {
    for (const Pending& p : pending) WrapLine(p.text, p.colour, p.value);
    pending.clear();
    while (lines.size() > history) {
        lines.pop_back();
        --total;
    }
}

void CMessageZone::WrapLine(const std::string& trimmed, int32_t colour, int32_t value) const {
    // Measured with the default font, whatever the zone's own font is: the width the text
    // picture of a row without a font of its own would have.
    if (!measureFont) measureFont = fonts::DefaultFont();
    const auto width = [&](const std::string& t) {
        int w = 0, h = 0;
        if (t.empty() || !measureFont) return 0;
        if (!fonts::SizeText(measureFont.get(), t, w, h)) return 0;
        return w;
    };
    // Each turn is one line's worth: the part that fits, then the rest as a newer line.
    for (std::string text = trimmed;; text = Trimmed(text)) {
        ++total;
        const size_t chars = utf8::CharCount(text);
        // The most characters that fit (a longer text is never narrower): found by halving
        // rather than one character at a time, a long line measures a handful of times.
        size_t fit = chars;
        if (width(text) > maxWidth) {
            size_t low = 0, high = chars - 1;
            while (low < high) {
                const size_t mid = (low + high + 1) / 2;
                if (width(text.substr(0, utf8::PrefixBytes(text, mid))) <= maxWidth) low = mid;
                else high = mid - 1;
            }
            fit = low;
        }
        std::string cut = text.substr(0, utf8::PrefixBytes(text, fit));
        size_t dropped = chars - fit;  // characters cut off the end
        // Break before the last blank that fitted, and drop that blank.
        const size_t blank = cut.rfind(' ');
        if (dropped > 0 && blank != std::string::npos) {
            dropped += utf8::CharCount(cut.substr(blank));
            cut.resize(blank);
        }
        if (!cut.empty()) lines.push_front(Line{cut, colour, value});
        if (dropped == 0) return;
        const std::string rest = utf8::LastChars(text, dropped);
        // A zone narrower than one character would cut nothing off and never end: the rest
        // then goes on one line as it is.
        if (cut.empty() && rest == text) {
            lines.push_front(Line{text, colour, value});
            return;
        }
        text = rest;
    }
}

void CMessageZone::ScrollOlder() {
    if (offset + Rows() < Total()) {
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
    pending.clear();
    lines.clear();
    offset = 0;
    total = 0;
}

CTextElement& CMessageZone::Row(int i) {
    LayoutIfDue();
    return *rowElements.at(i);
}

const std::deque<CMessageZone::Line>& CMessageZone::Lines() const {
    Wrap();
    return lines;
}

int CMessageZone::Total() const {
    Wrap();
    return total;
}

void CMessageZone::LayoutIfDue() {
    if (layoutDue) Layout();
}

void CMessageZone::Layout() {
    Wrap();
    layoutDue = false;
    // Lines the history let go cannot be scrolled to.
    offset = std::min(offset, std::max(0, total - Rows()));
    for (int i = 0; i < Rows(); ++i) {
        CTextElement& row = *rowElements[i];
        rowValues[i] = -1;
        row.SetText("");
        row.Create();
        row.SetPosition(x, upward ? y - i * spacing : y + i * spacing);
    }
    size_t line = static_cast<size_t>(offset);
    for (int i = 0; i < Rows() && line < lines.size(); ++i, ++line) {
        CTextElement& row = *rowElements[i];
        rowValues[i] = lines[line].value;
        row.SetText(lines[line].text);
        row.SetColour(lines[line].colour);
        row.Create();
        row.SetVisible(true);
    }
}

int32_t CMessageZone::ValueAt(int px, int py) const {
    for (int i = 0; i < Rows(); ++i) {
        const CTextElement& row = *rowElements[i];
        if (rowValues[i] != -1 && px >= row.X() && px < row.X() + row.TextWidth() &&
            py >= row.Y() && py < row.Y() + row.TextHeight())
            return rowValues[i];
    }
    return -1;
}

bool CMessageZone::Covers(int px, int py) const {
    if (rowElements.empty() || px < x || px >= x + std::max(maxWidth, 1)) return false;
    int top = rowElements.front()->Y(), bottom = top;
    for (const auto& row : rowElements) {
        top = std::min(top, row->Y());
        bottom = std::max(bottom, row->Y());
    }
    return py >= top && py < bottom + std::max(spacing, 1);
}

void CMessageZone::Attach(CDisplayDevice* d) {
    device = d;
    for (auto& row : rowElements) row->Attach(d);
}

GfxResult CMessageZone::Draw() {
    LayoutIfDue();
    for (auto& row : rowElements) row->Draw();
    return GFX_OK;
}

GfxResult CMessageZone::Create() {
    // Renders the texts the rows hold now; lines and places are left as they are.
    for (auto& row : rowElements) row->Create();
    return GFX_OK;
}
