/*
 * Plays a script of commands against an engine and a server on a virtual clock, so that a trace
 * depends on the script and not on real time. Run reads lines, RunLine parses each one and reports
 * it to the observer, and Execute checks the arguments before it acts. Time moves only through
 * Advance. Messages pass through the tracing link and handler, which print them before passing
 * them on.
 */
#include "CTraceRunner.h"

#include <limits>

#include "SpellCatalogue.h"

namespace {

// Kept in 64 bits, like the parsed arguments, so a number too large for the engine is compared
// before it is narrowed.
constexpr int64_t INT32_LOW = std::numeric_limits<int32_t>::min();
constexpr int64_t INT32_HIGH = std::numeric_limits<int32_t>::max();
constexpr int64_t LAST_BLOCK_CODE = LAST_SPELL;  // colours 0..6 and spell blocks 7..27

// Reads args[i] unchecked, so the argument must exist. On failure it fills in the message: "wait
// -5" gives "wait -5 is outside 0..2147483647".
bool InRange(const TraceCommand& c, size_t i, int64_t low, int64_t high, const char* what,
             std::string& error) {
    if (c.args[i] >= low && c.args[i] <= high) return true;
    error = std::string(what) + " " + std::to_string(c.args[i]) + " is outside " +
            std::to_string(low) + ".." + std::to_string(high);
    return false;
}

}  // namespace

CTraceRunner::CTraceRunner(std::ostream& out) : out(out) {
    engine.SetSessionLink(&toServer);
    server.AttachTransport(&delivery);
}

void CTraceRunner::TracingLink::SendToServer(const uint8_t* data, size_t size,
                                             SendPriority priority) {
    // Printed before forwarding, so this line comes ahead of whatever the message sets off.
    printer.PrintSend(data, size);
    next.SendToServer(data, size, priority);
}

void CTraceRunner::TracingHandler::OnSessionMessage(const uint8_t* data, size_t size) {
    printer.PrintRecv(data, size);
    next.OnSessionMessage(data, size);
}

// Stops at the first bad line, and the commands before it have already taken effect. Blank lines
// count too, so the number in an error matches the script.
bool CTraceRunner::Run(std::istream& script, std::string& error) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number)
        if (!RunLine(line, number, error)) return false;
    out.flush();
    return true;
}

bool CTraceRunner::RunLine(const std::string& line, int lineNumber, std::string& error) {
    TraceCommand command;
    std::string why;
    switch (ParseTraceLine(line, command, why)) {
        case TraceLine::Empty: return true;
        case TraceLine::Malformed:
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        case TraceLine::Command: break;
    }
    // Called before execution, so the observer also hears of a command that Execute then refuses,
    // but not of empty or malformed lines.
    if (observer) observer->OnLine(lineNumber, line);
    if (!Execute(command, why)) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    }
    return true;
}

// With an observer, time moves in steps of 1 ms so that it can look after each one: "wait 250"
// makes 250 OnStep calls. Without one, a single jump is enough.
void CTraceRunner::Advance(uint64_t ms) {
    if (!observer) {
        clock.Advance(ms);
        return;
    }
    for (uint64_t i = 0; i < ms; ++i) {
        clock.Advance(1);
        observer->OnStep(clock.NowMs());
    }
}

// Builds a game message as if it had arrived from `sender`. Missing values become 0 and those past
// the fifth are dropped: "recv 3 10 20" gives kind 3, a=10, b=20 and zeros for the rest.
void CTraceRunner::Receive(int32_t sender, GameMessageKind kind, const int64_t* args,
                           size_t count) {
    int32_t v[5] = {};
    for (size_t i = 0; i < count && i < 5; ++i) v[i] = static_cast<int32_t>(args[i]);
    const GameBytes bytes = BuildGame(GameMessage{sender, kind, v[0], v[1], v[2], v[3], v[4]});
    toEngine.OnSessionMessage(bytes.data(), bytes.size());
}

