#pragma once
#include <cstdint>
#include <string>

// What the engine tells the screen. A game event: a type and up to five arguments (the
// last five are always 0 and kept only so that the record keeps its 44-byte shape).
struct GameEventRecord {
    int32_t type = 0;
    int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0;
    int32_t a6 = 0, a7 = 0, a8 = 0, a9 = 0, a10 = 0;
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
