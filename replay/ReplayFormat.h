#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EventRecords.h"
#include "IEventSink.h"

// A replay file: a short header in the clear, then the round's records, deflated.
//
//   offset  size  field
//   0       8     magic "MIVARPLY"
//   8       2     format version, little-endian (REPLAY_FORMAT_VERSION)
//   10      2     header flags (0; a reader ignores flags it does not know)
//   12      4     length of the inflated body, little-endian (at most MAX_BODY_BYTES)
//   16      8     start of the round, seconds since 1970, little-endian
//   24      ...   zlib stream of the body
//
// The body is a list of records, each:
//   varint  milliseconds since the previous record
//   byte    record kind (ReplayRecordKind)
//   ...     its fields: numbers as zig-zag varints, a text as a varint length and its bytes,
//           a table snapshot as a varint table and its 105 cell bytes.
// A record of a kind the reader does not know ends the body at that point: the file was
// written by a newer game, which bumps the version for anything an older reader must see.

constexpr char REPLAY_MAGIC[8] = {'M', 'I', 'V', 'A', 'R', 'P', 'L', 'Y'};
constexpr uint16_t REPLAY_FORMAT_VERSION = 1;
constexpr size_t REPLAY_HEADER_BYTES = 24;
// A 3-minute round of 16 tables inflates to a few hundred KB and holds some ten thousand
// records; these generous bounds keep a hostile file from making the reader allocate
// without end (the body is inflated as it comes, never by the size the header claims).
constexpr uint32_t MAX_BODY_BYTES = 16u << 20;
constexpr size_t MAX_REPLAY_RECORDS = 200000;
// Texts in a replay are the game's own lines and names, never longer than this.
constexpr size_t MAX_REPLAY_TEXT = 1024;

enum class ReplayRecordKind : uint8_t {
    GameEvent = 1,  // type, a1..a5
    TextEvent = 2,  // kind, a, b, text
    Counters = 3,   // score, credit, credit colour
    Snapshot = 4,   // table, 105 cells
    Sound = 5,      // sound request kind, number
};

// One thing the player's screen was shown, at its time in the round.
struct ReplayRecord {
    uint32_t timeMs = 0;
    ReplayRecordKind kind = ReplayRecordKind::GameEvent;
    GameEventRecord event;      // GameEvent
    TextEventRecord text;       // TextEvent
    int32_t numbers[3] = {};    // Counters: score, credit, colour; Sound: kind, number
    int32_t table = 0;          // Snapshot
    uint8_t cells[SNAPSHOT_CELLS] = {};
};

struct ReplayFile {
    uint64_t startedAt = 0;  // seconds since 1970
    std::vector<ReplayRecord> records;
};

// The file's bytes for a round.
std::string EncodeReplay(const ReplayFile& replay);

// Reads a replay from its bytes. False with `error` set to a sentence for the player when
// the bytes are not a replay, are damaged, or come from a newer version of the game.
bool DecodeReplay(const std::string& bytes, ReplayFile& replay, std::string& error);

// The player's messages.
constexpr const char* REPLAY_NOT_A_REPLAY = "This file is not a Mivara replay.";
constexpr const char* REPLAY_DAMAGED = "This replay is damaged and cannot be played.";
constexpr const char* REPLAY_TOO_NEW =
    "This replay was recorded by a newer version of Mivara. Update the game to watch it.";
