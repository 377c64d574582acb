#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Reads an INI file the way skins written for the original game expect:
//  - "[section]" starts a section; "key=value" lines belong to the last section. Names are
//    compared without case and trimmed of blanks; a value is trimmed too and loses one pair
//    of enclosing quotes ("..." or '...').
//  - A line starting with ';' or '#' is a comment. Anything else after a value (a ';' too)
//    is part of the value. A line without '=', or a key before any section, is ignored.
//  - An indented line is an ordinary line; lines may be of any length; CR LF, LF and a
//    UTF-8 byte order mark are accepted.
//  - The first section of a name counts (a repeated section is ignored), and within it the
//    first occurrence of a key.
//  - A missing file, section or key gives the caller's default; a text value is cut to
//    MAX_PROFILE_TEXT characters.
// The whole file is read once by Load; reads afterwards never touch the disk.
class CPrivateProfile {
public:
    static constexpr size_t MAX_PROFILE_TEXT = 259;
    // A skin.ini is a few kilobytes: a file past this is not read at all.
    static constexpr size_t MAX_FILE_BYTES = 1u << 20;

    // Replaces the contents with the file's; false (and nothing) when it cannot be read: it
    // is missing, not a plain file, or larger than MAX_FILE_BYTES (TooLarge then says so).
    bool Load(const std::string& path);
    bool TooLarge() const { return tooLarge; }
    // Replaces the contents with the given text of an INI file.
    void Parse(std::string_view text);
    void Clear() { sections.clear(); }

    bool HasKey(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const;
    // An integer value: optional blanks and sign, then decimal digits up to the first other
    // character (none: 0), kept within the 32-bit range. Missing or empty: the fallback.
    int32_t GetInt(const std::string& section, const std::string& key, int32_t fallback) const;

private:
    const std::string* Find(const std::string& section, const std::string& key) const;

    std::map<std::string, std::map<std::string, std::string>> sections;
    bool tooLarge = false;
};
