#pragma once
#include <string>

#include "ScreenPlan.h"

// Writes the plan as a skin.ini with every section and key the game reads.
bool WriteSkinIni(const ScreenPlan& plan, const std::string& skinName, const std::string& path);
