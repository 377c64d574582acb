/*
 * Tests a queue that stores events, texts, counters and table snapshots until Drain replays them
 * into another sink. Two tests compare that replay with a Recorder's log, where each call becomes
 * one line of text, so a single comparison checks kind, order and values together. The third
 * counts calls of the wake-up callback instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CEventQueue.h"

namespace {
struct Recorder : IEventSink {
    std::vector<std::string> log;
    void RaiseEvent(const GameEventRecord& r) override {
        log.push_back("event " + std::to_string(r.type) + " " + std::to_string(r.a1));
    }
    void RaiseTextEvent(const TextEventRecord& r) override { log.push_back("text " + r.text); }
    void SetCounters(int32_t s, int32_t c, int colour) override {
        log.push_back("counters " + std::to_string(s) + " " + std::to_string(c) + " " +
                      std::to_string(colour));
    }
    // Only cell 3 goes into the log, so a test must mark that cell to see its snapshot arrive.
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override {
        log.push_back("snapshot " + std::to_string(table) + " " + std::to_string(cells[3]));
    }
};
}  // namespace

TEST(EventQueue, DeliversEveryKindInRaisedOrder) {
    CEventQueue queue;
    queue.SetEnabled(true);
    uint8_t cells[SNAPSHOT_CELLS] = {};
    cells[3] = 5;
    queue.RaiseEvent(MakeGameEvent(12, 4));
    queue.RaiseTextEvent({16, 0, 0, "Bob> hi"});
    queue.SetCounters(300, 300, 1);
    queue.ShowTableSnapshot(cells, 2);
    queue.RaiseEvent(MakeGameEvent(13, 1));
    Recorder screen;
    EXPECT_EQ(queue.Drain(screen), 5u);
    EXPECT_EQ(screen.log, (std::vector<std::string>{"event 12 4", "text Bob> hi",
                                                    "counters 300 300 1", "snapshot 2 5",
                                                    "event 13 1"}));
    // Drain removes what it delivers, so a second call finds nothing.
    EXPECT_EQ(queue.Drain(screen), 0u);
}

TEST(EventQueue, DisabledDropsAllButLocalEvents) {
    CEventQueue queue;
    // SetEnabled was not called, so the queue is still disabled and only the PostLocal record gets
    // through.
    queue.RaiseEvent(MakeGameEvent(12));
    queue.RaiseTextEvent({16, 0, 0, "lost"});
    queue.PostLocal(MakeGameEvent(30));
    Recorder screen;
    queue.Drain(screen);
    EXPECT_EQ(screen.log, (std::vector<std::string>{"event 30 0"}));
}

TEST(EventQueue, TheFirstRecordOfAnEmptyQueueWakesTheWindowThread) {
    CEventQueue queue;
    queue.SetEnabled(true);
    int wakes = 0;
    queue.SetWakeUp([&wakes] { ++wakes; });
    queue.RaiseEvent(MakeGameEvent(12));
    queue.SetCounters(1, 2, 3);  // the thread is woken already
    EXPECT_EQ(wakes, 1);
    Recorder screen;
    queue.Drain(screen);
    // The queue is empty again after Drain, so the snapshot brings wakes to 2, while the text
    // behind it adds none.
    uint8_t cells[SNAPSHOT_CELLS] = {};
    queue.ShowTableSnapshot(cells, 2);
    queue.RaiseTextEvent({16, 0, 0, "lost"});
    EXPECT_EQ(wakes, 2);
}
