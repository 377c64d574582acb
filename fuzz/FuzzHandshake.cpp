// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the first packet of a connection (the hello the server waits for, a rejoin or
// watch hello, or a game message that came before it) and as the server's welcome and token: each is read or refused without
// reading past its end, a refused one leaves its output alone, and what is read builds back
// into the same meaning. A name read from a hello shows cleanly once the server has cut it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "TextCleaning.h"
#include "TransportLink.h"
#include "WireMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name = "untouched";
    RejoinToken token{};
    bool hasToken = false, watch = false;
    if (ParseHello(data, size, name, &token, &hasToken, &watch)) {
        FUZZ_CHECK(name.size() <= MAX_HELLO_NAME);
        FUZZ_CHECK(!(hasToken && watch));
        std::string again;
        RejoinToken tokenAgain{};
        bool hasTokenAgain = false, watchAgain = false;
        const std::vector<uint8_t> built = BuildHello(name, hasToken ? &token : nullptr, watch);
        FUZZ_CHECK(ParseHello(built.data(), built.size(), again, &tokenAgain, &hasTokenAgain, &watchAgain));
        FUZZ_CHECK(again == name && hasTokenAgain == hasToken && watchAgain == watch);
        if (hasToken) FUZZ_CHECK(tokenAgain == token);
        const std::string shown = CleanWireText(name, PLAYER_NAME_FIELD - 1);
        FUZZ_CHECK(shown.size() < PLAYER_NAME_FIELD);
        FUZZ_CHECK(CleanWireText(shown, PLAYER_NAME_FIELD - 1) == shown);
        for (unsigned char c : shown) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    } else {
        FUZZ_CHECK(name == "untouched");
    }
    int32_t id = 12345;
    if (ParseWelcome(data, size, id)) {
        FUZZ_CHECK(id != 0 && size == 8);
        const std::vector<uint8_t> built = BuildWelcome(id);
        FUZZ_CHECK(built == std::vector<uint8_t>(data, data + size));
    } else {
        FUZZ_CHECK(id == 12345);
    }
    RejoinToken sent{};
    if (ParseTokenMessage(data, size, sent)) {
        const std::vector<uint8_t> built = BuildTokenMessage(sent);
        RejoinToken again{};
        FUZZ_CHECK(ParseTokenMessage(built.data(), built.size(), again) && again == sent);
    }
    return 0;
}
