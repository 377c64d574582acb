/*
 * Decodes text one character at a time, replaces or drops the unwanted ones and re-encodes the
 * rest as UTF-8 within a byte limit.
 */
#include "TextCleaning.h"

#include "Utf8Text.h"

namespace {

bool BreaksTheLine(int cp) { return cp == '\t' || cp == '\n' || cp == '\r' || cp == 0x2028 || cp == 0x2029; }

bool Unwanted(int cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||      // controls
           cp == 0x061C || cp == 0x200E || cp == 0x200F ||  // direction marks
           (cp >= 0x202A && cp <= 0x202E) ||                 // embeddings and overrides
           (cp >= 0x2066 && cp <= 0x2069);                   // isolates
}

}  // namespace

std::string CleanWireText(const std::string& raw, size_t maxBytes) {
    const bool utf8 = utf8::IsValid(raw);
    std::string out, piece;
    // In Latin-1 text n stays 1; otherwise DecodeAt sets it to each character's length.
    for (size_t i = 0, n = 1; i < raw.size(); i += n) {
        int cp = utf8 ? utf8::DecodeAt(raw, i, n) : static_cast<unsigned char>(raw[i]);
        if (BreaksTheLine(cp)) cp = ' ';
        else if (Unwanted(cp)) continue;
        piece.clear();
        utf8::Append(piece, cp);
        // Measured after encoding, since a Latin-1 byte from 0xA0 up grows to two bytes.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
    }
    return out;
}
