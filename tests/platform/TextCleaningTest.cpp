// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from the other end of the wire, made safe to show.
#include <gtest/gtest.h>

#include "TextCleaning.h"

namespace {

TEST(TextCleaningTest, OnlyShowableUtf8WithinTheFieldRemains) {
    struct Case {
        const char* what;
        // Some literals are split after a \x escape because the escape takes in every hex digit
        // that follows: \x07 directly before b would read as one longer number.
        std::string raw;
        // Counts bytes, not characters. Three two-byte letters under a limit of 5 leave two of
        // them, 4 bytes, since a character is kept whole or not at all.
        size_t max;
        std::string clean;
    } cases[] = {
        {"plain", "Ann", 13, "Ann"},
        {"accents and CJK kept", "J\xc3\xa9r\xc3\xb4me \xe5\x90\x8d", 20, "J\xc3\xa9r\xc3\xb4me \xe5\x90\x8d"},
        {"controls go, breaks become spaces", "a\x01\x07" "b\r\nc\td\x7f", 20, "ab  c d"},
        {"C1 controls and line separators", "a\xc2\x85" "b\xe2\x80\xa8" "c", 20, "ab c"},
        {"direction overrides and isolates go", "\xe2\x80\xae" "evil\xe2\x81\xa6" "x\xe2\x80\x8f", 20, "evilx"},
        {"not UTF-8: read as Latin-1", "Jos\xe9", 13, "Jos\xc3\xa9"},
        {"overlong and surrogate sequences are not UTF-8", "\xc0\xaf\xed\xa0\x80", 20, "\xc3\x80\xc2\xaf\xc3\xad\xc2\xa0"},
        {"cut at a character's end", "\xc3\xa9\xc3\xa9\xc3\xa9", 5, "\xc3\xa9\xc3\xa9"},
        {"cut to the field", std::string(150, 'w'), 149, std::string(149, 'w')},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanWireText(c.raw, c.max), c.clean) << c.what;
}

}  // namespace
