/*
 * Builds and parses the handshake messages of a game's link, draws rejoin tokens and keeps ENet's
 * resend waits short. Each message starts with a four-byte magic, and each parser checks size and
 * magic before it copies anything, returning false on a mismatch. Build and parse functions come
 * in pairs that must agree byte for byte. The hello is the one message of variable length: what
 * follows the name's NUL tells a plain join, a watcher, a rejoin and a keyed hello apart.
 */
#include "TransportLink.h"

#include <enet/time.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr char HELLO_MAGIC[4] = {'M', 'I', 'V', 'H'};
constexpr char WELCOME_MAGIC[4] = {'M', 'I', 'V', 'W'};
constexpr char TOKEN_MAGIC[4] = {'M', 'I', 'V', 'T'};
constexpr uint8_t WATCH_MARK = 'W';
constexpr uint8_t KEY_MARK = 'K';
// Indexed by LinkKeyMessage's value, so the order here must stay that of the enum: ServerKey,
// Challenge, Answer.
constexpr char LINK_KEY_MAGIC[3][4] = {{'M', 'I', 'V', 'X'}, {'M', 'I', 'V', 'C'}, {'M', 'I', 'V', 'A'}};
}  // namespace

std::vector<uint8_t> BuildLinkKeyMessage(LinkKeyMessage kind, const LinkKey& bytes) {
    std::vector<uint8_t> b(4 + LINK_KEY_SIZE);
    std::memcpy(b.data(), LINK_KEY_MAGIC[static_cast<int>(kind)], 4);
    std::memcpy(b.data() + 4, bytes.data(), LINK_KEY_SIZE);
    return b;
}

bool ParseLinkKeyMessage(const uint8_t* data, size_t size, LinkKeyMessage kind, LinkKey& bytes) {
    if (!data || size != 4 + LINK_KEY_SIZE || std::memcmp(data, LINK_KEY_MAGIC[static_cast<int>(kind)], 4) != 0)
        return false;
    std::memcpy(bytes.data(), data + 4, LINK_KEY_SIZE);
    return true;
}

std::vector<uint8_t> BuildHello(const std::string& name, const RejoinToken* token, bool watch,
                                const LinkKey* publicKey) {
    // A rejoin's name must leave room for its NUL and token in the hello's limit, a
    // watcher's for its NUL and mark, a key for its mark and bytes.
    const size_t keyRoom = publicKey && !watch ? 1 + LINK_KEY_SIZE + (token ? 0 : 1) : 0;
    // With token and key the name gets 259 - 1 - 16 - 33 = 209 bytes, and with a key alone 259 -
    // 34 = 225; either way the full hello stays within what ParseHello accepts.
    const size_t room = (token ? MAX_HELLO_NAME - 1 - REJOIN_TOKEN_SIZE : watch ? MAX_HELLO_NAME - 2 : MAX_HELLO_NAME) - keyRoom;
    // The name is cut at its own first NUL, since the parser takes that byte as the end of the
    // name; without one, npos is the largest value and min ignores it.
    const size_t n = std::min({name.size(), room, name.find('\0')});
    std::vector<uint8_t> b(4 + n);
    std::memcpy(b.data(), HELLO_MAGIC, 4);
    std::memcpy(b.data() + 4, name.data(), n);
    // A token wins over watch: with both set, a rejoin is built, and the key is left out.
    if (token) {
        b.push_back(0);
        b.insert(b.end(), token->begin(), token->end());
    } else if (watch) {
        b.push_back(0);
        b.push_back(WATCH_MARK);
    } else if (publicKey) {
        b.push_back(0);
    }
    if (publicKey && !watch) {
        b.push_back(KEY_MARK);
        b.insert(b.end(), publicKey->begin(), publicKey->end());
    }
    return b;
}