bool CTraceRunner::Execute(const TraceCommand& c, std::string& error) {
    const std::string& n = c.name;
    // Every argument must at least fit the engine's 32-bit numbers.
    for (size_t i = 0; i < c.args.size(); ++i)
        if (n != "seed" && !InRange(c, i, INT32_LOW, INT32_HIGH, "argument", error)) return false;
    // A missing argument reads as 0. The cast loses nothing, because the loop above has checked
    // the range.
    auto arg = [&](size_t i) { return i < c.args.size() ? static_cast<int32_t>(c.args[i]) : 0; };

    if (n == "seed") {
        // The seed is unsigned and may reach 4294967295, beyond the signed range, so the general
        // check skips it and this one takes its place.
        if (!InRange(c, 0, 0, std::numeric_limits<uint32_t>::max(), "seed", error)) return false;
        random.Seed(static_cast<uint32_t>(c.args[0]));
    } else if (n == "start") {
        // The window's solo start: the server in solo mode, then table 0 and the game.
        server.HostGame("", true, 0, 1, nullptr);
        engine.SetSolo();
        engine.KeyAction(PlayerAction::TAKE_TABLE, 0);
        engine.StartGame();
    } else if (n == "wait") {
        if (!InRange(c, 0, 0, INT32_HIGH, "wait", error)) return false;
        Advance(static_cast<uint64_t>(c.args[0]));
    } else if (n == "key") {
        engine.KeyAction(static_cast<PlayerAction>(arg(0)), arg(1), arg(2));
    } else if (n == "block") {
        // All three are checked before the block is placed, so a refused command leaves the table
        // as it was.
        if (!InRange(c, 0, 0, TABLE_COLUMNS - 1, "column", error) ||
            !InRange(c, 1, 0, TABLE_ROWS - 1, "row", error) ||
            !InRange(c, 2, 0, LAST_BLOCK_CODE, "code", error))
            return false;
        engine.PlaceBlock(arg(0), arg(1), arg(2));
    } else if (n == "queue") {
        for (size_t i = 0; i < 3; ++i)
            if (!InRange(c, i, 0, LAST_BLOCK_CODE, "code", error)) return false;
        engine.QueuePiece(arg(0), arg(1), arg(2), false);
    } else if (n == "recv") {
        Receive(0, static_cast<GameMessageKind>(arg(0)), c.args.data() + 1, c.args.size() - 1);
    } else if (n == "recvfrom") {
        Receive(arg(0), static_cast<GameMessageKind>(arg(1)), c.args.data() + 2, c.args.size() - 2);
    } else if (n == "pause") {
        engine.Pause();
    } else if (n == "resume") {
        engine.Resume();
    } else if (n == "spell") {
        // Takes the same path as "recv" with the kind APPLY_SPELL, so it also prints a recv line.
        const int64_t kind = c.args[0];
        Receive(0, GameMessageKind::APPLY_SPELL, &kind, 1);
    } else if (n == "cast") {
        engine.KeyAction(PlayerAction::CAST, arg(0), arg(1));
    } else if (n == "dump") {
        Dump();
    }
    return true;
}

void CTraceRunner::Dump() {
    printer.Line() << "dump score=" << engine.Score() << " credit=" << engine.Credit() << " pile=";
    const std::vector<int32_t> pile = engine.SpellPile();
    // Commas go between entries only: 3 and 5 print as "3,5", and an empty pile leaves nothing
    // after the "=".
    for (size_t i = 0; i < pile.size(); ++i) out << (i ? "," : "") << pile[i];
    out << '\n';
    const int table = engine.OwnTable();
    for (int row = 0; row < TABLE_ROWS; ++row) {
        std::string cells(TABLE_COLUMNS, '.');
        for (int column = 0; column < TABLE_COLUMNS; ++column) {
            // Without a table of its own the engine is not asked, and every cell prints as a dot.
            const int colour = table >= 0 ? engine.CellColour(table, column, row) : -1;
            // The remainder keeps each cell to one character, so spell blocks share digits with
            // colours: code 8 prints as 1, like colour 1.
            if (colour >= 0) cells[column] = static_cast<char>('0' + colour % 7);
        }
        printer.Line() << "row " << row << " |" << cells << "|\n";
    }
}
