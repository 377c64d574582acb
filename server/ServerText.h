#pragma once
#include <string>

// Texts of the dedicated server, and how its log shows what players typed.
namespace ServerText {
// The announcer's name in the chat, and its line before a round.
constexpr const char* ANNOUNCER = "Server";
std::string RoundStartsIn(double seconds);  // "Round starts in 10 s"
// To a person who comes while a round runs: "This round has run 2:05: you play from the next round".
std::string PlayFromNextRound(uint64_t roundMs);
// Control characters (a line break in a name ...) as "?", so that a log line stays one line.
std::string Printable(const std::string& text);
}  // namespace ServerText
