/*
 * Edits one line of typed text and keeps its picture and the cursor in step. A key code enters
 * through OnCharacter, which changes the full text; Fit then chooses the part to show, and
 * PlaceCursor reads the width of that part, so it has to come after Fit. Return on typed text
 * leaves early instead: it empties the line itself and hands the old text to the handler.
 */
#include "CInputLine.h"

#include "Utf8Text.h"

CInputLine::CInputLine(int32_t colour)
    : textElement(MakeElement<CTextElement>()), cursorElement(MakeElement<CTextElement>()) {
    textElement->SetText(BLANK_PLACEHOLDER);
    textElement->SetColour(colour);
    cursorElement->SetText("|");
    cursorElement->SetColour(colour);
}

void CInputLine::SetFont(const std::string& fontFile, const std::string& face, int height,
                         bool italic, bool bold) {
    cursorElement->SetFont(fontFile, face, height, italic, bold);
    textElement->SetFont(fontFile, face, height, italic, bold);
}

void CInputLine::SetPosition(int px, int py) {
    x = px;
    y = py;
    textElement->SetPosition(px, py);
    cursorElement->SetPosition(px, py);
}

void CInputLine::SetFocus(bool on) {
    cursorElement->SetText(on ? "|" : "");
    cursorElement->Create();
}

void CInputLine::OnCharacter(int code) {
    // Return is left out so that a selected line is still sent whole; Escape only drops the
    // selection and keeps the text.
    if (allSelected && code != RETURN_KEY) {
        allSelected = false;
        if (code == BACKSPACE_KEY || (code > 0 && code != ESCAPE_KEY)) {
            fullText = BLANK_PLACEHOLDER;
            hiddenCount = 0;
            if (code == BACKSPACE_KEY) code = 0;  // the line is gone: nothing more to drop
        }
    }
    allSelected = false;
    if (code == RETURN_KEY && Typed()) {
        const std::string line = fullText;
        fullText = BLANK_PLACEHOLDER;
        hiddenCount = 0;
        shownText = fullText;
        textElement->SetText(fullText);
        textElement->Create();
        cursorElement->SetPosition(x, y);
        // Last, so that a handler that reads the line sees it emptied already.
        if (sendLine) sendLine(line);
        return;
    }
    const size_t length = utf8::CharCount(fullText);
    if (code == BACKSPACE_KEY) {
        if (length > 1) {
            utf8::DropLast(fullText);
            // Uncovers one hidden character for the one dropped, so the shown part keeps its
            // length; Fit hides it again if it is too wide.
            if (hiddenCount > 0) --hiddenCount;
        } else if (length == 1) {
            fullText = BLANK_PLACEHOLDER;
        }
    } else if (code == ESCAPE_KEY || code == RETURN_KEY) {
        // no change
    } else if (code > 0) {
        // The first character replaces the placeholder instead of following it. A blank typed here
        // equals the placeholder, so the line still counts as untyped.
        if (fullText == BLANK_PLACEHOLDER) {
            fullText.clear();
            utf8::Append(fullText, code);
            if (fullText.empty()) fullText = BLANK_PLACEHOLDER;  // not a character at all
        } else if (static_cast<int>(length) < maxCharacters) {
            utf8::Append(fullText, code);
        }
    }
    Fit();
    PlaceCursor();
}

// Hides characters from the left, one at a time, until the rest fits or none is left. With 10
// characters and 3 hidden, an 11th first shows the last 8; if those are too wide, 4 are hidden and
// 7 show.
void CInputLine::Fit() {
    const int length = static_cast<int>(utf8::CharCount(fullText));
    if (hiddenCount > length) hiddenCount = length;
    shownText = utf8::LastChars(fullText, length - hiddenCount);
    textElement->SetText(shownText);
    textElement->Create();
    while (textElement->TextWidth() > maxWidth && hiddenCount < length) {
        ++hiddenCount;
        shownText = utf8::LastChars(fullText, length - hiddenCount);
        textElement->SetText(shownText);
        textElement->Create();
    }
}

void CInputLine::PlaceCursor() {
    // The placeholder has a width of its own, so an untyped line puts the cursor at x, not after
    // the blank.
    if (Typed())
        cursorElement->SetPosition(x + textElement->TextWidth(), y);
    else
        cursorElement->SetPosition(x, y);
}

void CInputLine::Update(double seconds) {
    blinkTimer += static_cast<float>(seconds);
    if (blinkTimer > 0.5f) {
        // Starts again from zero, so one long step flips the cursor once, however many half
        // seconds it spans.
        blinkTimer = 0.0f;
        cursorPhase = !cursorPhase;
    }
}

void CInputLine::Attach(CDisplayDevice* d) {
    textElement->Attach(d);
    cursorElement->Attach(d);
}

GfxResult CInputLine::Draw() {
    const GfxResult r = textElement->Draw();
    if (cursorPhase) cursorElement->Draw();
    return r;
}

GfxResult CInputLine::Create() {
    textElement->Create();
    return cursorElement->Create();
}

GfxResult CInputLine::Restore() {
    textElement->Restore();
    return cursorElement->Restore();
}
