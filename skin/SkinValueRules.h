#pragma once
#include <cstdint>
#include <string>

// The value rules of skin.ini, on the text already read from the file.

// "r,g,b": up to three comma-separated fields, each converted like a C decimal number
// (leading blanks and a sign allowed, stops at the first non-digit, nothing numeric = 0),
// missing fields 0, only the low 8 bits of each counting. Returns r + 256 g + 65536 b.
uint32_t ColourFromText(const std::string& text);

// True for "TRUE" in any letter case; nothing else.
bool IsTrueText(const std::string& text);

// A C-style decimal conversion of the start of text, kept within the 32-bit range.
int32_t DecimalFromText(const std::string& text);
