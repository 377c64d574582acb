#pragma once
#include <cstddef>
#include <string>

// Names and chat lines as they arrive from the other end, made safe to show: valid UTF-8
// (a text that is not UTF-8 is read as Latin-1, as the screen reads it), without control
// characters or the marks that turn the direction of what follows; a line break or tab
// becomes a space. Cut at a character's end to at most `maxBytes` bytes.
std::string CleanWireText(const std::string& raw, size_t maxBytes);
