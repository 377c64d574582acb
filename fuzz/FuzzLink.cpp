// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the program's arguments (split at NULs): the join address taken from a
// mivara:// link is empty or a plain host[:port] that a link for it gives back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"mivara"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    const int argc = static_cast<int>(argv.size());
    const std::string address = JoinAddressFromArguments(argc, argv.data());
    if (!address.empty()) {
        FUZZ_CHECK(IsPlainHostAddress(address));
        const std::string link = JoinLinkFor(address);
        const char* again[] = {"mivara", link.c_str()};
        FUZZ_CHECK(JoinAddressFromArguments(2, again) == address);
    }
    (void)JoinLinkWatches(argc, argv.data());
    return 0;
}
