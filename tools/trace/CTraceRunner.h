#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "CGameEngine.h"
#include "CGameServer.h"
#include "CInProcessDelivery.h"
#include "CManualClock.h"
#include "CRandom.h"
#include "CTracePrinter.h"
#include "TraceScript.h"

// Watches a traced game from outside: a rendering front end draws a frame per step, a
// recorder notes the script's progress. Called on the runner's thread.
class ITraceObserver {
public:
    virtual ~ITraceObserver() = default;
    // Before each script command runs.
    virtual void OnLine(int lineNumber, const std::string& line) { (void)lineNumber, (void)line; }
    // After the clock moved one millisecond (and fired what fell due) during a wait.
    virtual void OnStep(uint64_t nowMs) { (void)nowMs; }
};

// A real engine and a real solo server on a manual clock, joined by in-process delivery,
// following a script. Everything the game does is printed to `out` (CTracePrinter's lines).
class CTraceRunner {
public:
    explicit CTraceRunner(std::ostream& out);
    CTraceRunner(const CTraceRunner&) = delete;
    CTraceRunner& operator=(const CTraceRunner&) = delete;

    void SetObserver(ITraceObserver* o) { observer = o; }
    CTracePrinter& Printer() { return printer; }  // for the tees

    // Runs a script to its end. At the first malformed line: false, and `error` names the
    // line ("line 4: unknown command 'jump'"); the lines before it have run.
    bool Run(std::istream& script, std::string& error);
    bool RunLine(const std::string& line, int lineNumber, std::string& error);

    // Moves the virtual time, firing each due timer in order.
    void Advance(uint64_t ms);
    // The table and counters as `dump` prints them.
    void Dump();

    CGameEngine& Engine() { return engine; }
    CGameServer& Server() { return server; }
    CManualClock& Clock() { return clock; }
    CRandom& Random() { return random; }

private:
    // The engine's side of the wire, printing each message on its way.
    class TracingLink : public ISessionLink {
    public:
        TracingLink(CTracePrinter& p, ISessionLink& next) : printer(p), next(next) {}
        void SendToServer(const uint8_t* data, size_t size, SendPriority priority) override;

    private:
        CTracePrinter& printer;
        ISessionLink& next;
    };
    class TracingHandler : public ISessionHandler {
    public:
        TracingHandler(CTracePrinter& p, ISessionHandler& next) : printer(p), next(next) {}
        void OnSessionMessage(const uint8_t* data, size_t size) override;

    private:
        CTracePrinter& printer;
        ISessionHandler& next;
    };

    bool Execute(const TraceCommand& c, std::string& error);
    void Receive(int32_t sender, GameMessageKind kind, const int64_t* args, size_t count);

    std::ostream& out;
    CManualClock clock;
    CRandom random;
    CTracePrinter printer{out, clock};
    CGameServer server{random};
    CGameEngine engine{clock, random, printer, printer, nullptr};
    TracingHandler toEngine{printer, engine};
    CInProcessDelivery delivery{toEngine, server};
    TracingLink toServer{printer, delivery};
    ITraceObserver* observer = nullptr;
};
