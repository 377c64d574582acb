/*
 * Outgoing messages are numbered per channel and held in one queue, in sending order, until the
 * peer's counts show that they arrived; incoming ones are only counted. The counts travel in a
 * fixed 12-byte signal that Build writes and Parse reads. Whatever adds to or removes from kept
 * must change keptBytes with it, because Trim relies on that sum.
 */
#include "CLinkJournal.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char ACK_MAGIC[4] = {'M', 'I', 'V', 'A'};
constexpr char RESUME_MAGIC[4] = {'M', 'I', 'V', 'R'};
constexpr size_t SIGNAL_SIZE = 4 + 4 * CLinkJournal::CHANNELS;

// Least significant byte first, whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
}  // namespace

void CLinkJournal::Sent(uint8_t channel, Bytes bytes) {
    if (channel >= CHANNELS || !bytes) return;
    keptBytes += bytes->size();
    // The entry takes the count before the increment, so a channel's first message is number 0 and
    // a peer count of 1 covers it.
    kept.push_back(Entry{channel, sent[channel]++, std::move(bytes)});
    Trim();
}

void CLinkJournal::Received(uint8_t channel) {
    if (channel < CHANNELS) ++received[channel];
}

void CLinkJournal::Acknowledged(const Counts& has) {
    peerKeeps = true;
    // Counts wrap after 2^32 messages: "already there" is a number less than the other
    // end's count by less than half the range.
    auto arrived = [&](const Entry& e) { return static_cast<int32_t>(e.number - has[e.channel]) < 0; };
    // With a count of 2, number 4294967295 gives -3 and goes; with a count of 5, number 5 gives 0
    // and stays. Channels are interleaved, so the walk cannot stop at the first entry that stays.
    for (auto it = kept.begin(); it != kept.end();) {
        if (arrived(*it)) {
            keptBytes -= it->bytes->size();
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
}

bool CLinkJournal::AckDue(uint64_t nowMs) {
    if (received == acknowledgedReceived || nowMs < nextAck) return false;
    // True also records the counts as reported: a caller that then sends nothing gets no second
    // prompt until another message arrives.
    acknowledgedReceived = received;
    nextAck = nowMs + ACK_INTERVAL_MS;
    return true;
}

void CLinkJournal::Trim() {
    // For a peer that keeps a record the count limit equals the present size, which leaves only
    // the byte limit in force.
    const size_t most = peerKeeps ? kept.size() : MAX_KEPT_UNACKNOWLEDGED_PEER;
    while (!kept.empty() && (keptBytes > MAX_KEPT_BYTES || kept.size() > most)) {
        keptBytes -= kept.front().bytes->size();
        kept.pop_front();
    }
}

std::vector<uint8_t> CLinkJournal::Build(Kind kind, const Counts& counts) {
    std::vector<uint8_t> b(SIGNAL_SIZE);
    std::memcpy(b.data(), kind == Kind::Resume ? RESUME_MAGIC : ACK_MAGIC, 4);
    for (size_t c = 0; c < CHANNELS; ++c) PutU32(b.data() + 4 + 4 * c, counts[c]);
    return b;
}

CLinkJournal::Kind CLinkJournal::Parse(const uint8_t* data, size_t size, Counts& counts) {
    // On a wrong size or unknown magic, counts is left untouched.
    if (!data || size != SIGNAL_SIZE) return Kind::None;
    const Kind kind = std::memcmp(data, ACK_MAGIC, 4) == 0      ? Kind::Ack
                      : std::memcmp(data, RESUME_MAGIC, 4) == 0 ? Kind::Resume
                                                                : Kind::None;
    if (kind != Kind::None)
        for (size_t c = 0; c < CHANNELS; ++c) counts[c] = GetU32(data + 4 + 4 * c);
    return kind;
}
