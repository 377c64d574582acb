#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ReplayFormat.h"

// What the replay list tells of a recorded round besides its date: who played, how long
// it lasted and who won it.
struct ReplaySummary {
    std::vector<std::string> players;  // in the order they came, each once
    std::string winner;                // empty: nobody, or not told
    uint32_t lengthMs = 0;
};

ReplaySummary SummariseReplay(const ReplayFile& replay);
// One line for the list: "Ada, Bob, Zoe - Bob won - 2:35" (parts that are not known left out).
std::string DescribeReplay(const ReplaySummary& summary);
// The line for a replay file, or the sentence saying why it cannot be read.
std::string DescribeReplayFile(const std::string& path);
