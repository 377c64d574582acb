// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a datagram on the game port: a search request is answered, when it is one of
// ours, with exactly its own size and its token and time echoed; any bytes as an answer are
// read or refused, and a session name read from one is clean and within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CHostDiscovery.h"
#include "FuzzInput.h"
#include "TextCleaning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SessionDescription session{"Friday \xe2\x80\xae night", {1, 2, 3}, 5};
    uint8_t answer[DISCOVERY_DATAGRAM_SIZE + 8];
    const size_t n = AnswerDiscoveryRequest(data, size, session, answer, sizeof answer);
    if (n > 0) {
        FUZZ_CHECK(n == size && IsDiscoveryDatagram(data, size));
        uint32_t token = 0;
        uint64_t sent = 0;
        SessionDescription heard;
        FUZZ_CHECK(ParseDiscoveryAnswer(answer, n, token, sent, heard));
        FUZZ_CHECK(std::memcmp(&answer[4], &data[42], 4) == 0);
        FUZZ_CHECK(heard.players == 5 && heard.instance == session.instance);
    }
    uint32_t token = 0;
    uint64_t sent = 0;
    SessionDescription heard;
    if (ParseDiscoveryAnswer(data, size, token, sent, heard)) {
        FUZZ_CHECK(size == DISCOVERY_DATAGRAM_SIZE);
        FUZZ_CHECK(heard.name.size() < SESSION_NAME_FIELD);
        FUZZ_CHECK(CleanWireText(heard.name, SESSION_NAME_FIELD - 1) == heard.name);
    }
    // A typed address: split or refused, never more than a host and a port.
    std::string host;
    uint16_t port = 0;
    if (ParseHostAddress(std::string(reinterpret_cast<const char*>(data), size), host, port))
        FUZZ_CHECK(port != 0 && host.size() <= size);
    return 0;
}
