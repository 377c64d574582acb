// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wire messages made from a fuzzer's bytes, for the harnesses that speak to the engine.
#include "FuzzInput.h"
#include "WireMessages.h"

// A snapshot of any table byte and any row values.
inline SnapshotMessage FuzzedSnapshot(CFuzzInput& in) {
    SnapshotMessage m;
    m.table = in.Byte();
    for (int r = 0; r < SNAPSHOT_ROWS; ++r) {
        m.rowHigh[r] = static_cast<uint32_t>(in.Int());
        m.rowLow[r] = in.Byte();
    }
    return m;
}
