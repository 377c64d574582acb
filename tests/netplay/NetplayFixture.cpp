/*
 * Records what each player's engine shows and receives, and sets up the players and the host that
 * the tests run against. Messages reach a player through the client, then the tap, then the
 * engine, which reports to the sink; tap and sink each keep their records under a lock of their
 * own and wake waiting tests on each change. A player links engine and client before connecting,
 * and a host installs its transport factory before hosting, because both may be used during that
 * call.
 */
#include "NetplayFixture.h"

#include <cstring>
#include <future>

#include "GameEvents.h"

// ---- recording -------------------------------------------------------------------------

size_t SinkState::Count(GameEventType type) const {
    size_t n = 0;
    // The comparison binds tighter than +=, so each match adds 1 and each miss 0.
    for (const GameEventRecord& e : events) n += e.type == type;
    return n;
}

size_t SinkState::Count(const GameEventRecord& like) const {
    size_t n = 0;
    for (const GameEventRecord& e : events)
        n += e.type == like.type && e.a1 == like.a1 && e.a2 == like.a2 && e.a3 == like.a3;
    return n;
}

size_t SinkState::CountText(TextEventKind kind, const std::string& text) const {
    size_t n = 0;
    for (const TextEventRecord& t : texts) n += t.kind == kind && t.text == text;
    return n;
}

size_t SinkState::Shown(int table) const {
    size_t n = 0;
    for (const ShownTable& s : shown) n += s.table == table;
    return n;
}

namespace {
// The stamp is taken before the recorder's lock, so two threads recording at once may leave
// timeline entries slightly out of time order.
TimedRecord Now(TimedRecord::Kind kind) {
    using namespace std::chrono;
    TimedRecord r;
    r.kind = kind;
    r.ms = static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    return r;
}
}  // namespace

void CRecordingSink::RaiseEvent(const GameEventRecord& record) {
    TimedRecord timed = Now(TimedRecord::Event);
    timed.event = record;
    // One Change for all three lists: a waiter never sees the event in one list and not yet in
    // another.
    Change([&](SinkState& s) {
        s.events.push_back(record);
        s.order.push_back(record.type);
        s.timeline.push_back(timed);
    });
}

void CRecordingSink::RaiseTextEvent(const TextEventRecord& record) {
    TimedRecord timed = Now(TimedRecord::Text);
    timed.text = record;
    Change([&](SinkState& s) {
        s.texts.push_back(record);
        // The offset of 1000 keeps text kinds apart from event types in the shared list: kind 2 is
        // stored as 1002.
        s.order.push_back(SinkState::TextMark(record.kind));
        s.timeline.push_back(timed);
    });
}

void CRecordingSink::SetCounters(int32_t score, int32_t credit, int colour) {
    TimedRecord timed = Now(TimedRecord::Counters);
    timed.counters[0] = score, timed.counters[1] = credit, timed.counters[2] = colour;
    // Counters go to the timeline alone, so waits on events or order never see them.
    Change([&](SinkState& s) { s.timeline.push_back(timed); });
}

void CRecordingSink::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    TimedRecord timed = Now(TimedRecord::Snapshot);
    // Copies the cells, since the record outlives the caller's array.
    timed.snapshot = {table, {cells, cells + SNAPSHOT_CELLS}};
    Change([&](SinkState& s) {
        s.shown.push_back(timed.snapshot);
        s.timeline.push_back(timed);
    });
}

std::vector<MessageType> TapState::Types() const {
    std::vector<MessageType> types;
    for (const auto& m : received) types.push_back(ValidMessageType(m.data(), m.size()));
    return types;
}

std::vector<GameMessage> TapState::Games(GameMessageKind kind) const {
    std::vector<GameMessage> games;
    for (const auto& bytes : received) {
        GameMessage m;
        // Messages that don't parse as game messages are skipped, so positions here don't match
        // those in received.
        if (ParseGame(bytes.data(), bytes.size(), m) && m.kind == kind) games.push_back(m);
    }
    return games;
}

