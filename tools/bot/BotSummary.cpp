/*
 * Turns per-bot results into a plain text report on a stream the caller supplies. A single pass
 * over the rows prints the table and adds up the totals per level and per spell kind, and the
 * lines below the table come from those totals.
 */
#include "BotSummary.h"

#include <map>

std::string FormatDuration(uint64_t ms) {
    // Rounded to the nearest second before the split, so 59500 ms becomes 60 s and prints as 1:00,
    // not 0:60.
    uint64_t seconds = (ms + 500) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

void PrintSummary(std::FILE* out, const std::vector<BotSummaryRow>& rows, int rounds, int draws,
                  uint64_t totalMs) {
    std::fprintf(out, "\n%-16s %5s %5s %7s %7s %6s\n", "bot", "level", "wins", "win %", "pieces",
                 "casts");
    std::map<int, int> winsPerLevel, botsPerLevel;
    std::array<int, SPELL_KINDS> casts{};
    // The maps start each new level at 0, and being ordered they list the levels upwards later.
    for (const BotSummaryRow& row : rows) {
        int cast = 0;
        for (int i = 0; i < SPELL_KINDS; ++i) {
            cast += row.stats.casts[i];
            casts[i] += row.stats.casts[i];
        }
        std::fprintf(out, "%-16s %5d %5d %6.1f%% %7d %6d\n", row.name.c_str(), row.level,
                     row.stats.wins, rounds ? 100.0 * row.stats.wins / rounds : 0.0,
                     row.stats.pieces, cast);
        winsPerLevel[row.level] += row.stats.wins;
        ++botsPerLevel[row.level];
    }
    std::fprintf(out, "\nwins per level:");
    for (const auto& [level, wins] : winsPerLevel)
        std::fprintf(out, "  level %d (%d bot%s): %d", level, botsPerLevel[level],
                     botsPerLevel[level] == 1 ? "" : "s", wins);
    std::fprintf(out, "\nrounds: %d, without a winner: %d, average length: %s\n", rounds, draws,
                 FormatDuration(rounds ? totalMs / static_cast<uint64_t>(rounds) : 0).c_str());
    std::fprintf(out, "spells cast:");
    bool any = false;
    for (int i = 0; i < SPELL_KINDS; ++i) {
        // Index i stands for spell number FIRST_SPELL + i; kinds nobody cast are left out.
        if (casts[i] == 0) continue;
        std::fprintf(out, "%s %s %d", any ? "," : "", FindSpell(FIRST_SPELL + i)->name, casts[i]);
        any = true;
    }
    std::fprintf(out, "%s\n", any ? "" : " none");
}
