#include "CastBursts.h"

bool CCastBursts::Tell(double now, int32_t caster, bool byUs, bool atUs) {
    if (byUs) return true;
    const int32_t key = atUs ? caster : 0;
    auto found = bursts.find(key);
    if (found != bursts.end()) {
        Burst& b = found->second;
        // A replay that starts again goes back in time: a burst begins there.
        if (now >= b.last && now - b.last < GAP_SECONDS && now - b.started < LONGEST_SECONDS) {
            b.last = now;
            return false;
        }
    }
    bursts[key] = {now, now};
    return true;
}
