/*
 * Feeds events, text lines, counters and table snapshots into a CEventQueue and checks what comes
 * out when Drain plays them into another IEventSink. Recorder is that receiving end: it turns each
 * delivery into a line of text, so order, loss and merging all show up in one comparison of string
 * lists. A queue has to be switched on with SetEnabled(true) before raised records are kept, while
 * PostLocal works without it. Each test raises and drains on a single thread, so the expected
 * lists are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CEventGate.h"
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
    // Cell 3 is the only cell logged, so the tests write a number there to tell one snapshot from
    // another.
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
    // Records are handed over once: a second drain with nothing new finds none.
    EXPECT_EQ(queue.Drain(screen), 0u);
}

TEST(EventQueue, DisabledDropsAllButLocalEvents) {
    CEventQueue queue;
    // SetEnabled is not called here, so the test also relies on a new queue being disabled.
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
    uint8_t cells[SNAPSHOT_CELLS] = {};
    // The drain emptied the queue, so this snapshot is a first record again and wakes once more;
    // the text behind it adds no wake, which gives 2.
    queue.ShowTableSnapshot(cells, 2);
    queue.RaiseTextEvent({16, 0, 0, "lost"});
    EXPECT_EQ(wakes, 2);
}

TEST(EventQueue, AFloodWaitsInOrderAcrossDrainsAndAFullQueueDropsOnlyTheRaised) {
    // At most 5 raised records wait and one Drain delivers at most 2. Of the 8 raised below, 0 to
    // 4 stay and 3 are dropped; the local event is then taken as a sixth.
    CEventQueue queue({5, 2});
    queue.SetEnabled(true);
    int wakes = 0;
    queue.SetWakeUp([&wakes] { ++wakes; });
    for (int i = 0; i < 8; ++i) queue.RaiseEvent(MakeGameEvent(12, i));
    queue.PostLocal(MakeGameEvent(30));  // the window's own quit is never refused
    EXPECT_EQ(queue.Dropped(), 3u);
    struct Batches : Recorder {
        int ends = 0;
        void EndOfBatch() override { ++ends; }
    } screen;
    // Reset so that the next check counts only the wake that Drain itself gives when it leaves
    // records behind.
    wakes = 0;
    EXPECT_EQ(queue.Drain(screen), 2u);
    EXPECT_EQ(wakes, 1) << "records still wait: the window must not sleep";
    // Room again for what is raised meanwhile, behind the waiting ones.
    queue.RaiseEvent(MakeGameEvent(13, 7));
    while (queue.Drain(screen) > 0) {
    }
    EXPECT_EQ(screen.log, (std::vector<std::string>{"event 12 0", "event 12 1", "event 12 2",
                                                    "event 12 3", "event 12 4", "event 30 0",
                                                    "event 13 7"}));
    // Seven records go out as 2, 2, 2 and 1. The last Drain, which returns 0 and ends the loop,
    // reports no batch.
    EXPECT_EQ(screen.ends, 4);
    EXPECT_EQ(queue.Waiting(), 0u);
}

TEST(EventQueue, OnlyTheLatestSnapshotAndCountersWaitUntilAGameEventComes) {
    CEventQueue queue;
    queue.SetEnabled(true);
    uint8_t cells[SNAPSHOT_CELLS] = {};
    for (uint8_t i = 1; i <= 200; ++i) {
        cells[3] = i;
        queue.ShowTableSnapshot(cells, 2);
        queue.ShowTableSnapshot(cells, 5);
        queue.SetCounters(i, 0, 1);
    }
    queue.RaiseTextEvent({16, 0, 0, "Bob> hi"});  // a line changes no table
    // 201 replaces the table 2 snapshot already waiting and keeps its place, so it is delivered
    // ahead of the text raised before it.
    cells[3] = 201;
    queue.ShowTableSnapshot(cells, 2);
    queue.RaiseEvent(MakeGameEvent(1));  // a round start: what came before stays before it
    // The game event now stands between, so 202 may not overwrite 201 and is queued as a record of
    // its own.
    cells[3] = 202;
    queue.ShowTableSnapshot(cells, 2);
    Recorder screen;
    EXPECT_EQ(queue.Drain(screen), 6u);
    EXPECT_EQ(screen.log,
              (std::vector<std::string>{"snapshot 2 201", "snapshot 5 200", "counters 200 0 1",
                                        "text Bob> hi", "event 1 0", "snapshot 2 202"}));
}

TEST(EventQueue, AGameLeftShowsNothingMoreThroughItsClosedGate) {
    CEventQueue queue;
    queue.SetEnabled(true);
    CEventGate gate(queue);
    // A handler ends the game in the middle of a batch: the rest of it goes, the window
    // side's own quit stays, and nothing the closing game raises afterwards arrives.
    struct Ender : Recorder {
        CEventQueue* queue = nullptr;
        CEventGate* gate = nullptr;
        void RaiseEvent(const GameEventRecord& r) override {
            Recorder::RaiseEvent(r);
            if (r.type == 40) {
                // The gate closes before the queue is cleared; the other way round, a record
                // raised between the two calls could still get in.
                gate->Close();
                // This runs inside Drain, so the queue has to cope with being emptied while it is
                // delivering a batch.
                queue->DiscardRaised();
            }
        }
    } screen;
    screen.queue = &queue;
    screen.gate = &gate;
    gate.RaiseEvent(MakeGameEvent(40));
    gate.RaiseTextEvent({20, 7, 0, "Bob"});
    queue.PostLocal(MakeGameEvent(30));
    gate.RaiseEvent(MakeGameEvent(22, 7));
    queue.Drain(screen);
    gate.RaiseEvent(MakeGameEvent(22, 8));
    gate.SetCounters(1, 2, 1);
    queue.Drain(screen);
    EXPECT_EQ(screen.log, (std::vector<std::string>{"event 40 0", "event 30 0"}));
}
