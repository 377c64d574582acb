/*
 * Gives the replay tests a screen that turns calls into text and a helper for building timed event
 * records. CRecordingScreen takes both the events and the sounds, so everything lands in one list
 * in order of arrival, and a test can compare whole sequences at once.
 */
#pragma once
#include <string>
#include <vector>

#include "GameEvents.h"
#include "IEventSink.h"
#include "ISoundSink.h"
#include "ReplayFormat.h"

// Writes down everything a screen and a sound player are given, one line each.
class CRecordingScreen : public IEventSink, public ISoundSink {
public:
    void RaiseEvent(const GameEventRecord& e) override {
        lines.push_back("event " + std::to_string(e.type) + " " + std::to_string(e.a1) + " " +
                        std::to_string(e.a2) + " " + std::to_string(e.a3) + " " +
                        std::to_string(e.a4) + " " + std::to_string(e.a5));
    }
    void RaiseTextEvent(const TextEventRecord& t) override {
        // The record's two numbers are left out, so a comparison of lines does not notice a change
        // in them.
        lines.push_back("text " + std::to_string(t.kind) + " " + t.text);
    }
    void SetCounters(int32_t score, int32_t credit, int colour) override {
        lines.push_back("counters " + std::to_string(score) + " " + std::to_string(credit) + " " +
                        std::to_string(colour));
    }
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override {
        std::string filled;
        // Lists filled cells only, as index=value: a table with 6 in cell 29 alone gives "snapshot
        // 0 29=6", and an empty one just "snapshot 0".
        for (int i = 0; i < SNAPSHOT_CELLS; ++i)
            if (cells[i] != 0xFF) filled += " " + std::to_string(i) + "=" + std::to_string(cells[i]);
        lines.push_back("snapshot " + std::to_string(table) + filled);
    }
    void Play(int kind, int number) override {
        lines.push_back("sound " + std::to_string(kind) + " " + std::to_string(number));
    }
    std::vector<std::string> lines;
};

// Makes game events only; records of other kinds are filled in by hand in the tests.
inline ReplayRecord EventAt(uint32_t ms, int32_t type, int32_t a1 = 0, int32_t a2 = 0,
                            int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0) {
    ReplayRecord r;
    r.timeMs = ms;
    r.kind = ReplayRecordKind::GameEvent;
    r.event = MakeGameEvent(type, a1, a2, a3, a4, a5);
    return r;
}
