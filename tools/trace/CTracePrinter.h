#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "IEventSink.h"
#include "ISoundSink.h"
#include "ITimerService.h"

// Writes what a traced game does, one line each, prefixed by the virtual time in ms:
//   T event TYPE A1 A2 A3 A4 A5      T text KIND A B TEXT      T sound N
//   T send KIND A B C D E            T recv KIND SENDER A B C D E      T snapshot TABLE
// Events and sounds are also handed on to the tees, when set (a window side, a recorder).
class CTracePrinter : public IEventSink, public ISoundSink {
public:
    CTracePrinter(std::ostream& out, const ITimerService& clock) : out(out), clock(clock) {}

    void SetEventTee(IEventSink* tee) { eventTee = tee; }
    void SetSoundTee(ISoundSink* tee) { soundTee = tee; }

    void RaiseEvent(const GameEventRecord& r) override;
    void RaiseTextEvent(const TextEventRecord& r) override;
    void SetCounters(int32_t score, int32_t credit, int creditColour) override;
    void ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) override;
    void Play(int kind, int number) override;

    // A message the engine sends, and one it receives (checked here; others are not printed).
    void PrintSend(const uint8_t* data, size_t size);
    void PrintRecv(const uint8_t* data, size_t size);

    // The start of a line: the virtual time and a blank.
    std::ostream& Line();

private:
    std::ostream& out;
    const ITimerService& clock;
    IEventSink* eventTee = nullptr;
    ISoundSink* soundTee = nullptr;
};
