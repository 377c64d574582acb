/*
 * Plays rounds on a clock that moves only when Run advances it. The constructor builds the game,
 * taps its hub so that each message passes CheckMessage, and lets time pass until everyone should
 * be seated. PlayRound then starts a round and steps the clock until RoundOver or the time limit,
 * and reads the result from the server. Faults from seating and from messages gather in one list.
 */
#include "CLocalMatch.h"

#include "SpellCatalogue.h"

namespace {
constexpr uint64_t STEP_MS = 10;          // the clock moves this far between looks at the round
constexpr uint64_t SEATING_MS = 500;      // for the arrivals and seats to go round
constexpr uint64_t AFTERMATH_MS = 3000;   // for the last messages and chains of a round
}  // namespace

CLocalMatch::CLocalMatch(const std::vector<BotConfig>& configs, uint32_t seed,
                         uint32_t suddenDeathMs, const Person* person)
    : random(seed) {
    IEventSink& events = person && person->events ? *person->events : noScreen;
    game = std::make_unique<CComputerGameSession>(
        SessionServices{clock, random, events, sound, nullptr, {}}, person ? person->name : "",
        configs, suddenDeathMs);
    // The tap captures this and writes to faults, so the game must not outlive that list. It is
    // set before the first Run, so the seating messages are checked too.
    game->Hub().SetTap([this](int32_t player, const uint8_t* data, size_t size) {
        std::string fault = CheckMessage(player, data, size);
        if (!fault.empty()) faults.push_back(fault);
        if (extraTap) extraTap(player, data, size);
    });
    Run(SEATING_MS);
    for (size_t i = 0; i < game->BotCount(); ++i)
        if (game->BotEngine(i).OwnTable() < 0) faults.push_back(game->Bot(i).Name() + " got no table");
}

// The game goes first by hand: faults and extraTap are declared after it and would otherwise be
// destroyed while its tap could still use them.
CLocalMatch::~CLocalMatch() { game.reset(); }

void CLocalMatch::Run(uint64_t ms) {
    // Messages already waiting in the hub are delivered before game time moves on.
    game->Hub().Pump();
    clock.Advance(ms);
}

bool CLocalMatch::RoundOver() const {
    const CGameServer& server = *game->Server();
    int standing = 0;
    for (int t = 0; t < server.TableCount(); ++t)
        if (server.SeatAt(t) != 0 && !server.IsOut(t)) ++standing;
    // None standing also ends the round, as when the last two go out within one step.
    return standing < 2;
}

CLocalMatch::Round CLocalMatch::PlayRound(uint64_t longestMs) {
    Round round;
    CGameServer& server = *game->Server();
    server.StartRound();
    const uint64_t start = clock.NowMs();
    // One step passes before the first look, so a round with fewer than two tables standing skips
    // the loop.
    Run(STEP_MS);
    while (!RoundOver()) {
        round.suddenDeath |= game->SuddenDeath().Active();
        // The limit is checked once a step: with longestMs 25 the looks come at 10, 20 and 30, so
        // the round stops at 30.
        if (clock.NowMs() - start >= longestMs) {
            round.timedOut = true;
            break;
        }
        Run(STEP_MS);
    }
    // Taken before the aftermath runs, so that those 3000 ms don't count as round time.
    round.lengthMs = clock.NowMs() - start;
    // 0 stands for no winner, so a timed-out round leaves personWon false and winner at -1. The
    // checks against 0 below also keep an unset PersonId, 0 by default, from matching.
    const int32_t winner = round.timedOut ? 0 : server.RoundWinner();
    round.personWon = winner != 0 && winner == game->PersonId();
    for (size_t i = 0; i < game->BotCount(); ++i)
        if (winner != 0 && game->BotId(i) == winner) round.winner = static_cast<int>(i);
    Run(AFTERMATH_MS);
    return round;
}

std::string CLocalMatch::CheckMessage(int32_t playerId, const uint8_t* data, size_t size) const {
    const std::string who = "player " + std::to_string(playerId) + ": ";
    switch (ValidMessageType(data, size)) {
    case MessageType::CHAT:
        return {};
    case MessageType::SNAPSHOT: {
        SnapshotMessage m;
        ParseSnapshot(data, size, m);
        // The table is looked up on the server at the moment of the check, not remembered from
        // seating.
        if (static_cast<int32_t>(m.table) != game->Server()->TableOf(playerId))
            return who + "snapshot of table " + std::to_string(m.table) + ", not its own";
        return {};
    }
    case MessageType::GAME: {
        GameMessage m;
        ParseGame(data, size, m);
        switch (m.kind) {
        case GameMessageKind::REQUEST_PIECE:
        case GameMessageKind::REQUEST_TABLE:
        case GameMessageKind::REQUEST_TABLE_COUNT:
        case GameMessageKind::OUT:
            return {};
        case GameMessageKind::REQUEST_SPELL_PIECE:
            if (m.a < 1 || m.a > SPELL_TIER_COUNT) return who + "spell piece of tier " + std::to_string(m.a);
            return {};
        case GameMessageKind::CAST:
            if (!IsSpellKind(m.a)) return who + "cast of kind " + std::to_string(m.a);
            // Table numbers count from 1 here, so TABLE_COUNT itself is allowed and 0 passes only
            // if it equals TARGET_AUTO.
            if (m.b != TARGET_AUTO && (m.b < 1 || m.b > TABLE_COUNT))
                return who + "cast at table number " + std::to_string(m.b);
            if (m.c != 0 && m.c != 1) return who + "cast with flag " + std::to_string(m.c);
            return {};
        default:
            // Taking a table by number is the solo game's way, never a network player's.
            return who + "game message of kind " + std::to_string(Code(m.kind));
        }
    }
    default:
        return who + "message of type " + std::to_string(Code(ValidMessageType(data, size)));
    }
}
