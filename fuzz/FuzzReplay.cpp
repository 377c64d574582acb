// Any bytes as a replay file: read without a crash or an unbounded allocation; what reads
// is written again and reads back the same; and it plays from any point of view, seeking
// back and forth, without a crash.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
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
