#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line of a trace script: a command word and its whole-number arguments. Blank lines
// and lines starting with '#' (after blanks) carry no command.
struct TraceCommand {
    std::string name;
    std::vector<int64_t> args;
};

enum class TraceLine { Empty, Command, Malformed };

// Splits and checks a line: a known command word with the number of arguments it takes,
// each a decimal integer. On Malformed, `error` says what is wrong (without a line number).
TraceLine ParseTraceLine(const std::string& line, TraceCommand& out, std::string& error);
