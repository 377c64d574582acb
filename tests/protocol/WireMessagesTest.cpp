// SPDX-License-Identifier: GPL-3.0-or-later
// Byte layouts of the messages engines and servers exchange, written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies a built message into a vector, so that it can be compared with a handwritten byte list.
template <size_t N>
Bytes Of(const std::array<uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// Writes four bytes, lowest first, over what is there: 300 at offset 4 becomes 0x2C, 1, 0, 0. The
// buffer must already reach to at + 4, as nothing is checked or grown.
void PutLE(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(WireMessagesTest, GameMessageIsEightLittleEndianInts) {
    GameMessage m;
    m.sender = 0x01020304;
    m.kind = GameMessageKind::CAST;
    m.a = 9;
    // Goes out as 0x9A, 2, 0, 0, which is 0x29A. Together with -1 as four 0xFF bytes this pins
    // both byte order and sign.
    m.b = TARGET_AUTO;
    m.c = 1;
    m.d = -1;
    m.e = 0x7FFFFFFF;
    const Bytes expected = {6, 0, 0, 0,          4, 3, 2, 1,          12, 0, 0, 0,
                            9, 0, 0, 0,          0x9A, 2, 0, 0,       1, 0, 0, 0,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(Of(BuildGame(m)), expected);

    // Parses the handwritten bytes, not the output of BuildGame, so a mistake shared by builder
    // and parser cannot cancel itself out.
    GameMessage back;
    ASSERT_TRUE(ParseGame(expected.data(), expected.size(), back));
    EXPECT_EQ(back.sender, m.sender);
    EXPECT_EQ(back.kind, m.kind);
    EXPECT_EQ(back.b, TARGET_AUTO);
    EXPECT_EQ(back.d, -1);
    EXPECT_EQ(back.e, m.e);
}

TEST(WireMessagesTest, IdMessagesAndPlayerInfo) {
    EXPECT_EQ(Of(BuildYourId(0x0A0B0C0D)), (Bytes{4, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(Of(BuildPlayerLeft(10)), (Bytes{3, 0, 0, 0, 10, 0, 0, 0}));

    PlayerInfoMessage info;
    info.playerId = 300;
    info.name = "Ann";
    info.table = -1;
    info.newcomer = 1;
    // Starts as zeros, so the bytes behind "Ann" in the name field must be zero in the built
    // message too.
    Bytes expected(PLAYER_INFO_SIZE, 0);
    PutLE(expected, 0, 2);
    PutLE(expected, 4, 300);
    expected[8] = 'A';
    expected[9] = 'n';
    expected[10] = 'n';
    // The name fills offsets 8 to 21, which puts the table at 22, off any four-byte boundary. A
    // struct with ordinary int alignment would have it at 24, so the fields have to be placed byte
    // by byte.
    PutLE(expected, 22, 0xFFFFFFFF);
    PutLE(expected, 26, 1);
    EXPECT_EQ(Of(BuildPlayerInfo(info)), expected);

    PlayerInfoMessage back;
    ASSERT_TRUE(ParsePlayerInfo(expected.data(), expected.size(), back));
    EXPECT_EQ(back.playerId, 300);
    EXPECT_EQ(back.name, "Ann");
    EXPECT_EQ(back.table, -1);
    EXPECT_EQ(back.newcomer, 1);
}

// The layout is a four-byte type, one table byte, fifteen high words and then fifteen low bytes.
// Row r has its high word at 5 + 4r and its low byte at 65 + r, so row 14 is found at 61 and 79.
TEST(WireMessagesTest, SnapshotKeepsTableHighWordsAndLowBytesInPlace) {
    SnapshotMessage s;
    s.table = 5;
    for (int r = 0; r < SNAPSHOT_ROWS; ++r) {
        // Filler that differs from row 0, so that the 0xFF at offset 9 shows where row 1 begins.
        s.rowHigh[r] = 0xFFFFFFFF;
        s.rowLow[r] = 7;
    }
    s.rowHigh[0] = 0x0886429B;
    s.rowLow[0] = 7;
    s.rowHigh[14] = 0x11223344;
    s.rowLow[14] = 3;
    const Bytes b = Of(BuildSnapshot(s));
    ASSERT_EQ(b.size(), SNAPSHOT_SIZE);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 10), (Bytes{8, 0, 0, 0, 5, 0x9B, 0x42, 0x86, 0x08, 0xFF}));
    EXPECT_EQ(Bytes(b.begin() + 61, b.begin() + 65), (Bytes{0x44, 0x33, 0x22, 0x11}));  // row 14
    EXPECT_EQ(b[65], 7);
    EXPECT_EQ(b[79], 3);

    SnapshotMessage back;
    ASSERT_TRUE(ParseSnapshot(b.data(), b.size(), back));
    EXPECT_EQ(back.table, 5);
    EXPECT_EQ(back.rowHigh[0], 0x0886429Bu);
    EXPECT_EQ(back.rowHigh[14], 0x11223344u);
    EXPECT_EQ(back.rowLow[14], 3);
}

TEST(WireMessagesTest, ATableEventIsItsTableKindAndFiveInts) {
    TableEventMessage e;
    e.table = 3;
    e.kind = 13;
    e.a[0] = 2, e.a[1] = 14, e.a[2] = 5, e.a[3] = 3, e.a[4] = 0x01020304;
    const Bytes b = Of(BuildTableEvent(e));
    ASSERT_EQ(b.size(), TABLE_EVENT_SIZE);
    // Table and kind take one byte each at 4 and 5, two zero bytes follow, and the five ints start
    // at 8; the last one therefore sits at 24.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), (Bytes{42, 0, 0, 0, 3, 13, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(Bytes(b.begin() + 24, b.end()), (Bytes{4, 3, 2, 1}));
    TableEventMessage back;
    ASSERT_TRUE(ParseTableEvent(b.data(), b.size(), back));
    EXPECT_EQ(back.table, 3);
    EXPECT_EQ(back.kind, 13);
    EXPECT_EQ(back.a[4], 0x01020304);
    EXPECT_FALSE(ParseTableEvent(b.data(), b.size() - 1, back));
}

TEST(WireMessagesTest, TextsAreCutToTheirFieldAndAlwaysEndInNul) {
    struct Case {
        const char* what;
        size_t length;  // of the text given
        size_t kept;    // characters that fit
    } names[] = {{"short", 3, 3}, {"exactly 13", 13, 13}, {"too long", 40, 13}};
    for (const Case& c : names) {
        PlayerInfoMessage info;
        info.name = std::string(c.length, 'n');
        const Bytes b = Of(BuildPlayerInfo(info));
        // Runs over the whole field, so the zeros after a short name are checked as well as the
        // cut of a long one.
        for (size_t i = 0; i < PLAYER_NAME_FIELD; ++i)
            EXPECT_EQ(b[8 + i], i < c.kept ? 'n' : 0) << c.what << " at " << i;
        PlayerInfoMessage back;
        ASSERT_TRUE(ParsePlayerInfo(b.data(), b.size(), back));
        EXPECT_EQ(back.name, std::string(c.kept, 'n')) << c.what;
        EXPECT_EQ(back.table, -1) << c.what << ": the table after the name is untouched";
    }

    ChatMessage chat;
    chat.sender = 7;
    chat.text = std::string(500, 'c');
    const Bytes b = Of(BuildChat(chat));
    ASSERT_EQ(b.size(), CHAT_SIZE);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), (Bytes{5, 0, 0, 0, 7, 0, 0, 0}));
    // Of the 500 characters 149 are kept, at indexes 0 to 148 of the text, and index 149 holds the
    // closing NUL.
    EXPECT_EQ(b[8 + 148], 'c');
    EXPECT_EQ(b[8 + 149], 0);
}

TEST(WireMessagesTest, TextsWithoutNulAreReadToTheFieldsEnd) {
    // Everything is 'z' before the integers are written over it, which leaves no NUL in the name.
    // A reader running past the field would pick up the table's byte 3 as a further character.
    Bytes info(PLAYER_INFO_SIZE, 'z');
    PutLE(info, 0, Code(MessageType::PLAYER_INFO));
    PutLE(info, 22, 3);
    PutLE(info, 26, 0);
    PlayerInfoMessage p;
    ASSERT_TRUE(ParsePlayerInfo(info.data(), info.size(), p));
    EXPECT_EQ(p.name, std::string(PLAYER_NAME_FIELD, 'z'));
    EXPECT_EQ(p.table, 3);

    Bytes chat(CHAT_SIZE, 'y');
    PutLE(chat, 0, Code(MessageType::CHAT));
    ChatMessage c;
    ASSERT_TRUE(ParseChat(chat.data(), chat.size(), c));
    EXPECT_EQ(c.text, std::string(CHAT_TEXT_FIELD, 'y'));
}

TEST(WireMessagesTest, ShortUnknownOrMistypedMessagesAreRejected) {
    struct Case {
        MessageType type;
        size_t size;
    } known[] = {{MessageType::PLAYER_INFO, PLAYER_INFO_SIZE},
                 {MessageType::PLAYER_LEFT, PLAYER_LEFT_SIZE},
                 {MessageType::YOUR_ID, YOUR_ID_SIZE},
                 {MessageType::CHAT, CHAT_SIZE},
                 {MessageType::GAME, GAME_SIZE},
                 {MessageType::SNAPSHOT, SNAPSHOT_SIZE},
                 {MessageType::TABLE_EVENT, TABLE_EVENT_SIZE}};
    for (const Case& c : known) {
        // Four bytes longer than the message, so one buffer serves for the exact, the longer and
        // the too short size.
        Bytes b(c.size + 4, 0);
        PutLE(b, 0, Code(c.type));
        EXPECT_EQ(ValidMessageType(b.data(), c.size), c.type);
        EXPECT_EQ(ValidMessageType(b.data(), c.size + 4), c.type) << "longer is fine";
        EXPECT_EQ(ValidMessageType(b.data(), c.size - 1), 0) << "type " << Code(c.type);
    }
    // 0x106 has 6, the type of a game message, as its lowest byte: all four bytes of the type must
    // be compared.
    for (int32_t type : {0, 1, 7, 9, -6, 0x106}) {
        Bytes b(200, 0);
        PutLE(b, 0, static_cast<uint32_t>(type));
        EXPECT_EQ(ValidMessageType(b.data(), b.size()), 0) << type;
    }
    EXPECT_EQ(ValidMessageType(nullptr, 0), 0);
    // Too short to hold even the four-byte type, although the first byte looks like a game
    // message.
    const uint8_t three[] = {6, 0, 0};
    EXPECT_EQ(ValidMessageType(three, sizeof three), 0);

    // Each parser wants its own type and its full size, and leaves the output alone otherwise.
    const GameBytes game = BuildGame(GameMessage{});
    ChatMessage chat;
    chat.text = "kept";
    EXPECT_FALSE(ParseChat(game.data(), game.size(), chat));
    EXPECT_EQ(chat.text, "kept");
    GameMessage m;
    // A marker value that must still be there after the failed parse.
    m.kind = static_cast<GameMessageKind>(42);
    EXPECT_FALSE(ParseGame(game.data(), game.size() - 1, m));
    EXPECT_EQ(m.kind, 42);
    PlayerIdMessage id;
    // Both id messages are eight bytes long and parse into the same struct, so the type alone
    // keeps them apart.
    const PlayerIdBytes left = BuildPlayerLeft(5);
    EXPECT_FALSE(ParseYourId(left.data(), left.size(), id));
    EXPECT_TRUE(ParsePlayerLeft(left.data(), left.size(), id));
    EXPECT_EQ(id.playerId, 5);
    SnapshotMessage s;
    EXPECT_FALSE(ParseSnapshot(game.data(), game.size(), s));
}

}  // namespace
