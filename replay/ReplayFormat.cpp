/*
 * Turns a round into the bytes of a replay file and back. EncodeReplay appends each record to a
 * body through EncodeRecord, compresses it and puts the header in front; DecodeReplay checks the
 * header, inflates the body and has DecodeRecord pull the records out through a BodyReader. The
 * two record functions must handle the same fields in the same order, because the body carries no
 * field names or record lengths. Times are stored as differences, so both directions keep a
 * running clock.
 */
#include "ReplayFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Writes seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes
// 0xAC 0x02.
void PutVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

void PutSigned(std::string& out, int32_t value) {
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. The right shift gives all ones for a negative value, which flips the
    // other bits.
    const uint32_t zigzag = (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
    PutVarint(out, zigzag);
}

void PutLittle(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

uint64_t GetLittle(const std::string& in, size_t at, int bytes) {
    uint64_t value = 0;
    // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
    // spread its sign over the higher bits.
    for (int i = 0; i < bytes; ++i) value |= uint64_t(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return value;
}

// Reads the body with every length checked; any overrun is a damaged file.
class BodyReader {
public:
    // Keeps a reference only, so the body must outlive the reader.
    explicit BodyReader(const std::string& body) : body_(body) {}
    bool AtEnd() const { return at_ >= body_.size(); }
    bool Varint(uint64_t& value) {
        value = 0;
        // At most ten bytes are taken (shifts 0 to 63); a number still unfinished after that is
        // refused, so a run of continuation bytes cannot push the shift past 64 bits.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= body_.size()) return false;
            const uint8_t byte = static_cast<uint8_t>(body_[at_++]);
            value |= uint64_t(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }
    bool Signed(int32_t& value) {
        uint64_t raw = 0;
        if (!Varint(raw) || raw > 0xffffffffu) return false;
        const uint32_t zigzag = static_cast<uint32_t>(raw);
        // Undoes PutSigned: for 5, the half is 2 and the low bit gives a mask of all ones, so the
        // result is -3.
        value = static_cast<int32_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
        return true;
    }
    bool Byte(uint8_t& value) {
        if (at_ >= body_.size()) return false;
        value = static_cast<uint8_t>(body_[at_++]);
        return true;
    }
    bool Bytes(void* out, size_t size) {
        // at_ never passes the end of the body, so the subtraction cannot wrap; adding size to at_
        // instead could overflow.
        if (body_.size() - at_ < size) return false;
        std::memcpy(out, body_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool Text(std::string& text) {
        uint64_t size = 0;
        // The length comes from the file, so it is held against both the text limit and the bytes
        // left before anything is copied.
        if (!Varint(size) || size > MAX_REPLAY_TEXT || body_.size() - at_ < size) return false;
        text.assign(body_, at_, size);
        at_ += size;
        return true;
    }

private:
    const std::string& body_;
    size_t at_ = 0;
};

void EncodeRecord(std::string& out, const ReplayRecord& r, uint32_t previousMs) {
    // A record stamped earlier than the one before it gets a difference of 0, since an unsigned
    // subtraction would wrap to a huge gap.
    PutVarint(out, r.timeMs >= previousMs ? r.timeMs - previousMs : 0);
    out += static_cast<char>(r.kind);
    switch (r.kind) {
        case ReplayRecordKind::GameEvent:
            for (int32_t v : {r.event.type, r.event.a1, r.event.a2, r.event.a3, r.event.a4, r.event.a5})
                PutSigned(out, v);
            break;
        case ReplayRecordKind::TextEvent:
            PutSigned(out, r.text.kind);
            PutSigned(out, r.text.a);
            PutSigned(out, r.text.b);
            // The length written and the bytes appended are cut at the same limit; if they
            // differed, each field after the text would be read from the wrong place.
            PutVarint(out, std::min(r.text.text.size(), MAX_REPLAY_TEXT));
            out.append(r.text.text, 0, MAX_REPLAY_TEXT);
            break;
        case ReplayRecordKind::Counters:
            for (int32_t v : r.numbers) PutSigned(out, v);
            break;
        case ReplayRecordKind::Snapshot:
            PutSigned(out, r.table);
            out.append(reinterpret_cast<const char*>(r.cells), SNAPSHOT_CELLS);
            break;
        case ReplayRecordKind::Sound:
            PutSigned(out, r.numbers[0]);
            PutSigned(out, r.numbers[1]);
            break;
    }
}

// False on a damaged record; `known` false when the kind is one this reader does not know.
bool DecodeRecord(BodyReader& in, ReplayRecord& r, uint32_t& clockMs, bool& known) {
    uint64_t delta = 0;
    uint8_t kind = 0;
    // The difference is compared with the room left above clockMs, so the 32-bit clock cannot wrap
    // and times never run backwards.
    if (!in.Varint(delta) || delta > 0xffffffffu - clockMs || !in.Byte(kind)) return false;
    clockMs += static_cast<uint32_t>(delta);
    r.timeMs = clockMs;
    r.kind = static_cast<ReplayRecordKind>(kind);
    known = true;
    switch (r.kind) {
        case ReplayRecordKind::GameEvent:
            return in.Signed(r.event.type) && in.Signed(r.event.a1) && in.Signed(r.event.a2) &&
                   in.Signed(r.event.a3) && in.Signed(r.event.a4) && in.Signed(r.event.a5);
        case ReplayRecordKind::TextEvent:
            return in.Signed(r.text.kind) && in.Signed(r.text.a) && in.Signed(r.text.b) &&
                   in.Text(r.text.text);
        case ReplayRecordKind::Counters:
            return in.Signed(r.numbers[0]) && in.Signed(r.numbers[1]) && in.Signed(r.numbers[2]);
        case ReplayRecordKind::Snapshot:
            return in.Signed(r.table) && in.Bytes(r.cells, SNAPSHOT_CELLS);
        case ReplayRecordKind::Sound:
            return in.Signed(r.numbers[0]) && in.Signed(r.numbers[1]);
    }
    // Reached only when no case matched. The fields of such a record have an unknown size, so the
    // reader cannot step over it and the caller has to stop here.
    known = false;
    return true;
}

// Inflates a zlib stream that must come to exactly `expected` bytes, growing the output only
// as the data really inflates.
bool Inflate(const char* data, size_t size, uint64_t expected, std::string& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    char chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        out.append(chunk, sizeof chunk - stream.avail_out);
        // Stops a stream that yields more than promised; out exceeds the expected size by one
        // chunk at most.
        if (out.size() > expected) break;
        // Input used up with room left in the chunk means the stream has no more to give. A full
        // chunk may have output still waiting inside zlib, so that case goes round again.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // cut short
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && out.size() == expected;
}

}  // namespace

std::string EncodeReplay(const ReplayFile& replay) {
    std::string body;
    uint32_t previous = 0;
    for (const ReplayRecord& r : replay.records) {
        EncodeRecord(body, r, previous);
        // Follows the clock the decoder will have. Times 100, 90, 120 are written as 100, 0, 20
        // and read back as 100, 100, 120; without the maximum the last would come out as 130.
        previous = std::max(previous, r.timeMs);
    }
    if (body.size() > MAX_BODY_BYTES) body.clear();  // the recorder never gets this far

    // compressBound gives the worst-case size, so the buffer is large enough; compress2 then
    // replaces packedSize with the size really used.
    uLongf packedSize = compressBound(body.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(body.data()), body.size(), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string out(REPLAY_MAGIC, sizeof REPLAY_MAGIC);
    PutLittle(out, REPLAY_FORMAT_VERSION, 2);
    PutLittle(out, 0, 2);
    PutLittle(out, body.size(), 4);
    PutLittle(out, replay.startedAt, 8);
    return out + packed;
}

bool DecodeReplay(const std::string& bytes, ReplayFile& replay, std::string& error) {
    replay = ReplayFile{};
    // The size test comes first, so the comparison and the fixed offsets read below stay inside
    // the bytes.
    if (bytes.size() < REPLAY_HEADER_BYTES ||
        std::memcmp(bytes.data(), REPLAY_MAGIC, sizeof REPLAY_MAGIC) != 0) {
        error = REPLAY_NOT_A_REPLAY;
        return false;
    }
    if (GetLittle(bytes, 8, 2) > REPLAY_FORMAT_VERSION) {
        error = REPLAY_TOO_NEW;
        return false;
    }
    const uint64_t bodySize = GetLittle(bytes, 12, 4);
    // Set in advance so that each failure below reports damage; it is cleared only on success.
    // After a failure the replay may hold some records already and should not be used.
    error = REPLAY_DAMAGED;
    if (bodySize > MAX_BODY_BYTES) return false;
    replay.startedAt = GetLittle(bytes, 16, 8);

    std::string body;
    if (!Inflate(bytes.data() + REPLAY_HEADER_BYTES, bytes.size() - REPLAY_HEADER_BYTES, bodySize,
                 body))
        return false;

    BodyReader in(body);
    uint32_t clock = 0;
    while (!in.AtEnd()) {
        ReplayRecord record;
        bool known = true;
        if (!DecodeRecord(in, record, clock, known)) return false;
        // An unknown kind is not a failure: the records read before it are kept and the result is
        // true.
        if (!known) break;
        if (replay.records.size() >= MAX_REPLAY_RECORDS) return false;
        replay.records.push_back(std::move(record));
    }
    error.clear();
    return true;
}
