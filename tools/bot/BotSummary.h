#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CBotPlayer.h"

// The table printed after headless rounds: wins per bot and per level, the average round
// length and the spells cast by kind.
struct BotSummaryRow {
    std::string name;
    int level = 0;
    BotStats stats;
};

// "2:05" for 125000 ms.
std::string FormatDuration(uint64_t ms);
void PrintSummary(std::FILE* out, const std::vector<BotSummaryRow>& rows, int rounds, int draws,
                  uint64_t totalMs);
