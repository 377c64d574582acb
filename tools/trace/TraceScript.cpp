/*
 * Checks a script line against a table of known commands and turns its words into numbers. The
 * name is looked up first, so that later errors can quote the command's usage. Only the count and
 * the number format are checked here; ranges are left to whoever executes the command.
 */
#include "TraceScript.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

struct CommandShape {
    const char* name;
    size_t minArgs, maxArgs;
    const char* usage;
};

constexpr CommandShape COMMANDS[] = {
    {"seed", 1, 1, "seed N"},
    {"start", 0, 0, "start"},
    {"wait", 1, 1, "wait MS"},
    {"key", 1, 3, "key ACTION [A [B]]"},
    {"block", 3, 3, "block COL ROW CODE"},
    {"queue", 3, 3, "queue B M T"},
    {"recv", 1, 6, "recv KIND [A [B [C [D [E]]]]]"},
    {"recvfrom", 2, 7, "recvfrom SENDER KIND [A [B [C [D [E]]]]]"},
    {"pause", 0, 0, "pause"},
    {"resume", 0, 0, "resume"},
    {"spell", 1, 1, "spell KIND"},
    {"cast", 1, 2, "cast TARGET [DEFENSIVE]"},
    {"dump", 0, 0, "dump"},
};

// errno is cleared because strtoll sets it on overflow but does not reset it. The end pointer
// catches a word without digits and one with a tail, such as "12x". On failure `value` stays as it
// was.
bool ParseNumber(const std::string& word, int64_t& value) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || end == word.c_str() || *end != '\0') return false;
    value = v;
    return true;
}

}  // namespace

TraceLine ParseTraceLine(const std::string& line, TraceCommand& out, std::string& error) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name) || name[0] == '#') return TraceLine::Empty;

    const CommandShape* shape = nullptr;
    for (const CommandShape& c : COMMANDS)
        if (name == c.name) shape = &c;
    if (!shape) {
        error = "unknown command '" + name + "'";
        return TraceLine::Malformed;
    }
    out.name = name;
    // Lets the caller reuse one TraceCommand without keeping arguments from an earlier line.
    out.args.clear();
    for (std::string word; words >> word;) {
        int64_t v = 0;
        if (!ParseNumber(word, v)) {
            error = "'" + word + "' is not a whole number (" + shape->usage + ")";
            return TraceLine::Malformed;
        }
        out.args.push_back(v);
    }
    if (out.args.size() < shape->minArgs || out.args.size() > shape->maxArgs) {
        error = "wrong number of arguments (" + std::string(shape->usage) + ")";
        return TraceLine::Malformed;
    }
    return TraceLine::Command;
}