void CSessionTap::OnSessionMessage(const uint8_t* data, size_t size) {
    // Forwarded outside the tap's lock, so a test reading the tap is not held up while the engine
    // works.
    inner.OnSessionMessage(data, size);
    Change([&](TapState& s) { s.received.emplace_back(data, data + size); });
}

void CSessionTap::OnConnectionLost() {
    inner.OnConnectionLost();
    Change([](TapState& s) { ++s.lost; });
}

// ---- players ---------------------------------------------------------------------------

CNetPlayer::CNetPlayer(std::string playerName, TransportLimits limits)
    : name(std::move(playerName)),
      random(static_cast<uint32_t>(std::hash<std::string>{}(name))),
      engine(timers, random, sink, sound, nullptr),
      tap(engine),
      client(tap, limits) {}

// Closes while engine, tap and sink still exist, as the client delivers into them.
CNetPlayer::~CNetPlayer() { client.Close(); }

ConnectResult CNetPlayer::Watch(const std::string& address) {
    engine.SetNetworkSession(&client, name, [this] { client.Close(); });
    // Shared with the callback, so an answer that comes after the timeout still finds a living
    // promise.
    auto done = std::make_shared<std::promise<ConnectResult>>();
    std::future<ConnectResult> result = done->get_future();
    if (!client.Connect(address, name, [done](ConnectResult r) { done->set_value(r); }, true))
        return ConnectResult::Failed;
    if (result.wait_for(NETPLAY_WAIT) != std::future_status::ready) return ConnectResult::Failed;
    return result.get();
}

bool CNetPlayer::Join(const std::string& address) {
    // The link is in place before the server's first message: the greeting is answered
    // on the transport's thread while it arrives.
    engine.SetNetworkSession(&client, name, [this] { client.Close(); });
    auto done = std::make_shared<std::promise<ConnectResult>>();
    std::future<ConnectResult> result = done->get_future();
    if (!client.Connect(address, name, [done](ConnectResult r) { done->set_value(r); }))
        return false;
    if (result.wait_for(NETPLAY_WAIT) != std::future_status::ready) return false;
    return result.get() == ConnectResult::Connected;
}

int CNetPlayer::WaitForTable(std::chrono::milliseconds timeout) {
    if (!sink.WaitFor([](const SinkState& s) { return s.Count(GameEventType::OWN_TABLE) > 0; }, timeout))
        return -1;
    // Read after the wait, not in the predicate: that would take the engine's lock under the
    // sink's, the reverse of the delivering thread's order.
    return Table();
}

// Counts from the sink's creation and accepts more than asked: with times = 2, three matches also
// pass.
bool CNetPlayer::Saw(const GameEventRecord& like, size_t times) const {
    return sink.WaitFor([&](const SinkState& s) { return s.Count(like) >= times; });
}

// ---- another process -------------------------------------------------------------------

namespace {
std::vector<std::string> PeerCommand(const std::vector<std::string>& args) {
    std::vector<std::string> argv{NETPLAY_PEER};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
}  // namespace

CPeerProcess::CPeerProcess(const std::vector<std::string>& args) : CChildProcess(PeerCommand(args)) {}

// ---- the host ----------------------------------------------------------------------------

CHostedGame::CHostedGame(int tables, TransportLimits limits) {
    // The tests make their spell blocks by hand, where no server dealt them.
    ServerLimits handMade;
    handMade.earnedCastsOnly = false;
    server.SetLimits(handMade);
    // Limits are captured by value because the parameter is gone once the constructor returns,
    // while the server keeps the factory.
    server.SetTransportFactory([this, limits](IServerHandler& handler, const std::string& name,
                                              int32_t port) -> std::unique_ptr<IServerTransport> {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, name, port, limits);
        if (t) address = t->LocalAddress();
        return t;
    });
    // The transport may have opened and set the address before hosting failed; clearing it makes
    // Hosting() false.
    if (server.HostGame("Netplay", false, ANY_FREE_PORT, tables, nullptr) != 0) address.clear();
}

CHostedGame::~CHostedGame() {
    // Straight to the transport's end: the grace wait is for players still in the game.
    server.SetCloseWait(nullptr);
    server.CloseGame();
}
