#pragma once
#include <map>
#include <string>

// The text format of the per-user settings file, and its durable rewrite.
//
//   # comment lines start with '#' or ';'
//   [Mivara]                 section lines are accepted and carry no meaning
//   Player Name=Bob\x0A      name=value, one per line
//
// A name is any text without '=', control characters or blanks at either end, and does not
// start with '[', '#' or ';'. Blanks around name and value are not part of them. A value is
// otherwise kept byte for byte: '\' is written "\\", and every control character and every
// blank at either end "\xHH", so that any value reads back exactly.
// Names compare without case: the map is keyed by the lower-case name and remembers the
// spelling used when the value was first written.
class CProfileFile {
public:
    struct Value {
        std::string name;  // spelling as first written
        std::string text;
    };
    using Values = std::map<std::string, Value>;

    // Files above this size are not settings the game wrote: treated as unreadable.
    static constexpr size_t MAX_FILE_BYTES = 1 << 20;

    static std::string Key(const std::string& name);  // lower case (ASCII)
    static bool ValidName(const std::string& name);

    // Reads every well-formed line into `values` (a later line wins over an earlier one with
    // the same name). Returns false when some line could not be read: the caller then knows
    // the file holds more than it understood.
    static bool Parse(const std::string& text, Values& values);
    static std::string Format(const Values& values);

    // Reads the whole file. Returns false, with `missing` set, when it does not exist; false
    // with `missing` clear when it exists but cannot be read or is too large.
    static bool ReadFile(const std::string& path, std::string& text, bool& missing);

    // Where `path` really lives: each symbolic link on the way followed (a settings file kept
    // in a dotfiles repository), relative links from their own folder. `path` itself when it
    // is no link; empty, with `error` set to ELOOP, for links that never end in a file.
    static std::string FinalTarget(const std::string& path, int& error);

    // Replaces `path` by `text` so that a crash at any moment leaves either the old file or the
    // new one, complete: a temporary file in the same folder, fsync, rename over the old file,
    // fsync of the folder. A symbolic link stays: its final target is the file replaced (in the
    // target's folder). Creates the folder (mode 0700) when missing. False on any failure,
    // in which case the old file is untouched, no temporary file stays behind, and `error`
    // (when given) says why in the system's words.
    static bool WriteAtomically(const std::string& path, const std::string& text,
                                std::string* error = nullptr);
    // The name pattern of WriteAtomically's temporary files for `path`, and whether a file
    // name in its folder is one of them.
    static bool IsTemporaryOf(const std::string& path, const std::string& fileName);
};
