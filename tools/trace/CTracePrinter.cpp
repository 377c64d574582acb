/*
 * Turns the calls a game makes on its event and sound sinks, and the raw messages it exchanges,
 * into lines of text. Sink calls are printed first where they have a line, then handed on
 * unchanged to the tee if one is set. Messages are only parsed and printed here, so the caller
 * must deliver them itself.
 */
#include "CTracePrinter.h"

#include "WireMessages.h"

// Leaves the line open: the caller adds the rest and the newline.
std::ostream& CTracePrinter::Line() { return out << clock.NowMs() << ' '; }

void CTracePrinter::RaiseEvent(const GameEventRecord& r) {
    Line() << "event " << r.type << ' ' << r.a1 << ' ' << r.a2 << ' ' << r.a3 << ' ' << r.a4 << ' '
           << r.a5 << '\n';
    if (eventTee) eventTee->RaiseEvent(r);
}

void CTracePrinter::RaiseTextEvent(const TextEventRecord& r) {
    Line() << "text " << r.kind << ' ' << r.a << ' ' << r.b << ' ' << r.text << '\n';
    if (eventTee) eventTee->RaiseTextEvent(r);
}

void CTracePrinter::SetCounters(int32_t score, int32_t credit, int creditColour) {
    // The counters show in `dump`; a line per landing would drown the trace.
    if (eventTee) eventTee->SetCounters(score, credit, creditColour);
}

void CTracePrinter::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    if (eventTee) eventTee->ShowTableSnapshot(cells, table);
}

void CTracePrinter::Play(int kind, int number) {
    // Other kinds leave no line but still reach the tee.
    if (kind == PLAY_SAMPLE) Line() << "sound " << number << '\n';
    if (soundTee) soundTee->Play(kind, number);
}

// Tries the game format first and the snapshot format second. Bytes that fit neither print
// nothing.
void CTracePrinter::PrintSend(const uint8_t* data, size_t size) {
    GameMessage m;
    SnapshotMessage s;
    if (ParseGame(data, size, m))
        Line() << "send " << Code(m.kind) << ' ' << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d
               << ' ' << m.e << '\n';
    else if (ParseSnapshot(data, size, s))
        Line() << "snapshot " << static_cast<int>(s.table) << '\n';
}

void CTracePrinter::PrintRecv(const uint8_t* data, size_t size) {
    GameMessage m;
    if (ParseGame(data, size, m))
        Line() << "recv " << Code(m.kind) << ' ' << m.sender << ' ' << m.a << ' ' << m.b << ' '
               << m.c << ' ' << m.d << ' ' << m.e << '\n';
}
