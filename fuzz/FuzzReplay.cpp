// SPDX-License-Identifier: GPL-3.0-or-later
// Any round as a replay file: read without a crash or an unbounded allocation; what reads is
// written again and reads back the same; and it plays from any point of view, seeking back
// and forth, without a crash. The fuzzer writes the records in the clear and this harness
// puts the header in front and deflates them, as the recorder does: mutations then reach the
// record reader instead of only breaking the compressed stream.
//
// Input: 8 bytes start of the round and 2 bytes header flags (little-endian), then the body.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CReplayPlayer.h"
#include "FuzzInput.h"
#include "ReplayFormat.h"

namespace {

class CNullScreen : public IEventSink, public ISoundSink {
public:
    void RaiseEvent(const GameEventRecord&) override {}
    void RaiseTextEvent(const TextEventRecord&) override {}
    void SetCounters(int32_t, int32_t, int) override {}
    void ShowTableSnapshot(const uint8_t (&)[SNAPSHOT_CELLS], int) override {}
    void Play(int, int) override {}
};

constexpr size_t PREFIX_BYTES = 10;

void PutLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The file the recorder would have written for this body.
std::string ReplayFileOf(const uint8_t* data, size_t size) {
    uint64_t startedAt = 0;
    for (int i = 0; i < 8; ++i) startedAt |= static_cast<uint64_t>(data[i]) << (8 * i);
    const uint16_t flags = static_cast<uint16_t>(data[8] | (data[9] << 8));
    const uint8_t* body = data + PREFIX_BYTES;
    const size_t bodySize = size - PREFIX_BYTES;
    std::string file(REPLAY_MAGIC, sizeof REPLAY_MAGIC);
    PutLittleEndian(file, REPLAY_FORMAT_VERSION, 2);
    PutLittleEndian(file, flags, 2);
    PutLittleEndian(file, bodySize, 4);
    PutLittleEndian(file, startedAt, 8);
    uLongf packedSize = compressBound(bodySize);
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, body, bodySize, Z_BEST_SPEED) != Z_OK)
        return "";
    packed.resize(packedSize);
    return file + packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < PREFIX_BYTES || size - PREFIX_BYTES > MAX_BODY_BYTES) return 0;
    const std::string bytes = ReplayFileOf(data, size);
    ReplayFile replay;
    std::string error;
    if (!DecodeReplay(bytes, replay, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    ReplayFile again;
    FUZZ_CHECK(DecodeReplay(EncodeReplay(replay), again, error));
    FUZZ_CHECK(again.records.size() == replay.records.size());

    CNullScreen screen;
    CReplayPlayer player(std::move(replay), screen, screen, [] {});
    const std::vector<int> tables = player.Tables();
    player.Seek(player.Length() / 2);
    if (!tables.empty()) player.SetPointOfView(tables.back());
    player.SeekBy(-CReplayPlayer::SEEK_STEP_MS);
    while (player.SeekToNextHighlight()) {
    }
    player.SetSpeed(8);
    player.Update(1000);
    return 0;
}
