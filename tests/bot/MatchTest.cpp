// SPDX-License-Identifier: GPL-3.0-or-later
// Rounds among computer players with no network: they end with a winner, and every
// message a bot sends is one a person's engine sends too.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "CLocalMatch.h"
#include "SpellCatalogue.h"

namespace {

// These tests play whole rounds between computer players in one process and check the outcome, the
// messages sent and the rules for them. Bots() turns a list of levels into configurations, giving
// each bot a name by its position and its own seed, from 11 up. CLocalMatch takes them with a
// match seed, and PlayRound() runs one round to its end and reports winner and length. A tap sees
// each message on the way, while CheckMessage() can also be asked directly about a single message.
std::vector<BotConfig> Bots(const std::vector<int>& levels) {
    std::vector<BotConfig> bots;
    for (size_t i = 0; i < levels.size(); ++i)
        bots.push_back({levels[i], BotName(BotBaseName(static_cast<int>(i)), levels[i]),
                        static_cast<uint32_t>(i + 11)});
    return bots;
}

TEST(MatchTest, ARoundAmongBotsEndsWithAWinnerAndOnlyAPersonsMessages) {
    CLocalMatch match(Bots({1, 3, 5}), 3);
    std::map<int32_t, std::multiset<GameMessageKind>> kindsBy;
    int snapshots = 0, casts = 0;
    match.SetTap([&](int32_t player, const uint8_t* data, size_t size) {
        MessageType type = ValidMessageType(data, size);
        // A failed ASSERT here leaves only the lambda, not the test: the failure is recorded and
        // the round plays on.
        ASSERT_TRUE(type == MessageType::GAME || type == MessageType::SNAPSHOT)
            << "type " << Code(type);
        if (type == MessageType::SNAPSHOT) {
            ++snapshots;
            return;
        }
        GameMessage m;
        ASSERT_TRUE(ParseGame(data, size, m));
        kindsBy[player].insert(m.kind);
        if (m.kind == GameMessageKind::CAST) {
            ++casts;
            EXPECT_TRUE(IsSpellKind(m.a));
            // Cast targets count tables from 1 while seats count from 0, so three tables give 1 to
            // 3.
            EXPECT_TRUE(m.b == TARGET_AUTO || (m.b >= 1 && m.b <= 3)) << m.b;
            EXPECT_TRUE(m.c == 0 || m.c == 1);
        }
    });
    CLocalMatch::Round round = match.PlayRound();
    EXPECT_FALSE(round.timedOut);
    // Has to be an ASSERT: a round without a winner gives a negative number, which the cast below
    // would turn into a huge index.
    ASSERT_GE(round.winner, 0);
    EXPECT_EQ(match.Bot(static_cast<size_t>(round.winner)).Stats().wins, 1);
    EXPECT_GT(round.lengthMs, 10000u);
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(match.Faults().empty()) << match.Faults().front();

    // Table requests, pieces, casts and the loss: a joined player's messages, nothing else.
    const std::set<GameMessageKind> personKinds{
        GameMessageKind::REQUEST_TABLE_COUNT, GameMessageKind::REQUEST_TABLE, GameMessageKind::REQUEST_PIECE,
        GameMessageKind::REQUEST_SPELL_PIECE, GameMessageKind::CAST, GameMessageKind::OUT};
    for (const auto& [player, kinds] : kindsBy)
        for (GameMessageKind kind : kinds) EXPECT_TRUE(personKinds.count(kind)) << Code(kind);
    // Also guards the loop above, which would pass without checking anything if the tap had seen
    // no messages.
    EXPECT_EQ(kindsBy.size(), 3u);
    EXPECT_GT(snapshots, 0);
    EXPECT_GT(casts, 0);
    // Two of three went out, each once.
    int outs = 0;
    for (const auto& entry : kindsBy)
        outs += static_cast<int>(entry.second.count(GameMessageKind::OUT));
    EXPECT_EQ(outs, 2);
}

TEST(MatchTest, SuddenDeathEndsARoundBetweenTwoStrongBots) {
    // Two strong bots play on for a while; once the rows start rising the round is over
    // soon, with a winner.
    constexpr uint32_t AFTER_MS = 20 * 1000;
    constexpr uint64_t LONGEST_MS = 20 * 60 * 1000;
    CLocalMatch alone(Bots({5, 5}), 4, 0);
    CLocalMatch::Round free = alone.PlayRound(LONGEST_MS);
    // Shows that this seed's round lasts beyond 40 s when no rows rise. Without that, the second
    // match could end early by itself and prove nothing about sudden death.
    ASSERT_GT(free.lengthMs, 2 * AFTER_MS);
    EXPECT_FALSE(free.suddenDeath);

    CLocalMatch match(Bots({5, 5}), 4, AFTER_MS);
    // Same levels and seed as before; only the start of sudden death differs.
    CLocalMatch::Round round = match.PlayRound(LONGEST_MS);
    EXPECT_FALSE(round.timedOut);
    EXPECT_GE(round.winner, 0);
    EXPECT_TRUE(round.suddenDeath);
    EXPECT_GT(round.lengthMs, AFTER_MS);
    // The round has to end between 20 s and 140 s, that is within two minutes of the rows starting
    // to rise.
    EXPECT_LT(round.lengthMs, AFTER_MS + 2 * 60 * 1000u);
    EXPECT_TRUE(match.Faults().empty()) << match.Faults().front();
}

TEST(MatchTest, TheSameSeedPlaysTheSameRounds) {
    CLocalMatch first(Bots({2, 4}), 9), second(Bots({2, 4}), 9);
    for (int r = 0; r < 2; ++r) {
        // The second pass matters as well: it shows that what the first round leaves behind is the
        // same in both matches.
        CLocalMatch::Round a = first.PlayRound(), b = second.PlayRound();
        EXPECT_EQ(a.winner, b.winner);
        EXPECT_EQ(a.lengthMs, b.lengthMs);
    }
    EXPECT_EQ(first.Bot(0).Stats().pieces, second.Bot(0).Stats().pieces);
}

TEST(MatchTest, MessagesNoPersonSendsAreFaults) {
    CLocalMatch match(Bots({3, 3}), 1);
    ASSERT_TRUE(match.Faults().empty());
    const int32_t first = CLocalHub::FIRST_PLAYER_ID;  // seated at table 0
    struct Forged {
        const char* what;
        GameMessage game;
    } forged[] = {
        {"taking a table by number", {0, GameMessageKind::TAKE_TABLE, 1, 0, 0, 0, 0}},
        {"a cast of no spell", {0, GameMessageKind::CAST, 5, 2, 0, 0, 0}},
        {"a cast beyond the tables", {0, GameMessageKind::CAST, 7, 17, 0, 0, 0}},
        {"a server's message", {0, GameMessageKind::START, 0, 0, 0, 0, 0}},
    };
    for (const Forged& f : forged) {
        // No round is played: the bytes go straight to the check, which answers with a description
        // of the fault, or an empty string when the message is allowed.
        GameBytes bytes = BuildGame(f.game);
        EXPECT_FALSE(match.CheckMessage(first, bytes.data(), bytes.size()).empty()) << f.what;
    }
    // The counterpart to the forged casts: spell 7 at target 2 passes, so those were refused for
    // their values and not for being casts.
    GameBytes cast = BuildGame({0, GameMessageKind::CAST, 7, 2, 0, 0, 0});
    EXPECT_EQ(match.CheckMessage(first, cast.data(), cast.size()), "");
    SnapshotMessage other;
    other.table = 1;  // the second bot's table
    SnapshotBytes painted = BuildSnapshot(other);
    EXPECT_FALSE(match.CheckMessage(first, painted.data(), painted.size()).empty());
    // Only the table number changes, so the refusal above came from painting another player's
    // table. The bytes must be built again, as the earlier ones still carry table 1.
    other.table = 0;
    SnapshotBytes own = BuildSnapshot(other);
    EXPECT_EQ(match.CheckMessage(first, own.data(), own.size()), "");
}

}  // namespace
