#pragma once
#include <cstdint>
#include <vector>

// Held left and right, repeated by the game itself rather than by the desktop: one step at
// the press, another after the delay, then `perSecond` steps a second until the release.
// Each holder (a key, a pad's d-pad, a pad's stick) is an id of its own. Window thread only.
class CKeyRepeat {
public:
    // At most this many repeats are made up after a stall (a frame that came late).
    static constexpr int MAX_CATCH_UP = 2;

    void SetTiming(int delayMs, int perSecond);
    void Press(int id, uint64_t nowMs);  // a second press while held changes nothing
    void Release(int id);
    void ReleaseAll() { held.clear(); }
    bool Held(int id) const;
    // The repeats of `id` due by `nowMs`, counted once.
    int Due(int id, uint64_t nowMs);
    // Milliseconds until the next repeat of anything held; -1 when nothing is held.
    int64_t NextIn(uint64_t nowMs) const;

private:
    struct Hold {
        int id;
        uint64_t next;  // when the next repeat is due
    };
    uint64_t delay = 500;
    uint64_t interval = 33;
    std::vector<Hold> held;
};
