/*
 * Converts settings between a map and text, and moves that text to and from disk. Reading runs
 * through ReadFile and then Parse, writing through Format and then WriteAtomically; the caller
 * joins the steps. Escape and Unescape must stay inverses, and Parse may trim values only because
 * Escape hides the blanks at their ends. No state is kept between calls and nothing here locks the
 * file.
 */
#include "CProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and
// pass for control characters.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    // Blanks at either end are written escaped, so that the reader may trim the blanks a
    // hand-edited "name = value" line puts around the value.
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (IsControl(c) || i < first || i >= last) {
            // A newline, 0x0A, splits into the digits 0 and A and becomes \x0A; a leading space
            // becomes \x20. In a value of blanks alone, first reaches the end and every one is
            // escaped.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Anything but a doubled backslash or \x with two hex digits fails, including an escape cut short
// such as \x4. On failure out holds the part decoded so far, so callers must not use it.
bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else if (i + 3 < s.size() && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0 &&
                   HexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// Writes all of `text`, riding out short writes and signals.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A short write of 10 bytes out of 30 leaves done at 10, and the next call asks for the
        // remaining 20.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;  // nothing written and no reason given: no room
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    // A folder cannot be opened for writing; a read-only descriptor is enough for fsync.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

std::string CProfileFile::Key(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        // Only ASCII letters fold, whatever the locale, so keys do not change with the user's
        // language settings.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool CProfileFile::ValidName(const std::string& name) {
    if (name.empty() || name != Trim(name)) return false;
    // A name starting with one of these would be read back as a section or comment line.
    if (name[0] == '[' || name[0] == '#' || name[0] == ';') return false;
    for (unsigned char c : name) {
        if (c == '=' || IsControl(c)) return false;
    }
    return true;
}

bool CProfileFile::Parse(const std::string& text, Values& values) {
    bool clean = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // edited on another system

        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        if (trimmed[0] == '[') {
            // A section line without its closing bracket is skipped like any other, but the result
            // reports it.
            if (trimmed.back() != ']') clean = false;
            continue;
        }
        // The first '=' splits the line, so a=b=c gives the name a and the value b=c.
        size_t eq = line.find('=');
        std::string value;
        if (eq == std::string::npos || !ValidName(Trim(line.substr(0, eq))) ||
            !Unescape(Trim(line.substr(eq + 1)), value)) {
            clean = false;
            continue;
        }
        std::string name = Trim(line.substr(0, eq));
        auto it = values.find(Key(name));
        if (it == values.end()) {
            values.emplace(Key(name), Value{name, value});
        } else {
            // Only the text is replaced: Name=1 followed by name=2 leaves the spelling Name with
            // the value 2.
            it->second.text = value;
        }
    }
    return clean;
}

std::string CProfileFile::Format(const Values& values) {
    std::string out =
        "# Mivara settings, rewritten by the game whenever a value changes.\n[Mivara]\n";
    // The map is ordered by lower-case key, so equal values give identical text. Comments and
    // sections of a file read earlier are not in the map and do not come back.
    for (const auto& entry : values) {
        out += entry.second.name;
        out += '=';
        out += Escape(entry.second.text);
        out += '\n';
    }
    return out;
}

bool CProfileFile::ReadFile(const std::string& path, std::string& text, bool& missing) {
    text.clear();
    missing = false;
    // O_NONBLOCK: a pipe or device put in the file's place must not hang the start-up.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT;
        return false;
    }
    struct stat st {};
    // Only a regular file of at most 1048576 bytes is read; the size is checked before any content
    // is loaded.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<uint64_t>(st.st_size) <= MAX_FILE_BYTES;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer.data(), static_cast<size_t>(n));
        if (text.size() > MAX_FILE_BYTES) ok = false;  // grew while we read it
    }
    close(fd);
    // Text read before a failure is dropped, so the caller never parses half a file.
    if (!ok) text.clear();
    return ok;
}

namespace {
std::string TemporaryPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".tmp";
}
constexpr size_t TEMPORARY_SUFFIX = 6;  // mkostemp's XXXXXX
}  // namespace

// Only the last part of path counts: for settings.ini the prefix is .settings.ini.tmp, 17
// characters, so a match has 23. The six suffix characters themselves are not compared.
bool CProfileFile::IsTemporaryOf(const std::string& path, const std::string& fileName) {
    const std::string prefix = TemporaryPrefix(path);
    return fileName.size() == prefix.size() + TEMPORARY_SUFFIX && fileName.compare(0, prefix.size(), prefix) == 0;
}

std::string CProfileFile::FinalTarget(const std::string& path, int& error) {
    namespace fs = std::filesystem;
    constexpr int MAX_LINKS = 40;  // the kernel's own limit on links in one lookup
    error = 0;
    fs::path at(path);
    // The extra round checks where the 40th link led; a 41st link ends in ELOOP.
    for (int hop = 0; hop <= MAX_LINKS; ++hop) {
        std::error_code ec;
        // A path that does not exist is no link either and is returned as it stands, which lets a
        // first write create the file.
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.string();
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            error = ec.value();
            return "";
        }
        // A link /home/u/cfg pointing to dots/cfg leads to /home/u/dots/cfg, whatever the working
        // folder is.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    error = ELOOP;
    return "";
}

bool CProfileFile::WriteAtomically(const std::string& path, const std::string& text, std::string* error) {
    namespace fs = std::filesystem;
    const auto fail = [error](int code) {
        if (error) *error = std::strerror(code);
        return false;
    };
    int linkError = 0;
    fs::path target(FinalTarget(path, linkError));
    if (linkError != 0) return fail(linkError);
    // A bare file name has no parent path, so the current folder stands in for it.
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        if (!fs::create_directories(folder, ec)) return fail(ec ? ec.value() : EEXIST);
        // Only the last folder gets mode 0700; parents created along with it keep the default
        // mode. A failure to set the mode does not stop the write.
        fs::permissions(folder, fs::perms::owner_all, ec);
    }

    // The temporary file must share the target's folder because rename cannot cross file systems.
    std::string pattern = (folder / (TemporaryPrefix(target) + std::string(TEMPORARY_SUFFIX, 'X'))).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp overwrites the X's in place, hence the writable, null-terminated copy. It creates
    // the file with mode 0600, which the settings file then has after the rename.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);

    int code = 0;
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (!WriteAll(fd, text) || fsync(fd) != 0) code = errno;
    // The descriptor is closed even after a failed write, but the first error is the one reported.
    if (close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && rename(name.data(), target.c_str()) != 0) code = errno;
    if (code != 0) {
        // The error was saved in code beforehand, since unlink may change errno.
        unlink(name.data());
        return fail(code);
    }
    // The rename is only durable once the folder entry is on disk too; the new file is in
    // place either way, so a failing folder sync is not a failed write.
    SyncFolder(folder.string());
    return true;
}
