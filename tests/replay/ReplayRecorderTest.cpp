/*
 * Puts a recorder between the game and a screen and checks both of its outputs: what passes
 * through to `screen`, and the rounds it hands to a callback. The fixture gives it one recording
 * screen for picture and sound, a clock read from `now`, and a fixed start date. Tests move `now`
 * by hand between events. A finished round reaches `rounds` only when it is closed, so records are
 * read after Finish, FinishIfEnded or an event that ends the round.
 */
#include <gtest/gtest.h>

#include "CReplayRecorder.h"
#include "ReplayTestSupport.h"

namespace {

struct RecorderTest : ::testing::Test {
    CRecordingScreen screen;
    uint64_t now = 1000;
    std::vector<ReplayFile> rounds;
    // Declared last: members are built in order, so the screen, clock and list its callbacks use
    // exist before it and outlive it.
    CReplayRecorder recorder{screen, screen, [this] { return now; },
                             [this](ReplayFile&& f) { rounds.push_back(std::move(f)); },
                             [] { return uint64_t{1797000000}; }};

    void Event(int32_t type, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0) {
        recorder.RaiseEvent(MakeGameEvent(type, a1, a2, a3));
    }
};

}  // namespace

TEST_F(RecorderTest, PassesEverythingOnAndKeepsTheRoundWithItsSeatingAndTimes) {
    Event(Code(GameEventType::TABLE_COUNT), 4);
    Event(Code(GameEventType::OWN_TABLE), -1, 2, 4);
    recorder.RaiseTextEvent({Code(TextEventKind::PLAYER_PRESENT), 7, 0, "Ada"});
    recorder.RaiseTextEvent({Code(TextEventKind::CHAT), 0, 0, "Ada> before the round"});
    // The start of the round becomes its time 0, so what follows at 5250 is kept as 5250 - 5000 =
    // 250.
    now = 5000;
    Event(Code(GameEventType::GAME_START));
    now = 5250;
    recorder.SetCounters(10, 10, 1);
    recorder.Play(ISoundSink::PLAY_SAMPLE, 27);
    uint8_t cells[SNAPSHOT_CELLS];
    std::fill(cells, cells + SNAPSHOT_CELLS, 0xFF);
    cells[14] = 3;
    recorder.ShowTableSnapshot(cells, 1);
    EXPECT_TRUE(recorder.Recording());

    // Everything reached the screen, in order, unchanged.
    EXPECT_EQ(screen.lines, (std::vector<std::string>{
                                "event 41 4 0 0 0 0", "event 5 -1 2 4 0 0", "text 20 Ada",
                                "text 16 Ada> before the round", "event 1 0 0 0 0 0",
                                "counters 10 10 1", "sound 1 27", "snapshot 1 14=3"}));
    recorder.Finish();
    ASSERT_EQ(rounds.size(), 1u);
    const std::vector<ReplayRecord>& r = rounds[0].records;
    EXPECT_EQ(rounds[0].startedAt, 1797000000u);
    // The seating and roster come first at time 0; the chat before the round does not.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].event.type, GameEventType::TABLE_COUNT);
    EXPECT_EQ(r[1].event.type, GameEventType::OWN_TABLE);
    EXPECT_EQ(r[2].text.text, "Ada");
    EXPECT_EQ(r[3].event.type, GameEventType::GAME_START);
    // The first three were sent at 1000, before the start, and are set to 0 instead of a time
    // before the round.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i].timeMs, 0u);
    EXPECT_EQ(r[4].timeMs, 250u);
    EXPECT_EQ(r[6].kind, ReplayRecordKind::Snapshot);
    EXPECT_EQ(r[6].cells[14], 3);
}

TEST_F(RecorderTest, ARoundEndsAfterItsTailTheNextRoundOrTheEndOfTheConnection) {
    Event(Code(GameEventType::GAME_START));
    now += 60000;
    Event(Code(GameEventType::GAME_OVER), Code(GameOverCase::ALL_OVER));
    now += 20;
    Event(Code(GameEventType::GAME_OVER),
          Code(GameOverCase::WE_WON));  // the winner's message is kept
    EXPECT_TRUE(rounds.empty());
    // GAME_OVER alone leaves the round open for late messages; it closes once the tail has passed.
    now += CReplayRecorder::TAIL_MS;
    recorder.FinishIfEnded();
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].records.back().event.OverCase(), GameOverCase::WE_WON);

    Event(Code(GameEventType::GAME_START));
    Event(Code(GameEventType::GAME_START));  // a new round without an end: the first one is kept
    EXPECT_EQ(rounds.size(), 2u);
    Event(Code(GameEventType::CONNECTION_OVER));
    EXPECT_EQ(rounds.size(), 3u);
    EXPECT_FALSE(recorder.Recording());
    Event(Code(GameEventType::BLOCK_ADDED));  // outside a round nothing is kept
    // With no round open, Finish hands over nothing.
    recorder.Finish();
    EXPECT_EQ(rounds.size(), 3u);
}

TEST_F(RecorderTest, AFloodStopsTheRecordingButNotTheGame) {
    Event(Code(GameEventType::GAME_START));
    for (size_t i = 0; i < CReplayRecorder::MAX_RECORDS + 10; ++i)
        recorder.RaiseTextEvent({Code(TextEventKind::CHAT), 0, 0, "x"});
    // The 11 are the start and the ten chats beyond the limit.
    EXPECT_EQ(screen.lines.size(), CReplayRecorder::MAX_RECORDS + 11);
    recorder.Finish();
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].records.size(), CReplayRecorder::MAX_RECORDS);
}
