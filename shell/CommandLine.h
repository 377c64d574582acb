#pragma once
#include <string>

// The address to join from the program's arguments: the browser hands us a link of our
// own scheme, "mivara://ADDRESS/" (the closing slash may be missing), or
// "mivara://ADDRESS/?watch" to watch that game. Anything that is not such a link, or whose
// address is not a plain host[:port], gives an empty address (the main menu opens).
std::string JoinAddressFromArguments(int argc, const char* const* argv);
// The link of the arguments is a good one and asks to watch.
bool JoinLinkWatches(int argc, const char* const* argv);

// host, host:port, IPv4 literals; letters, digits, '.', '-', '_' and one ':' before a
// port of 1..65535; a host of two characters or more; an IPv6 literal in brackets, with or
// without a port. Rejects everything else (blanks, slashes, quotes, shell characters).
bool IsPlainHostAddress(const std::string& address);

// The link that joins `address` (host:port): what a host hands to the players it invites.
std::string JoinLinkFor(const std::string& address);

// What a link from outside the game asks, for the player to agree to before anything is
// sent: "A link asks to join the game at example.org, port 24680." (watch: "to watch").
std::string LinkQuestion(const std::string& address, bool watch);
