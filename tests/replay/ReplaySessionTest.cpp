/*
 * Plays a four-record file through a session whose time is given by hand to Advance, and steers it
 * with the calls behind the keys. Results are read from the screen's lines, the player's position
 * and the status line. Position, speed and pause carry over from each step to the next.
 */
#include <gtest/gtest.h>

#include "CManualClock.h"
#include "CRandom.h"
#include "CReplaySession.h"
#include "ReplayTestSupport.h"

TEST(ReplaySession, TheLoopMovesItAndTheKeysSteerIt) {
    ReplayFile file;
    file.records.push_back(EventAt(0, Code(GameEventType::OWN_TABLE), -1, 1, 2));
    file.records.push_back(EventAt(0, Code(GameEventType::GAME_START)));
    ReplayRecord snapshot;
    snapshot.timeMs = 4000;
    snapshot.kind = ReplayRecordKind::Snapshot;
    snapshot.table = 0;
    std::fill(snapshot.cells, snapshot.cells + SNAPSHOT_CELLS, 0xFF);
    file.records.push_back(snapshot);
    file.records.push_back(EventAt(65000, Code(GameEventType::COMBO), 2));

    CManualClock clock;
    CRandom random;
    CRecordingScreen screen;
    int resets = 0;
    SessionServices services{clock, random, screen, screen, nullptr, {}};
    CReplaySession session(services, std::move(file), [&] { ++resets; });
    ASSERT_NE(session.Replay(), nullptr);
    EXPECT_FALSE(session.Alone() || session.WithOthers() || session.SaysGoodbye() || session.Engine());

    session.Advance(10000);
    EXPECT_EQ(screen.lines.size(), 2u);  // seating and start at once
    // Forty steps of 100 ms bring the replay to 4000, the snapshot's time.
    for (uint64_t t = 10100; t <= 14000; t += 100) session.Advance(t);
    EXPECT_EQ(screen.lines.back(), "snapshot 0");
    session.Advance(60000);  // a stall is not one big jump
    // Of the 46000 ms that passed, 250 count: 4000 + 250.
    EXPECT_EQ(session.Player().Position(), 4250u);

    session.Faster();
    session.Faster();
    session.Faster();
    session.Faster();
    session.TogglePause();
    EXPECT_EQ(session.StatusLine(), "Replay x8  0:04 / 1:05, table 2 (recording player) (paused)");
    // The combo at 65000 is shown from half a second before, 64500, hence 1:04.
    session.NextHighlight();
    session.NextPointOfView();
    EXPECT_EQ(session.StatusLine(), "Replay x8  1:04 / 1:05, table 1 (paused)");
    session.NextPointOfView();  // back to ours after the last table
    EXPECT_EQ(session.Player().PointOfView(), -1);
    EXPECT_EQ(resets, 2);
    session.SeekBy(-100);
    // A seek past the beginning is held at 0.
    EXPECT_EQ(session.Player().Position(), 0u);
}
