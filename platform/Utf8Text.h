#pragma once
#include <cstddef>
#include <string>

// Character-wise work on the screen's texts (UTF-8). A byte that does not start a valid
// sequence counts as one character on its own, so no text can make these fail.
namespace utf8 {

// The code point of the valid sequence that starts at s[i], and its length in bytes; -1
// when none starts there (a stray byte, a cut sequence, an overlong form, a surrogate).
int DecodeAt(const std::string& s, size_t i, size_t& length);
bool IsValid(const std::string& s);
// The text as UTF-8: itself when valid, otherwise read as Latin-1.
std::string Normalised(const std::string& s);
size_t CharCount(const std::string& s);
// Byte length of the first `chars` characters.
size_t PrefixBytes(const std::string& s, size_t chars);
// The last `chars` characters (all of it when it has fewer).
std::string LastChars(const std::string& s, size_t chars);
// Drops the last character (nothing for "").
void DropLast(std::string& s);
void Append(std::string& s, int codePoint);

}  // namespace utf8
