#include <gtest/gtest.h>

#include "CReplayPlayer.h"
#include "ReplayTestSupport.h"

namespace {

// Table 2 is ours; table 0 is an opponent seen through snapshots.
ReplayFile Round() {
    ReplayFile f;
    f.records.push_back(EventAt(0, Code(GameEventType::OWN_TABLE), -1, 2, 4));
    f.records.push_back(EventAt(0, Code(GameEventType::GAME_START)));
    f.records.push_back(EventAt(100, Code(GameEventType::NEW_PIECE), 3, 0, 2));
    f.records.push_back(EventAt(1000, Code(GameEventType::BLOCK_ADDED), 3, 14, 5, 2, 41));
    ReplayRecord sound;
    sound.timeMs = 1000;
    sound.kind = ReplayRecordKind::Sound;
    sound.numbers[0] = ISoundSink::PLAY_SAMPLE;
    sound.numbers[1] = 1;
    f.records.push_back(sound);
    ReplayRecord snapshot;
    snapshot.timeMs = 2000;
    snapshot.kind = ReplayRecordKind::Snapshot;
    snapshot.table = 0;
    std::fill(snapshot.cells, snapshot.cells + SNAPSHOT_CELLS, 0xFF);
    snapshot.cells[29] = 6;
    f.records.push_back(snapshot);
    f.records.push_back(EventAt(7000, Code(GameEventType::COMBO), 2));
    f.records.push_back(EventAt(8000, Code(GameEventType::BLOCK_MOVED), 41, 3, 13, 2, 350));
    f.records.push_back(EventAt(12000, Code(GameEventType::SPELL_CAST), 9, 1, 2));
    f.records.push_back(EventAt(15000, Code(GameEventType::GAME_OVER), Code(GameOverCase::WE_WON)));
    // We (player 3) won at table 2, first of two.
    f.records.push_back(EventAt(15000, Code(GameEventType::ROUND_RESULT), 3, 2, 1, 2, 1));
    return f;
}

struct PlayerTest : ::testing::Test {
    CRecordingScreen screen;
    int resets = 0;
    CReplayPlayer player{Round(), screen, screen, [this] {
                             ++resets;
                             screen.lines.clear();
                         }};
};

}  // namespace

TEST_F(PlayerTest, PlaysInTimeAtEverySpeedAndHoldsWhilePaused) {
    player.Update(999);
    EXPECT_EQ(screen.lines.size(), 3u);  // own table, start, piece
    player.SetSpeed(2.0);
    player.Update(500);  // 1 s of the round
    EXPECT_EQ(screen.lines.back(), "sound 1 1");
    player.SetPaused(true);
    player.Update(10000);
    EXPECT_EQ(player.Position(), 1999u);
    player.SetPaused(false);
    player.SetSpeed(100);  // held at the fastest
    EXPECT_EQ(player.Speed(), CReplayPlayer::MAX_SPEED);
    player.SetSpeed(0.1);
    EXPECT_EQ(player.Speed(), CReplayPlayer::MIN_SPEED);
    player.Update(2);
    EXPECT_EQ(screen.lines.back(), "snapshot 0 29=6");
    EXPECT_EQ(player.Length(), 15000u);
}

TEST_F(PlayerTest, SeeksBackFromAnEmptyScreenSilentlyAndForwardToTheNextHighlight) {
    player.Seek(9000);
    EXPECT_EQ(resets, 0);
    // Seeking runs the records without their sounds.
    EXPECT_EQ(std::count(screen.lines.begin(), screen.lines.end(), "sound 1 1"), 0);
    player.SeekBy(-CReplayPlayer::SEEK_STEP_MS);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(player.Position(), 4000u);
    // The screen is told the records run up to the new place, and when they are there.
    EXPECT_EQ(screen.lines.front(), "event 50 1 0 0 0 0");
    EXPECT_EQ(screen.lines.end()[-2], "snapshot 0 29=6");
    EXPECT_EQ(screen.lines.back(), "event 50 0 0 0 0 0");
    ASSERT_TRUE(player.SeekToNextHighlight());  // the combo, seen from half a second before
    EXPECT_EQ(player.Position(), 6500u);
    ASSERT_TRUE(player.SeekToNextHighlight());  // pressed again at once: the spell cast
    EXPECT_EQ(player.Position(), 11500u);
    EXPECT_FALSE(player.SeekToNextHighlight());
    player.SeekBy(100000);
    EXPECT_TRUE(player.AtEnd());
}

TEST_F(PlayerTest, AnotherTablesViewPutsItInOurPlaceAndShowsOursAsSnapshots) {
    EXPECT_EQ(player.Tables(), (std::vector<int>{0, 2}));
    EXPECT_EQ(player.RecordingTable(), 2);
    player.Seek(9000);
    player.SetPointOfView(0);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(screen.lines, (std::vector<std::string>{
                                "event 5 -1 0 0 0 0",  // the screen is told table 0 is ours
                                "event 50 1 0 0 0 0",
                                "event 5 -1 0 4 0 0",
                                "event 1 0 0 0 0 0",
                                "snapshot 0 29=6",
                                "event 46 2 0 0 0 0",
                                // our piece stays out; our table as a snapshot, as moved
                                "snapshot 2 58=5",
                                "event 50 0 0 0 0 0"}));
    player.Seek(15000);
    // Our win is not the viewed table's win: the viewer reads who won, with no place.
    EXPECT_EQ(screen.lines.end()[-2], "event 49 3 2 0 2 0");
    EXPECT_EQ(screen.lines.end()[-3], "event 43 9 1 2 0 0");
    player.SetPointOfView(2);  // back to the recording player's own view
    EXPECT_EQ(player.PointOfView(), -1);
    EXPECT_EQ(screen.lines.end()[-3], "event 23 3 0 0 0 0");
    EXPECT_EQ(screen.lines.end()[-2], "event 49 3 2 1 2 1");
}

TEST(ReplayPlayer, AWatchersRecordingSwitchesToEachTablesView) {
    // A server's recorder watches: its round has no table of its own.
    ReplayFile f;
    f.records.push_back(EventAt(0, Code(GameEventType::TABLE_COUNT), 2));
    f.records.push_back(EventAt(0, Code(GameEventType::SEAT_TAKEN), 0, 5));
    f.records.push_back(EventAt(0, Code(GameEventType::SEAT_TAKEN), 1, 6));
    f.records.push_back(EventAt(0, Code(GameEventType::GAME_START)));
    CRecordingScreen screen;
    CReplayPlayer player{f, screen, screen, [&] { screen.lines.clear(); }};
    player.Update(0);
    EXPECT_EQ(player.RecordingTable(), -1);
    EXPECT_EQ(player.Tables(), (std::vector<int>{0, 1}));
    player.SetPointOfView(1);
    // The screen is told, before the layout, that table 2 takes the big slot.
    ASSERT_GE(screen.lines.size(), 3u);
    EXPECT_EQ(screen.lines[0], "event 5 -1 1 0 0 0");
    EXPECT_EQ(screen.lines[2], "event 41 2 0 0 0 0");
}
