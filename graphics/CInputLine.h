#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "CScreenElement.h"
#include "CTextElement.h"

// The chat entry line. What was typed is the full text; a text of one blank (the blank
// placeholder) means nothing was typed. When the typed text is wider than the line, its
// left part is hidden and the line shows the right-hand part that fits. The cursor "|"
// follows the text and blinks half a second on, half a second off; the window owns the
// focus and shows or hides the cursor with SetFocus.
class CInputLine : public CScreenElement {
public:
    static constexpr const char* BLANK_PLACEHOLDER = " ";
    static constexpr int RETURN_KEY = 13, BACKSPACE_KEY = 8, ESCAPE_KEY = 27;

    explicit CInputLine(int32_t colour);

    void SetFont(const std::string& fontFile, const std::string& face, int height, bool italic,
                 bool bold);
    void SetPosition(int px, int py);
    void SetMaxWidth(int pixels) { maxWidth = pixels; }
    void SetMaxCharacters(int n) { maxCharacters = n - 1; }  // the skin passes 128: 127 kept
    // Where a line goes when Return is pressed on a typed text (the engine's chat).
    void SetSendLine(std::function<void(const std::string&)> fn) { sendLine = std::move(fn); }

    // One typed character code (Unicode; 13 Return, 8 Backspace, 27 Escape).
    void OnCharacter(int code);
    // Ctrl+A: the next Backspace clears the whole line, the next character replaces it.
    void SelectAll() { allSelected = Typed(); }
    // Shows the cursor "|" (focus) or an empty cursor, rendered at once.
    void SetFocus(bool on);

    const std::string& FullText() const { return fullText; }
    const std::string& ShownText() const { return shownText; }
    int HiddenCount() const { return hiddenCount; }
    bool CursorPhase() const { return cursorPhase; }
    CTextElement& TextElement() { return *textElement; }
    CTextElement& CursorElement() { return *cursorElement; }
    int X() const { return x; }
    int Y() const { return y; }

    void Update(double seconds) override;  // blinks the cursor
    void Attach(CDisplayDevice* d) override;
    void Release() override { delete this; }
    GfxResult Draw() override;  // the text, then the cursor in its on phase
    GfxResult Create() override;
    GfxResult Restore() override;

protected:
    ~CInputLine() override = default;

private:
    bool Typed() const { return !fullText.empty() && fullText != BLANK_PLACEHOLDER; }
    void Fit();
    void PlaceCursor();

    ElementPtr<CTextElement> textElement;
    ElementPtr<CTextElement> cursorElement;
    float blinkTimer = 0.0f;
    int maxCharacters = 127;
    int maxWidth = 0;
    std::string fullText = BLANK_PLACEHOLDER;
    std::string shownText;
    int x = 0, y = 0;
    int hiddenCount = 0;
    bool cursorPhase = true;
    bool allSelected = false;
    std::function<void(const std::string&)> sendLine;
};
