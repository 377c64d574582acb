// SPDX-License-Identifier: GPL-3.0-or-later
// A replay shows the same picture at a moment however it got there: played straight
// through, or sought forward and back and switched between the tables' views on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CReplayPlayer.h"
#include "CSpellPile.h"
#include "CTableOverlay.h"
#include "GameEvents.h"
#include "ScreenFixture.h"

namespace {

using Ev = GameEventType;
constexpr int32_t ANN = 5, BOB = 6, CYD = 7;  // Bob at table 1 recorded the round
constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t SETTLE_MS = 3000;  // drops, particles and counters come to rest

// Builds a replay in memory. Records are appended as called and not sorted, so calls must come in
// rising time, as they do in Round.
struct Script {
    ReplayFile file;
    void At(uint32_t ms, Ev type, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
            int32_t a5 = 0) {
        // The kind keeps its default here, which stands for a game event; the other helpers set
        // theirs.
        ReplayRecord r;
        r.timeMs = ms;
        r.event = MakeGameEvent(Code(type), a1, a2, a3, a4, a5);
        file.records.push_back(r);
    }
    void Text(uint32_t ms, TextEventKind kind, int32_t a, const std::string& text) {
        ReplayRecord r;
        r.timeMs = ms;
        r.kind = ReplayRecordKind::TextEvent;
        r.text.kind = Code(kind);
        r.text.a = a;
        r.text.text = text;
        file.records.push_back(r);
    }
    void Counters(uint32_t ms, int32_t score, int32_t credit, int32_t colour) {
        ReplayRecord r;
        r.timeMs = ms;
        r.kind = ReplayRecordKind::Counters;
        r.numbers[0] = score, r.numbers[1] = credit, r.numbers[2] = colour;
        file.records.push_back(r);
    }
    void Snapshot(uint32_t ms, int table, std::vector<std::pair<int, uint8_t>> cells) {
        ReplayRecord r;
        r.timeMs = ms;
        r.kind = ReplayRecordKind::Snapshot;
        r.table = table;
        // Cells start at 0xFF and only the listed ones get a code. An index must be below
        // SNAPSHOT_CELLS, as nothing checks it.
        std::fill(r.cells, r.cells + SNAPSHOT_CELLS, 0xFF);
        for (const auto& [at, code] : cells) r.cells[at] = code;
        file.records.push_back(r);
    }
};

// Three tables, a piece, a clear with particles and a combo, spells gained and used, other
// tables' snapshots, chat, a loss, the end with the winner.
ReplayFile Round() {
    Script s;
    s.Text(0, TextEventKind::PLAYER_PRESENT, ANN, "Ann");
    s.Text(0, TextEventKind::PLAYER_PRESENT, BOB, "Bob");
    s.Text(0, TextEventKind::PLAYER_PRESENT, CYD, "Cyd");
    s.At(0, Ev::OWN_TABLE, -1, 1, 3);
    s.At(0, Ev::TABLE_COUNT, 3);
    // Relies on the three ids being consecutive: ANN + 1 is BOB, which seats him at table 1, the
    // own table named above.
    for (int t = 0; t < 3; ++t) s.At(0, Ev::SEAT_TAKEN, t, ANN + t);
    s.At(0, Ev::GAME_START);
    s.Counters(0, 0, 0, 1);
    s.At(100, Ev::PIECE_CODES, 1, 2, 3);
    s.At(100, Ev::NEW_PIECE, 3, 0, 1);
    s.At(100, Ev::NEXT_PIECE, 4, 5, 6);
    s.At(100, Ev::PIECE_FELL, 350);
    s.At(450, Ev::PIECE_MOVED, 2, 1);
    s.At(450, Ev::PIECE_FELL, 350);
    s.At(1000, Ev::PIECE_LANDED);
    for (int i = 0; i < 3; ++i) s.At(1000, Ev::BLOCK_ADDED, 2, 14 - i, 1 + i, 1, 1 + i);
    s.Counters(1000, 10, 10, 1);
    // The last number is the block's id. These three get 4 to 6, the ids removed at 1500, while 1
    // to 3 from the landed piece stay.
    for (int i = 0; i < 3; ++i) s.At(1200, Ev::BLOCK_ADDED, 3 + i, 14, 4, 1, 4 + i);
    for (int i = 0; i < 3; ++i) s.At(1500, Ev::BLOCK_REMOVED, 4 + i, 1, Code(RemoveReason::CLEARED));
    s.At(1500, Ev::COMBO, 2);
    s.Counters(1500, 200, 60, 2);
    s.At(2000, Ev::SPELL_GAINED, 8);
    s.At(2000, Ev::SPELL_GAINED, 11);
    s.Snapshot(2000, 0, {{14, 2}, {29, 3}});
    s.Snapshot(2000, 2, {{44, 5}});
    s.At(3000, Ev::SPELL_ON_US, 24, 0);
    s.At(3000, Ev::SPELL_CAST, 9, BOB, ANN);
    // One of the two spells is used here, so the pile holds two between 2000 and 3500 and one
    // afterwards. The test's last checks count on this.
    s.At(3500, Ev::SPELL_TOP, 8);
    s.At(3500, Ev::BLOCK_MOVED, 1, 2, 13, 1, 350);
    s.Text(4000, TextEventKind::CHAT, 0, "Ann> hi");
    s.Snapshot(5500, 0, {{14, 2}, {28, 6}, {29, 3}});
    s.At(8000, Ev::GAME_OVER, Code(GameOverCase::PLAYER_LOST), CYD);
    s.Counters(9000, 5100, 80, 3);
    s.At(9000, Ev::GAME_OVER, Code(GameOverCase::PLAYER_LOST), ANN);
    s.At(9000, Ev::GAME_OVER, Code(GameOverCase::WE_WON));
    s.At(9000, Ev::GAME_OVER, Code(GameOverCase::ALL_OVER));
    s.At(9000, Ev::ROUND_RESULT, BOB, 1, 1, 3, 1);
    s.Text(11000, TextEventKind::CHAT, 0, "Ann> gg");
    return s.file;
}

struct Silent : ISoundSink {
    void Play(int, int) override {}
};

// One replay on a fresh game screen, framed as the program frames it.
struct Viewer {
    Viewer() : h(std::make_unique<CHeadlessScreen>(RuntimeFolder(), "Mivara 800-600")) {
        h->solo = false;
        h->screen->SetSound(&silent);
        // The callback drains the queue before it clears the screen. The other way round, events
        // still waiting would be drawn onto the cleared screen. It captures this, so a Viewer must
        // stay where it was built.
        player = std::make_unique<CReplayPlayer>(Round(), h->queue, silent, [this] {
            h->DrainEvents();
            h->screen->ClearAll();
        });
    }
    // Frames with the replay playing (`playing`) or held.
    void Frames(uint32_t ms, bool playing) {
        // Runs whole frames and so rounds up: 2600 ms takes 163 frames, which is 2608 ms. No
        // record of Round lies in between.
        for (uint32_t t = 0; t < ms; t += FRAME_MS) {
            if (playing) player->Update(FRAME_MS);
            h->Frame(FRAME_MS / 1000.0);
        }
    }
    std::vector<uint32_t> Picture() {
        std::vector<uint32_t> pixels;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(h->device->ReadPixels(pixels));
        return pixels;
    }
    // Members are destroyed in reverse order: the player goes first, then the screen whose queue
    // it uses, and last the sound sink both were given.
    Silent silent;
    std::unique_ptr<CHeadlessScreen> h;
    std::unique_ptr<CReplayPlayer> player;
};

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    // Pictures of different size count as wholly different, so the result cannot be 0. The mask
    // below leaves the top byte of each pixel out of the comparison.
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return n;
}

}  // namespace

