#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A whole file in memory, for the formats that are read whole (pictures, module music,
// fonts). None when the file is missing, unreadable, not a plain file (a pipe would block the
// reader for good) or larger than `limit` bytes: to the caller all of them are "no file".
std::optional<std::vector<uint8_t>> ReadFileUpTo(const std::string& path, size_t limit);

// Larger than any real font or module the game plays: a file past these is taken for no file
// at all rather than read whole.
constexpr size_t MAX_FONT_FILE_BYTES = 32u << 20;
constexpr size_t MAX_MUSIC_FILE_BYTES = 32u << 20;
// Whether `path` is a plain file of at most `limit` bytes (for libraries that open the file
// themselves).
bool PlainFileUpTo(const std::string& path, size_t limit);
