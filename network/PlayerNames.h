#pragma once
#include <string>

// What the server makes of the names players give (already cleaned by CleanWireText):
// spaces at either end go, and a name of nothing visible is no name. Two names are
// confusable when they read alike, by Unicode's confusable skeletons (ICU's uspoof): "Hana"
// with a Cyrillic "а" and "Hana", "l0rd" and "lord".
namespace PlayerNames {
std::string Trimmed(const std::string& name);
// True when the name shows at least one character (not a space, control, format or
// otherwise invisible one).
bool Visible(const std::string& name);
// The skeleton two confusable names share; "" when ICU cannot make one.
std::string Skeleton(const std::string& name);
}  // namespace PlayerNames