TEST(ReplayPicture, SoughtBackAndForthAndFromEveryViewItShowsWhatAStraightPlayShows) {
    // The moments fall after the clear with both spells held, after one spell was used, and after
    // the end of the round. Each is seen from the recorder's view (-1) and from the two other
    // tables.
    for (uint32_t moment : {2600u, 6000u, 12000u}) {
        for (int view : {-1, 0, 2}) {
            SCOPED_TRACE("at " + std::to_string(moment) + " ms from table " + std::to_string(view));
            std::vector<uint32_t> straight;
            std::string straightBanner;
            {
                // The block ends the first viewer before the second is built; only its pixels and
                // banner line are kept.
                Viewer v;
                ASSERT_TRUE(v.h->Ok()) << v.h->Error();
                v.player->SetPointOfView(view);
                v.Frames(moment, true);
                // Holding the replay while frames go on lets the animations finish without any new
                // event arriving.
                v.player->SetPaused(true);
                v.Frames(SETTLE_MS, false);
                straight = v.Picture();
                straightBanner = v.h->screen->Overlay()->BannerShown()
                                     ? v.h->screen->Overlay()->BannerLines().back()
                                     : "";
            }
            Viewer v;
            v.player->SetPaused(true);
            v.Frames(FRAME_MS, false);
            // Forward past the end, back, through every other view, then to the moment.
            v.player->Seek(v.player->Length());
            v.h->DrainEvents();
            // Drains between jumps so that each one's events reach the screen before the next,
            // which is what could leave traces behind.
            v.player->Seek(moment / 3);
            for (int other : {0, 2, -1, 1}) {
                v.h->DrainEvents();
                v.player->SetPointOfView(other);
            }
            v.player->Seek(moment);
            v.h->DrainEvents();
            v.player->SetPointOfView(view);
            // Gives both viewers about the same screen time. For 6000 that is 375 + 188 = 563
            // frames when played straight and 1 + 562 here.
            v.Frames(moment + SETTLE_MS - FRAME_MS, false);
            EXPECT_EQ(Differing(v.Picture(), straight), 0u);
            const CTableOverlay* overlay = v.h->screen->Overlay();
            EXPECT_EQ(overlay->BannerShown() ? overlay->BannerLines().back() : "", straightBanner);
            // The spell pile and counters are the viewed table's: the recording player's in its
            // own view, nobody's in another's.
            const bool own = view < 0;
            // In the recorder's view this gives 2 at 2600 and 1 at 6000 and 12000; in any other
            // view it gives 0.
            EXPECT_EQ(v.h->screen->Pile()->Size(), own && moment > 3500 ? 1u : own && moment > 2000 ? 2u : 0u);
            if (moment == 12000u && own) {
                // 5100 comes from the counters set at 9000, so the score survived every jump.
                EXPECT_EQ(straightBanner, "Score 5100");
            }
        }
    }
}