bool ParseHello(const uint8_t* data, size_t size, std::string& name, RejoinToken* token,
                bool* hasToken, bool* watch, LinkKey* publicKey, bool* hasKey) {
    if (!data || size < 4 || size > 4 + MAX_HELLO_NAME || std::memcmp(data, HELLO_MAGIC, 4) != 0)
        return false;
    const auto* text = reinterpret_cast<const char*>(data + 4);
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, size - 4));
    // Without a NUL the whole rest is the name, which may be empty.
    name.assign(text, nul ? nul : text + (size - 4));
    // A token is exactly what follows the NUL; anything else there is not one.
    const size_t after = nul ? static_cast<size_t>(text + (size - 4) - (nul + 1)) : 0;
    const size_t keyed = 1 + LINK_KEY_SIZE;
    // The tail's length picks the form: 1 byte for a watcher, 16 for a rejoin, 33 for a keyed
    // join, 49 for a keyed rejoin. Where there is a mark it must match as well. Any other tail
    // still parses, as a plain hello.
    const bool keyedJoin = nul && after == keyed && static_cast<uint8_t>(nul[1]) == KEY_MARK;
    const bool keyedRejoin =
        nul && after == REJOIN_TOKEN_SIZE + keyed && static_cast<uint8_t>(nul[1 + REJOIN_TOKEN_SIZE]) == KEY_MARK;
    const bool rejoin = nul && (after == REJOIN_TOKEN_SIZE || keyedRejoin);
    if (hasKey)
        *hasKey = keyedJoin || keyedRejoin;
    // The key sits after the NUL, the token if there is one, and the mark.
    if ((keyedJoin || keyedRejoin) && publicKey)
        std::memcpy(publicKey->data(), nul + 1 + (keyedRejoin ? REJOIN_TOKEN_SIZE : 0) + 1, LINK_KEY_SIZE);
    if (hasToken)
        *hasToken = rejoin;
    if (watch)
        *watch = nul && after == 1 && static_cast<uint8_t>(nul[1]) == WATCH_MARK;
    if (rejoin && token)
        std::memcpy(token->data(), nul + 1, REJOIN_TOKEN_SIZE);
    return true;
}

std::vector<uint8_t> BuildTokenMessage(const RejoinToken& token) {
    std::vector<uint8_t> b(4 + REJOIN_TOKEN_SIZE);
    std::memcpy(b.data(), TOKEN_MAGIC, 4);
    std::memcpy(b.data() + 4, token.data(), REJOIN_TOKEN_SIZE);
    return b;
}

bool ParseTokenMessage(const uint8_t* data, size_t size, RejoinToken& token) {
    if (!data || size != 4 + REJOIN_TOKEN_SIZE || std::memcmp(data, TOKEN_MAGIC, 4) != 0)
        return false;
    std::memcpy(token.data(), data + 4, REJOIN_TOKEN_SIZE);
    return true;
}

bool NewRejoinToken(RejoinToken& out, RandomFill fill) {
    if (!fill) fill = [](void* buffer, size_t size, unsigned flags) { return getrandom(buffer, size, flags); };
    size_t filled = 0;
    while (filled < out.size()) {
        // getrandom may return fewer bytes than asked, so each turn goes on where the last one
        // stopped. On failure `out` may be partly filled and must not be used.
        const ssize_t n = fill(out.data() + filled, out.size() - filled, 0);
        if (n > 0)
            filled += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)  // a signal is the only reason to ask again
            return false;
    }
    return true;
}

// ENet doubles a command's wait at each resend, so one call does not hold for good: this has to be
// repeated while packets are unacknowledged.
void CapResendWait(ENetPeer* peer, uint32_t capMs) {
    if (!peer || capMs == 0 || enet_list_empty(&peer->sentReliableCommands))
        return;
    enet_uint32 due = 0;
    bool first = true;
    for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
         it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
        // The cast works because the list node is the first member of ENetOutgoingCommand.
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
        if (command->roundTripTimeout > capMs)
            command->roundTripTimeout = capMs;
        // ENet gives up on the peer at its minimum timeout only once a resend has waited
        // this long: with the cap, that is the cap itself.
        if (command->roundTripTimeoutLimit > capMs)
            command->roundTripTimeoutLimit = capMs;
        const enet_uint32 at = command->sentTime + command->roundTripTimeout;
        // ENet's clock wraps, so times are compared with its macro, and `first` marks the start
        // because no value of `due` could stand for "none yet".
        if (first || ENET_TIME_LESS(at, due))
            due = at;
        first = false;
    }
    // ENet checks a peer's resends only from nextTimeout on, so shorter waits alone would go
    // unnoticed. A packet sent at 5000 with a wait of 4000 and a cap of 1000 is now due at 6000,
    // not 9000. The time is only ever moved earlier.
    if (ENET_TIME_LESS(due, peer->nextTimeout))
        peer->nextTimeout = due;
}

std::vector<uint8_t> BuildWelcome(int32_t playerId) {
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), WELCOME_MAGIC, 4);
    const auto v = static_cast<uint32_t>(playerId);
    // Lowest byte first whatever the machine's own order: id 258 goes out as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

bool ParseWelcome(const uint8_t* data, size_t size, int32_t& playerId) {
    if (!data || size != 8 || std::memcmp(data, WELCOME_MAGIC, 4) != 0)
        return false;
    uint32_t v = 0;
    // The cast comes before the shift, since a byte of 128 or more shifted by 24 would not fit a
    // signed int.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[4 + i]) << (8 * i);
    if (v == 0) return false;  // no player has id 0: a refused welcome leaves the id alone
    playerId = static_cast<int32_t>(v);
    return true;
}
