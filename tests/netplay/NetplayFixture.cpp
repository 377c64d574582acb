#include "NetplayFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include "GameEvents.h"

extern char** environ;

// ---- recording -------------------------------------------------------------------------

size_t SinkState::Count(int32_t type) const {
    size_t n = 0;
    for (const GameEventRecord& e : events) n += e.type == type;
    return n;
}

size_t SinkState::Count(const GameEventRecord& like) const {
    size_t n = 0;
    for (const GameEventRecord& e : events)
        n += e.type == like.type && e.a1 == like.a1 && e.a2 == like.a2 && e.a3 == like.a3;
    return n;
}

size_t SinkState::CountText(int32_t kind, const std::string& text) const {
    size_t n = 0;
    for (const TextEventRecord& t : texts) n += t.kind == kind && t.text == text;
    return n;
}

size_t SinkState::Shown(int table) const {
    size_t n = 0;
    for (const ShownTable& s : shown) n += s.table == table;
    return n;
}

void CRecordingSink::RaiseEvent(const GameEventRecord& record) {
    Change([&](SinkState& s) {
        s.events.push_back(record);
        s.order.push_back(record.type);
    });
}

void CRecordingSink::RaiseTextEvent(const TextEventRecord& record) {
    Change([&](SinkState& s) {
        s.texts.push_back(record);
        s.order.push_back(SinkState::TextMark(record.kind));
    });
}

void CRecordingSink::ShowTableSnapshot(const uint8_t (&cells)[SNAPSHOT_CELLS], int table) {
    Change([&](SinkState& s) { s.shown.push_back({table, {cells, cells + SNAPSHOT_CELLS}}); });
}

std::vector<int32_t> TapState::Types() const {
    std::vector<int32_t> types;
    for (const auto& m : received) types.push_back(ValidMessageType(m.data(), m.size()));
    return types;
}

std::vector<GameMessage> TapState::Games(int32_t kind) const {
    std::vector<GameMessage> games;
    for (const auto& bytes : received) {
        GameMessage m;
        if (ParseGame(bytes.data(), bytes.size(), m) && m.kind == kind) games.push_back(m);
    }
    return games;
}

void CSessionTap::OnSessionMessage(const uint8_t* data, size_t size) {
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

CNetPlayer::~CNetPlayer() { client.Close(); }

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

int CNetPlayer::WaitForTable() {
    if (!sink.WaitFor([](const SinkState& s) { return s.Count(GameEventType::OWN_TABLE) > 0; }))
        return -1;
    return Table();
}

bool CNetPlayer::Saw(const GameEventRecord& like, size_t times) const {
    return sink.WaitFor([&](const SinkState& s) { return s.Count(like) >= times; });
}

// ---- another process -------------------------------------------------------------------

CPeerProcess::CPeerProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(NETPLAY_PEER));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid, NETPLAY_PEER, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
}

CPeerProcess::~CPeerProcess() {
    Kill();
    if (toChild >= 0) close(toChild);
    if (fromChild >= 0) close(fromChild);
}

std::string CPeerProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (fromChild < 0 || left.count() <= 0) return "";
        pollfd p{fromChild, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fromChild, buffer, sizeof buffer);
        if (n <= 0) return "";
        pending.append(buffer, static_cast<size_t>(n));
    }
}

void CPeerProcess::Tell(const std::string& line) {
    if (toChild < 0) return;
    const std::string text = line + "\n";
    if (write(toChild, text.data(), text.size()) < 0) return;
}

void CPeerProcess::Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// ---- the host ----------------------------------------------------------------------------

CHostedGame::CHostedGame(int tables, TransportLimits limits) {
    server.SetTransportFactory([this, limits](IServerHandler& handler, const std::string& name,
                                              int32_t port) -> std::unique_ptr<IServerTransport> {
        std::unique_ptr<CTransportServer> t = CTransportServer::Open(handler, name, port, limits);
        if (t) address = t->LocalAddress();
        return t;
    });
    if (server.HostGame("Netplay", false, ANY_FREE_PORT, tables, nullptr) != 0) address.clear();
}

CHostedGame::~CHostedGame() {
    // Straight to the transport's end: the grace wait is for players still in the game.
    server.SetCloseWait(nullptr);
    server.CloseGame();
}
