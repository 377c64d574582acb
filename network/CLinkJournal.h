#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// One end's record of a player's link, kept across the link's breaks: what it sent that
// the other end has not acknowledged yet, and how many messages it has received on each
// channel. ENet forgets whatever it had in flight when a link times out; with this record
// a rejoin takes up where the broken link left off, each message arriving once and in
// order. Channels are counted apart, as ENet orders each channel on its own.
//
// Between the two ends, on channel 0, never counted and never handed to the game:
//   ack     0 char[4] "MIVA" | 4 uint32 received on channel 0 | 8 uint32 on channel 1
//   resume  0 char[4] "MIVR" | 4 uint32 received on channel 0 | 8 uint32 on channel 1
// An end acknowledges what it received every ACK_INTERVAL_MS while the link is up (and
// once with zeros at the welcome, so that the other end knows it keeps a record). After a
// rejoin's welcome each end says resume instead; on hearing the other's resume it sends
// again what the other lacks, then what it held back meanwhile. A program that does not
// know these reads them as unknown game messages and drops them.
//
// Not thread-safe: the transport uses it under its host lock.
class CLinkJournal {
public:
    static constexpr size_t CHANNELS = 2;
    using Counts = std::array<uint32_t, CHANNELS>;
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
    struct Entry {
        uint8_t channel = 0;
        uint32_t number = 0;  // of the message on its channel, from 0
        Bytes bytes;
    };

    static constexpr uint64_t ACK_INTERVAL_MS = 250;
    // What is kept for a link that has gone quiet. A full game relays a few KB a second,
    // so this rides through the rejoin grace; beyond it the oldest is let go.
    static constexpr size_t MAX_KEPT_BYTES = 1 << 20;
    // Kept for a peer that has never acknowledged (an older program): only the last few.
    static constexpr size_t MAX_KEPT_UNACKNOWLEDGED_PEER = 64;

    // A message sent on `channel` (or held back until a resume).
    void Sent(uint8_t channel, Bytes bytes);
    // A game message received on `channel`.
    void Received(uint8_t channel);
    // The other end has received this many on each channel: what it has is let go.
    void Acknowledged(const Counts& received);
    // What the other end has not acknowledged, in the order sent.
    const std::deque<Entry>& Unacknowledged() const { return kept; }
    Counts ReceivedCounts() const { return received; }
    // True when an ack is due at `nowMs` (something new received since the last one);
    // the caller sends it and the next one waits ACK_INTERVAL_MS.
    bool AckDue(uint64_t nowMs);
    // The other end keeps a record too (it has acknowledged at least once).
    bool PeerKeeps() const { return peerKeeps; }

    enum class Kind { None, Ack, Resume };
    static std::vector<uint8_t> Build(Kind kind, const Counts& received);
    // Kind::None when `data` is neither.
    static Kind Parse(const uint8_t* data, size_t size, Counts& received);

private:
    void Trim();

    std::deque<Entry> kept;
    size_t keptBytes = 0;
    Counts sent{};
    Counts received{};
    Counts acknowledgedReceived{};  // what the last ack said
    uint64_t nextAck = 0;
    bool peerKeeps = false;
};
