// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the settings file: read without a crash, and whatever was read is written
// back so that it reads again as exactly the same values, cleanly. The other way too: any
// names and values the game may store survive a write and a read byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CProfileFile.h"
#include "FuzzInput.h"

namespace {

bool SameValues(const CProfileFile::Values& a, const CProfileFile::Values& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.name != j->second.name ||
            i->second.text != j->second.text)
            return false;
    }
    return true;
}

void CheckRewrite(const CProfileFile::Values& values) {
    for (const auto& [key, value] : values) {
        FUZZ_CHECK(CProfileFile::ValidName(value.name));
        FUZZ_CHECK(key == CProfileFile::Key(value.name));
    }
    CProfileFile::Values again;
    FUZZ_CHECK(CProfileFile::Parse(CProfileFile::Format(values), again));
    FUZZ_CHECK(SameValues(values, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CProfileFile::Values read;
    CProfileFile::Parse(text, read);
    CheckRewrite(read);

    // The same bytes as names and values: length-prefixed pieces, kept when the name is one
    // the game could store.
    CFuzzInput in(data, size);
    CProfileFile::Values stored;
    while (!in.Empty()) {
        const std::string name = in.Text(in.Byte() % 24);
        const std::string value = in.Text(in.Byte());
        if (!CProfileFile::ValidName(name)) continue;
        const auto found = stored.find(CProfileFile::Key(name));
        if (found == stored.end())
            stored.emplace(CProfileFile::Key(name), CProfileFile::Value{name, value});
        else
            found->second.text = value;
    }
    CheckRewrite(stored);
    return 0;
}
