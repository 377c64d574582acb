#pragma once
#include <cstdint>
#include <map>

// The message lines are for reading: strong computer players cast every few seconds, in
// runs after each combo, and a line for each cast would push everything else out. Casts
// come in bursts, and each burst is told by one line, its first cast's. The casts at our
// own table make a burst per caster; the casts among the others make one burst between
// them all. A burst goes on while its casts come less than GAP_SECONDS apart, for at most
// LONGEST_SECONDS, so that one that never stops is told again now and then. Our own casts
// are always told.
class CCastBursts {
public:
    static constexpr double GAP_SECONDS = 3.0;
    static constexpr double LONGEST_SECONDS = 10.0;

    // Whether the cast seen at `now` (seconds) gets its line.
    bool Tell(double now, int32_t caster, bool byUs, bool atUs);
    void Clear() { bursts.clear(); }

private:
    struct Burst {
        double started = 0.0, last = 0.0;
    };
    std::map<int32_t, Burst> bursts;  // by caster for casts at us; 0 for the others'
};
