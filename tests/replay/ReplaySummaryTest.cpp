/*
 * Checks the one-line description of a recorded round, from records in memory and from files on
 * disk. SummariseReplay draws players, winner and length from the records, and DescribeReplay
 * makes the line. DescribeReplayFile starts from a path, so its test first writes the files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ReplaySummary.h"
#include "ReplayTestSupport.h"

namespace {

ReplayRecord PresentAt(uint32_t ms, int32_t id, const std::string& name) {
    ReplayRecord r;
    r.timeMs = ms;
    r.kind = ReplayRecordKind::TextEvent;
    r.text = {Code(TextEventKind::PLAYER_PRESENT), id, 0, name};
    return r;
}

// Who played (each who sat, once, as they came), who won by the last result, how long it ran.
TEST(ReplaySummary, TellsWhoPlayedWhoWonAndHowLong) {
    ReplayFile round;
    round.records = {PresentAt(0, 1, "Server"), PresentAt(0, 11, "Ada"), PresentAt(0, 12, "Bob"),
                     PresentAt(40, 11, "Ada"), PresentAt(900, 13, "Zoe"), PresentAt(900, 14, "Wat"),
                     EventAt(0, Code(GameEventType::SEAT_TAKEN), -1, 1),  // the server's voice
                     EventAt(0, Code(GameEventType::SEAT_TAKEN), 0, 11),
                     EventAt(0, Code(GameEventType::SEAT_TAKEN), 1, 12),
                     EventAt(0, Code(GameEventType::SEAT_TAKEN), 1, 12),
                     EventAt(900, Code(GameEventType::SEAT_TAKEN), 2, 13),
                     EventAt(1000, Code(GameEventType::ROUND_RESULT), 13, 2, 2, 3, 0),
                     EventAt(155400, Code(GameEventType::GAME_OVER))};
    // Ids join names to seats: Wat (14) never sits and Server sits at -1, so both are left out,
    // while Ada's second announcement and Bob's second seating add nothing.
    const ReplaySummary summary = SummariseReplay(round);
    EXPECT_EQ(summary.players, (std::vector<std::string>{"Ada", "Bob", "Zoe"}));
    EXPECT_EQ(summary.winner, "Zoe");
    EXPECT_EQ(summary.lengthMs, 155400u);
    EXPECT_EQ(DescribeReplay(summary), "Ada, Bob, Zoe - Zoe won - 2:35");

    struct Case {
        ReplaySummary summary;
        const char* line;
    } cases[] = {
        {{{"Ada"}, "", 9000}, "Ada - 0:09"},    // nobody won (cut short, or alone)
        {{{}, "", 61500}, "1:02"},               // no names told
        {{{}, "", 0}, ""},
    };
    // Times round to the nearest second: 61500 ms gives 1:02, while 155400 above gives 2:35. An
    // empty part drops out together with its separator.
    for (const Case& c : cases) EXPECT_EQ(DescribeReplay(c.summary), c.line);

    // A winner nobody named, or no winner (0), is not made up.
    round.records.push_back(EventAt(156000, Code(GameEventType::ROUND_RESULT), 0));
    // The last result counts even when it names nobody, so Zoe's earlier win does not come back.
    EXPECT_EQ(SummariseReplay(round).winner, "");
    round.records.back() = EventAt(156000, Code(GameEventType::ROUND_RESULT), 99);
    EXPECT_EQ(SummariseReplay(round).winner, "");
}

TEST(ReplaySummary, AFileThatIsNoReplaySaysSo) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("mivara-summary-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // file is read.
    std::ofstream(dir / "junk.mivreplay", std::ios::binary) << "not a replay at all";
    EXPECT_EQ(DescribeReplayFile(dir / "junk.mivreplay"), REPLAY_NOT_A_REPLAY);
    ReplayFile round;
    round.records = {PresentAt(0, 11, "Ada"), EventAt(4000, Code(GameEventType::GAME_OVER))};
    std::ofstream(dir / "round.mivreplay", std::ios::binary) << EncodeReplay(round);
    // With no SEAT_TAKEN record in the round, a player who was only announced is still listed.
    EXPECT_EQ(DescribeReplayFile(dir / "round.mivreplay"), "Ada - 0:04");
    fs::remove_all(dir);
}

}  // namespace
