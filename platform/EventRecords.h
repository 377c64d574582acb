#pragma once
#include <cstdint>
#include <string>

// What the engine tells the screen. A game event: a type and up to five arguments (the
// last five are always 0 and kept only so that the record keeps its 44-byte shape).
struct GameEventRecord {
    int32_t type = 0;
    int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0;
    int32_t a6 = 0, a7 = 0, a8 = 0, a9 = 0, a10 = 0;

    // The arguments by what they mean, for the event types that carry them (GameEvents.h
    // defines them, beside the types). Asking an event for an argument it does not carry is
    // a programmer's error.
    int32_t& Column();
    int32_t& Row();
    int32_t& Table();  // the table an event is about (NEW_PIECE, OWN_TABLE: our own)
    int32_t& BlockId();
    int32_t& BlockCode();
    int32_t& PlayerId();  // the player an event is about (ROUND_RESULT: the winner)
    int32_t& PeriodMs();  // a fall period
    int32_t& Bottom();    // a piece's three codes
    int32_t& Middle();
    int32_t& Top();
    int32_t& Spell();       // a spell kind (SPELL_TOP: -1 when the pile is empty)
    int32_t& Target();      // SPELL_CAST: the target player id
    int32_t& Caster();      // SPELL_CAST: the caster player id
    int32_t& HeardAtMs();   // SPELL_CAST: when the cast was heard (0: not told)
    int32_t& DurationMs();  // SPELL_ON_US: how long it lasts (0: at once)
    int32_t& Count();       // TABLE_COUNT, OWN_TABLE: tables; ROUND_RESULT: players in the round
    int32_t& Value();       // the one number of a flag or level event (LSD, XTASY, COMBO ...)
    int32_t& OverCase();    // GAME_OVER: GameOverCase
    int32_t& Reason();      // BLOCK_REMOVED: RemoveReason
    int32_t& Role();        // PLAYER_ROLE: PlayerRole
    int32_t& Place();       // ROUND_RESULT: our place (0: none)
    int32_t& WeWon();       // ROUND_RESULT: 1 when the winner is us
    int32_t Column() const { return const_cast<GameEventRecord*>(this)->Column(); }
    int32_t Row() const { return const_cast<GameEventRecord*>(this)->Row(); }
    int32_t Table() const { return const_cast<GameEventRecord*>(this)->Table(); }
    int32_t BlockId() const { return const_cast<GameEventRecord*>(this)->BlockId(); }
    int32_t BlockCode() const { return const_cast<GameEventRecord*>(this)->BlockCode(); }
    int32_t PlayerId() const { return const_cast<GameEventRecord*>(this)->PlayerId(); }
    int32_t PeriodMs() const { return const_cast<GameEventRecord*>(this)->PeriodMs(); }
    int32_t Bottom() const { return const_cast<GameEventRecord*>(this)->Bottom(); }
    int32_t Middle() const { return const_cast<GameEventRecord*>(this)->Middle(); }
    int32_t Top() const { return const_cast<GameEventRecord*>(this)->Top(); }
    int32_t Spell() const { return const_cast<GameEventRecord*>(this)->Spell(); }
    int32_t Target() const { return const_cast<GameEventRecord*>(this)->Target(); }
    int32_t Caster() const { return const_cast<GameEventRecord*>(this)->Caster(); }
    int32_t HeardAtMs() const { return const_cast<GameEventRecord*>(this)->HeardAtMs(); }
    int32_t DurationMs() const { return const_cast<GameEventRecord*>(this)->DurationMs(); }
    int32_t Count() const { return const_cast<GameEventRecord*>(this)->Count(); }
    int32_t Value() const { return const_cast<GameEventRecord*>(this)->Value(); }
    int32_t OverCase() const { return const_cast<GameEventRecord*>(this)->OverCase(); }
    int32_t Reason() const { return const_cast<GameEventRecord*>(this)->Reason(); }
    int32_t Role() const { return const_cast<GameEventRecord*>(this)->Role(); }
    int32_t Place() const { return const_cast<GameEventRecord*>(this)->Place(); }
    int32_t WeWon() const { return const_cast<GameEventRecord*>(this)->WeWon(); }
};
static_assert(sizeof(GameEventRecord) == 44, "a game event is eleven packed int32");

// A text event: chat lines, player names, notices. The text is owned by the record, so
// it stays valid however long the record waits in the queue.
struct TextEventRecord {
    int32_t kind = 0;
    int32_t a = 0;
    int32_t b = 0;
    std::string text;
};

inline GameEventRecord MakeGameEvent(int32_t type, int32_t a1 = 0, int32_t a2 = 0,
                                     int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0) {
    GameEventRecord r;
    r.type = type;
    r.a1 = a1;
    r.a2 = a2;
    r.a3 = a3;
    r.a4 = a4;
    r.a5 = a5;
    return r;
}
