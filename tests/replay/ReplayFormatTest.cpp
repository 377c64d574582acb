/*
 * Sends replays through EncodeReplay and DecodeReplay and checks three things: what comes back,
 * what is refused, and how large a long round gets. EveryKind builds the sample with one record of
 * each kind; the round trip uses it whole, and the refusal test damages copies of its encoded
 * bytes. Same decides whether two records are equal. A refusal has three signs, all checked: a
 * false return, a fixed message in the error string and an empty record list.
 */
#include <gtest/gtest.h>

#include "ReplayFormat.h"
#include "ReplayTestSupport.h"

namespace {

// Times never go backwards here, and the step from 20 to 70000 is 69980 ms, more than 16 bits can
// hold.
ReplayFile EveryKind() {
    ReplayFile file;
    file.startedAt = 1797000000;
    file.records.push_back(EventAt(0, Code(GameEventType::OWN_TABLE), -1, 3, 16));
    ReplayRecord text;
    text.timeMs = 0;
    text.kind = ReplayRecordKind::TextEvent;
    text.text = {Code(TextEventKind::CHAT), -7, 1 << 30, "Ada> héllo"};
    file.records.push_back(text);
    ReplayRecord counters;
    counters.timeMs = 20;
    counters.kind = ReplayRecordKind::Counters;
    // The largest and smallest int32_t. The smallest is written as a subtraction because
    // 2147483648 does not fit an int before the minus sign applies.
    counters.numbers[0] = 2147483647;
    counters.numbers[1] = -2147483647 - 1;
    counters.numbers[2] = 4;
    file.records.push_back(counters);
    ReplayRecord snapshot;
    snapshot.timeMs = 70000;
    snapshot.kind = ReplayRecordKind::Snapshot;
    snapshot.table = 15;
    // The cast wraps at 256: cell 36 holds 252 and cell 37 holds 259 - 256 = 3, so high and low
    // byte values both occur.
    for (int i = 0; i < SNAPSHOT_CELLS; ++i) snapshot.cells[i] = static_cast<uint8_t>(i * 7);
    file.records.push_back(snapshot);
    ReplayRecord sound;
    sound.timeMs = 70001;
    sound.kind = ReplayRecordKind::Sound;
    sound.numbers[0] = 1;
    sound.numbers[1] = 27;
    file.records.push_back(sound);
    return file;
}

// Fields that a record's kind does not use are compared too, so a decoder that left stray values
// in them would fail.
bool Same(const ReplayRecord& a, const ReplayRecord& b) {
    return a.timeMs == b.timeMs && a.kind == b.kind && a.event.type == b.event.type &&
           a.event.a1 == b.event.a1 && a.event.a2 == b.event.a2 && a.event.a3 == b.event.a3 &&
           a.text.kind == b.text.kind && a.text.a == b.text.a && a.text.b == b.text.b &&
           a.text.text == b.text.text && a.table == b.table &&
           std::equal(a.numbers, a.numbers + 3, b.numbers) &&
           std::equal(a.cells, a.cells + SNAPSHOT_CELLS, b.cells);
}

}  // namespace

TEST(ReplayFormat, EveryKindOfRecordComesBackAsItWent) {
    const ReplayFile file = EveryKind();
    ReplayFile back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(EncodeReplay(file), back, error)) << error;
    EXPECT_EQ(back.startedAt, file.startedAt);
    ASSERT_EQ(back.records.size(), file.records.size());
    for (size_t i = 0; i < file.records.size(); ++i) EXPECT_TRUE(Same(back.records[i], file.records[i])) << i;
}

TEST(ReplayFormat, ABrokenOrNewerFileIsRefusedWithASentenceForThePlayer) {
    const std::string good = EncodeReplay(EveryKind());
    std::string newer = good;
    // The version follows the eight signature characters, so its first byte is at index 8.
    newer[8] = static_cast<char>(REPLAY_FORMAT_VERSION + 1);
    std::string flipped = good;
    // The length stays right and a single byte changes, so the damage has to be noticed from the
    // content.
    flipped[good.size() - 10] ^= 0x55;
    std::string huge = good;
    huge[15] = '\x7f';  // an inflated size far above the bound
    struct Case {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", REPLAY_NOT_A_REPLAY},
        {"MIVARPL", REPLAY_NOT_A_REPLAY},
        {std::string(100, 'x'), REPLAY_NOT_A_REPLAY},
        {newer, REPLAY_TOO_NEW},
        {good.substr(0, REPLAY_HEADER_BYTES), REPLAY_DAMAGED},
        {good.substr(0, good.size() - 3), REPLAY_DAMAGED},
        {flipped, REPLAY_DAMAGED},
        {huge, REPLAY_DAMAGED},
    };
    for (const Case& c : cases) {
        ReplayFile back;
        std::string error;
        EXPECT_FALSE(DecodeReplay(c.bytes, back, error)) << c.error;
        EXPECT_EQ(error, c.error);
        // Each case starts with a fresh file, so a record found here could only come from a partly
        // decoded replay.
        EXPECT_TRUE(back.records.empty());
    }
}

TEST(ReplayFormat, ARoundOfSixteenTablesForThreeMinutesStaysWellUnderAMegabyte) {
    // Our own table's every event and fifteen opponents' snapshots at each of their
    // landings, about one a second each, for 180 seconds.
    ReplayFile file;
    // Declared outside the loops because the snapshots reuse the time of the second's last event,
    // second * 1000 + 960, which keeps the records in time order.
    uint32_t t = 0;
    for (int second = 0; second < 180; ++second) {
        for (int e = 0; e < 25; ++e) {
            t = second * 1000 + e * 40;
            file.records.push_back(EventAt(t, Code(GameEventType::BLOCK_MOVED), second * 3 + e % 3,
                                           e % 7, (second + e) % 15, 3, 350));
        }
        for (int table = 0; table < 16; ++table) {
            if (table == 3) continue;
            ReplayRecord s;
            s.timeMs = t;
            s.kind = ReplayRecordKind::Snapshot;
            s.table = table;
            for (int i = 0; i < SNAPSHOT_CELLS; ++i) {
                const int row = i % 15;
                // Fills each table from row 14 upwards to a height that grows with time. Table 1
                // at second 24 has height 2 + 1 = 3, so rows 12 to 14 get colours and the rest
                // stay 0xFF, empty.
                s.cells[i] = row >= 15 - (second / 12 + table) % 15 ? (i * 31 + second) % 7 : 0xFF;
            }
            file.records.push_back(s);
        }
    }
    // 180 seconds of 25 events and 15 snapshots make 7200 records, so the limit of 1048576 bytes
    // allows about 145 bytes for each.
    EXPECT_LT(EncodeReplay(file).size(), 1u << 20);
}
