// SPDX-License-Identifier: GPL-3.0-or-later
// A watcher sees a player's table as the player does: a scripted round over ENet on
// 127.0.0.1, what each one's screen was given played again frame by frame on the game
// screen, and every frame of the player's table and panels found on the watcher's screen
// within two frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "CHeadlessScreen.h"
#include "GameEvents.h"
#include "NetplayFixture.h"

namespace {

using Ev = GameEventType;
constexpr uint64_t FRAME_MS = 16;
constexpr uint64_t ROUND_MS = 6000;
constexpr int FRAMES_LATE = 2;
// The big slot and the panels beside it on the 800x600 skin: the table, its piece and
// preview, the score, the credit and the pile (the launch button and chat below).
constexpr int AREA_RIGHT = 345, AREA_BOTTOM = 405;
// What is compared at once: a block's cell of the half-size pictures. Each part of the
// player's picture must be on the watcher's within two frames; parts apart may be late by
// different frames (a piece's drop that starts a frame later, the next one in time).
constexpr int TILE = 12;

struct Silent : ISoundSink {
    void Play(int, int) override {}
};

using Picture = std::vector<uint8_t>;

// What `timeline` shows from `startMs` on, one picture of the area a frame: every other
// pixel of it each way, as its brightness (enough to see every block and digit).
std::vector<Picture> Pictures(const std::vector<TimedRecord>& timeline, uint64_t startMs) {
    std::vector<Picture> pictures;
    CHeadlessScreen h(MIVARA_RUNTIME_DIR, "Mivara 800-600");
    EXPECT_TRUE(h.Ok()) << h.Error();
    EXPECT_GT(h.skin.general.screenx, 0) << "the generated skins are missing";
    if (!h.Ok() || h.skin.general.screenx <= 0) return pictures;
    h.solo = false;
    Silent silent;
    h.screen->SetSound(&silent);
    size_t next = 0;
    for (uint64_t now = startMs; now < startMs + ROUND_MS; now += FRAME_MS) {
        for (; next < timeline.size() && timeline[next].ms <= now; ++next) {
            const TimedRecord& r = timeline[next];
            switch (r.kind) {
                case TimedRecord::Event: h.queue.RaiseEvent(r.event); break;
                case TimedRecord::Text: h.queue.RaiseTextEvent(r.text); break;
                case TimedRecord::Counters: h.queue.SetCounters(r.counters[0], r.counters[1], r.counters[2]); break;
                case TimedRecord::Snapshot: {
                    uint8_t cells[SNAPSHOT_CELLS];
                    std::copy(r.snapshot.cells.begin(), r.snapshot.cells.end(), cells);
                    h.queue.ShowTableSnapshot(cells, r.snapshot.table);
                    break;
                }
            }
        }
        h.Frame(FRAME_MS / 1000.0);
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(h.device->ReadPixels(pixels));
        Picture area;
        const int width = h.skin.general.screenx;
        for (int y = 0; y < AREA_BOTTOM; y += 2)
            for (int x = 0; x < AREA_RIGHT; x += 2) {
                const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
                area.push_back(static_cast<uint8_t>(((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3));
            }
        pictures.push_back(std::move(area));
    }
    return pictures;
}

constexpr int PICTURE_WIDTH = (AREA_RIGHT + 1) / 2, PICTURE_HEIGHT = (AREA_BOTTOM + 1) / 2;

// The same in the square of TILE x TILE at (tx, ty) of the pictures.
bool SameTile(const Picture& a, const Picture& b, int tx, int ty) {
    for (int y = ty; y < std::min(ty + TILE, PICTURE_HEIGHT); ++y)
        for (int x = tx; x < std::min(tx + TILE, PICTURE_WIDTH); ++x) {
            const size_t at = static_cast<size_t>(y * PICTURE_WIDTH + x);
            if (a[at] != b[at]) return false;
        }
    return true;
}

// What a player's screen is shown of its own table and a watcher's is told of it, as a key
// to line the two up: the event with its arguments, or the counters.
std::vector<int32_t> TableKey(const TimedRecord& r) {
    if (r.kind == TimedRecord::Counters) return {-1, r.counters[0], r.counters[1], r.counters[2]};
    if (r.kind != TimedRecord::Event) return {};
    switch (static_cast<Ev>(r.event.type)) {
        case Ev::NEW_PIECE: case Ev::PIECE_CODES: case Ev::PIECE_FELL: case Ev::PIECE_MOVED:
        case Ev::PIECE_LANDED: case Ev::NEXT_PIECE: case Ev::BLOCK_ADDED: case Ev::BLOCK_REMOVED:
        case Ev::BLOCK_MOVED: case Ev::BLOCK_RECOLOURED: case Ev::SPELL_GAINED: case Ev::SPELL_TOP:
        case Ev::SPELL_ON_US:
            return {r.event.type, r.event.a1, r.event.a2, r.event.a3, r.event.a4, r.event.a5};
        default: return {};
    }
}

std::vector<size_t> TableRecords(const std::vector<TimedRecord>& timeline, size_t from) {
    std::vector<size_t> at;
    for (size_t i = from; i < timeline.size(); ++i)
        if (!TableKey(timeline[i]).empty()) at.push_back(i);
    return at;
}

size_t RoundStart(const std::vector<TimedRecord>& timeline) {
    for (size_t i = 0; i < timeline.size(); ++i)
        if (timeline[i].kind == TimedRecord::Event && timeline[i].event.type == Code(Ev::GAME_START)) return i;
    return timeline.size();
}

}  // namespace

TEST(WatchPicture, AWatchersScreenShowsThePlayersTableWithinTwoFrames) {
    CHostedGame game(2);
    ASSERT_TRUE(game.Hosting());
    CNetPlayer cyd("Cyd");
    ASSERT_EQ(cyd.Watch(game.address), ConnectResult::Connected);
    CNetPlayer ann("Ann");
    ASSERT_TRUE(ann.Join(game.address));
    ASSERT_EQ(ann.WaitForTable(), 0);
    // Ann knows she is watched before the round: everything she is shown reaches Cyd.
    ASSERT_TRUE(ann.sink.WaitFor([&](const SinkState& s) {
        return s.Count(MakeGameEvent(Code(Ev::PLAYER_ROLE), cyd.Id(), Code(PlayerRole::Watcher))) == 1;
    }));
    game.server.StartRound();
    ASSERT_TRUE(ann.sink.WaitFor([](const SinkState& s) { return s.Count(Ev::NEW_PIECE) > 0; }));

    // A scripted round: moves, turns and fast drops, landings, clears and spells as they come.
    const PlayerAction script[] = {PlayerAction::LEFT, PlayerAction::ROTATE, PlayerAction::LEFT,
                                   PlayerAction::FAST_DROP, PlayerAction::RIGHT, PlayerAction::RIGHT,
                                   PlayerAction::FAST_DROP, PlayerAction::ROTATE, PlayerAction::RIGHT,
                                   PlayerAction::FAST_DROP};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ROUND_MS);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        const PlayerAction a = script[i % std::size(script)];
        ann.engine.KeyAction(a, 0);
        if (a == PlayerAction::FAST_DROP) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            ann.engine.KeyAction(a, 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    ann.engine.Pause();
    // Cyd's screen looks at the only table told live: Ann's.
    EXPECT_EQ(cyd.engine.WatchedTable(), 0);

    // Every event of Ann's table since the round began reaches Cyd's screen, in order, with
    // the same arguments. (Those of the start itself came before Cyd's round began.)
    const SinkState player = ann.sink.Copy();
    const std::vector<size_t> told = TableRecords(player.timeline, 0);
    SinkState watcher;
    std::vector<size_t> heard;
    size_t offset = 0;
    const bool lined = cyd.sink.WaitFor([&](const SinkState& s) {
        heard = TableRecords(s.timeline, RoundStart(s.timeline));
        if (heard.empty() || heard.size() > told.size()) return false;
        offset = told.size() - heard.size();
        for (size_t i = 0; i < heard.size(); ++i)
            if (TableKey(s.timeline[heard[i]]) != TableKey(player.timeline[told[offset + i]])) return false;
        watcher = s;
        return true;
    });
    ASSERT_TRUE(lined) << "Cyd heard " << heard.size() << " of Ann's " << told.size() << " table events";
    EXPECT_LE(player.timeline[told[offset]].ms, player.timeline[RoundStart(player.timeline)].ms + 50)
        << "from the round's start on";
    // How late they came is the link's (a loaded machine may stall a thread for a moment):
    // here each is drawn when Ann's was, to compare what is drawn.
    for (size_t i = 0; i < heard.size(); ++i) watcher.timeline[heard[i]].ms = player.timeline[told[offset + i]].ms;
    // The watcher's other records of the round (its role, the view) keep their order but not
    // their own clock: each comes with the table record before it, or with the round's start,
    // so that a late one never holds back the table records after it.
    {
        uint64_t at = player.timeline[RoundStart(player.timeline)].ms;
        size_t h = 0;
        for (size_t i = RoundStart(watcher.timeline); i < watcher.timeline.size(); ++i) {
            if (h < heard.size() && heard[h] == i) {
                at = watcher.timeline[i].ms;
                ++h;
            } else {
                watcher.timeline[i].ms = at;
            }
        }
    }

    const uint64_t start = player.timeline[RoundStart(player.timeline)].ms;
    // What watching costs, for README: the table's messages a second, as the watcher got them.
    size_t messages = 0;
    for (MessageType type : cyd.tap.Copy().Types()) messages += type == MessageType::TABLE_EVENT;
    std::printf("watched table: %zu messages of %zu bytes in %llu ms: %.0f bytes/s before ENet's own\n",
                messages, TABLE_EVENT_SIZE, static_cast<unsigned long long>(ROUND_MS),
                1000.0 * static_cast<double>(messages * TABLE_EVENT_SIZE) / ROUND_MS);
    size_t landings = 0;
    for (const GameEventRecord& e : player.events) landings += e.type == Code(Ev::PIECE_LANDED);
    ASSERT_GE(landings, 3u) << "the script plays";

    const std::vector<Picture> seen = Pictures(player.timeline, start);
    const std::vector<Picture> watched = Pictures(watcher.timeline, start);
    ASSERT_EQ(seen.size(), watched.size());
    ASSERT_FALSE(seen.empty());
    size_t missing = 0, changes = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        changes += i > 0 && seen[i] != seen[i - 1];
        for (int ty = 0; ty < PICTURE_HEIGHT; ty += TILE)
            for (int tx = 0; tx < PICTURE_WIDTH; tx += TILE) {
                bool found = false;
                for (int d = -FRAMES_LATE; d <= FRAMES_LATE && !found; ++d) {
                    const long j = static_cast<long>(i) + d;
                    found = j >= 0 && j < static_cast<long>(watched.size()) &&
                            SameTile(seen[i], watched[static_cast<size_t>(j)], tx, ty);
                }
                missing += !found;
            }
    }
    EXPECT_GE(changes, 50u) << "the table moved";
    EXPECT_EQ(missing, 0u) << "parts of the player's " << seen.size() << " frames not on the watcher's";
}
