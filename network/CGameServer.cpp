#include "CGameServer.h"

#include "PlayerNames.h"
#include "SpellCatalogue.h"
#include "TextCleaning.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

bool ValidTable(int32_t t) {
    return t >= 0 && t < TABLE_COUNT;
}

uint64_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr int32_t ANY_PORT = -1;  // the transport's "any free port" (CTransportServer)

// The host's own machine: its player and a room's bots hold as many seats as they like.
constexpr const char* OWN_MACHINE = "127.0.0.1";

// Spells dealt and not cast that the server remembers for one player in a round: far more
// than a round ever deals (a piece a landing), a bound all the same.
constexpr size_t MAX_DEALT_KEPT = 4096;
// Addresses sent away at once: an operator's kicks, far fewer than this.
constexpr size_t MAX_BANS = 1024;

// "a.b.c.d:port" -> "a.b.c.d".
std::string HostOf(const std::string& address) {
    const size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

}  // namespace

CGameServer::CGameServer(CRandom& random, IGameReporter* reporter)
    : random(random), reporter(reporter),
      closeWait([](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      clock(SteadyMs) {}

CGameServer::~CGameServer() {
    // Drop the transport first: its threads may still be calling into us until it is gone.
    std::unique_ptr<IServerTransport> t = ReleaseTransport();
    t.reset();
}

void CGameServer::AttachTransport(IServerTransport* transport) {
    std::scoped_lock guard(lock);
    attached = transport;
}

void CGameServer::SetTransportFactory(TransportFactory f) {
    std::scoped_lock guard(lock);
    factory = std::move(f);
}

void CGameServer::SetReporter(IGameReporter* r) {
    std::scoped_lock guard(lock);
    reporter = r;
}

void CGameServer::SetCloseWait(Wait wait) {
    std::scoped_lock guard(lock);
    closeWait = std::move(wait);
}

void CGameServer::SetLimits(const ServerLimits& l) {
    std::scoped_lock guard(lock);
    limits = l;
}

void CGameServer::SetClock(Clock c) {
    std::scoped_lock guard(lock);
    clock = c ? std::move(c) : Clock(SteadyMs);
}

void CGameServer::SetObserver(IServerObserver* o) {
    std::scoped_lock guard(lock);
    observer = o;
}

void CGameServer::SetUniqueNames(bool on) {
    std::scoped_lock guard(lock);
    uniqueNames = on;
}

void CGameServer::SetAnnouncer(const std::string& name) {
    std::scoped_lock guard(lock);
    announcer = name.substr(0, PLAYER_NAME_FIELD - 1);
}

void CGameServer::Announce(const std::string& text) {
    std::scoped_lock guard(lock);
    IServerTransport* t = Transport();
    if (announcer.empty() || soloMode || !hosting || !t) return;
    ChatMessage m;
    m.sender = ANNOUNCER_ID;
    m.text = text;
    const ChatBytes bytes = BuildChat(m);
    t->SendToAll(bytes.data(), bytes.size(), SendPriority::High);
}

void CGameServer::AnnounceTo(int32_t playerId, const std::string& text) {
    std::scoped_lock guard(lock);
    IServerTransport* t = Transport();
    if (announcer.empty() || soloMode || !hosting || !t || !FindEntry(playerId)) return;
    ChatMessage m;
    m.sender = ANNOUNCER_ID;
    m.text = text;
    const ChatBytes bytes = BuildChat(m);
    t->SendTo(playerId, bytes.data(), bytes.size(), SendPriority::High);
}

void CGameServer::IntroduceAnnouncer(int32_t to) {
    IServerTransport* t = Transport();
    if (announcer.empty() || !t) return;
    PlayerInfoMessage info;
    info.playerId = ANNOUNCER_ID;
    info.name = announcer;
    info.table = -1;
    info.newcomer = 0;
    const PlayerInfoBytes bytes = BuildPlayerInfo(info);
    t->SendTo(to, bytes.data(), bytes.size(), SendPriority::Normal);
}

void CGameServer::Kick(int32_t playerId) {
    std::scoped_lock guard(lock);
    IServerTransport* t = Transport();
    if (t && !soloMode && FindEntry(playerId)) t->Disconnect(playerId);
}

// Ends a connection that has nothing to stay for (its program would leave by itself).
void CGameServer::LetGo(int32_t playerId) {
    PlayerEntry* entry = FindEntry(playerId);
    if (!entry || entry->letGo) return;
    entry->letGo = true;
    if (IServerTransport* t = Transport()) t->Disconnect(playerId);
}

void CGameServer::OfferTable(int32_t playerId) {
    std::scoped_lock guard(lock);
    // A watcher sits down only when it asks to.
    const PlayerEntry* entry = soloMode ? nullptr : FindEntry(playerId);
    if (entry && entry->askedTable && !entry->watcher && TableOfLocked(playerId) < 0) RequestTable(playerId);
}

std::string CGameServer::PeerAddress(int32_t playerId) const {
    std::scoped_lock guard(lock);
    IServerTransport* t = Transport();
    return t ? t->PeerAddress(playerId) : "";
}

std::string CGameServer::NameOf(int32_t playerId) const {
    std::scoped_lock guard(lock);
    const PlayerEntry* p = FindEntry(playerId);
    return p ? p->name : "";
}

// "Ada", then "Ada (2)", "Ada (3)" ...; a name that ends in its own brackets, as a bot's
// "Ada (bot 3)", takes "Ada (bot 3) 2". Cut so that the number always fits the name field.
std::string CGameServer::UniqueName(const std::string& name) const {
    const size_t limit = PLAYER_NAME_FIELD - 1;
    std::string candidate = name.substr(0, limit);
    auto taken = [this](const std::string& n) {
        if (n == announcer) return true;
        for (const PlayerEntry& p : players)
            if (p.name == n) return true;
        return false;
    };
    for (int n = 2; taken(candidate) && n < 1000; ++n) {
        const bool bracketed = !name.empty() && name.back() == ')';
        const std::string suffix =
            bracketed ? " " + std::to_string(n) : " (" + std::to_string(n) + ")";
        candidate = CleanWireText(name, limit - suffix.size()) + suffix;
    }
    return candidate;
}

IServerTransport* CGameServer::Transport() const { return owned ? owned.get() : attached; }

std::unique_ptr<IServerTransport> CGameServer::ReleaseTransport() {
    std::scoped_lock guard(lock);
    hosting = false;
    players.clear();
    return std::move(owned);
}

int32_t CGameServer::HostGame(const std::string& name, bool solo, int32_t portWanted,
                              int32_t tables, ISettings* store) {
    // A network session still open is closed first; its transport is destroyed outside the
    // lock because its service thread may be waiting for the lock right now.
    ReleaseTransport().reset();

    TransportFactory make;
    {
        std::scoped_lock guard(lock);
        soloMode = solo;
        tableCount = std::clamp(tables, 0, TABLE_COUNT);
        settings = store;
        seats.fill(0);
        outFlags.fill(0);
        round = RoundPhase::Waiting;
        roundWinner = 0;
        roundWinnerName.clear();
        if (solo) return 0;
        sessionName = name;
        port = portWanted;
        make = factory;
    }

    std::unique_ptr<IServerTransport> made;
    if (make) {
        made = make(*this, name, portWanted);
        if (!made) return HOST_FAILED;
    }
    {
        std::scoped_lock guard(lock);
        if (made) owned = std::move(made);
        if (!Transport()) return HOST_FAILED;
        hosting = true;
        // A port the system chose is reported as the one it is, so that the list's link works.
        if (port == ANY_PORT) port = Transport()->BoundPort();
    }
    ReportIfAsked(store, name, tableCount, Port());
    return 0;
}

void CGameServer::ReportIfAsked(ISettings* store, const std::string& name, int32_t tables,
                                int32_t portUsed) {
    IGameReporter* r = nullptr;
    GameReport report{name, tables, portUsed, 0};
    {
        std::scoped_lock guard(lock);
        r = reporter;
        report.players = CountLocked(false);
        report.watchers = CountLocked(true);
    }
    if (r && store && store->GetInt("submit", 0) == 1) r->ReportGame(report);
}

// The heartbeat of a listed game carries the latest count; caller holds the lock.
void CGameServer::UpdateReportedPlayers() {
    if (reporter && hosting && !soloMode)
        reporter->UpdatePlayers(port, CountLocked(false), CountLocked(true));
}

void CGameServer::StartRound() {
    ISettings* store = nullptr;
    std::string name;
    int32_t tables = 0, portUsed = 0;
    {
        std::scoped_lock guard(lock);
        store = soloMode ? nullptr : settings;
        name = sessionName;
        tables = tableCount;
        portUsed = port;
    }
    ReportIfAsked(store, name, tables, portUsed);
    std::scoped_lock guard(lock);
    BroadcastGame(GameMessageKind::START, 0);
    outFlags.fill(0);
    places.fill(0);
    roundSize = static_cast<int32_t>(std::count_if(seats.begin(), seats.end(), [](int32_t s) { return s != 0; }));
    const uint64_t now = clock();
    for (PlayerEntry& p : players) {
        p.heardMs = now;  // the round's start is the first sign its seats owe
        p.toldOutsideCast = false;
        p.toldUnearned = false;
        p.dealt.clear();  // the engines start the round with empty piles
    }
    ++roundsStarted;
    round = RoundPhase::Running;
    roundWinner = 0;
    roundWinnerName.clear();
}

void CGameServer::EndRound() {
    std::scoped_lock guard(lock);
    if (round != RoundPhase::Running) return;
    for (int t = 0; t < TABLE_COUNT; ++t)
        if (seats[t] != 0) outFlags[t] = 1;
    FinishRoundLocked(0);
    BroadcastGame(GameMessageKind::OUT, 0, Code(GameOverCase::ALL_OVER));
    TellRoundResult(0);
    if (observer) observer->OnRoundOver(0);
}

// After the round-over (and the win) on the same channel, so that it is read after them.
// Caller holds the lock.
void CGameServer::TellRoundResult(int32_t to) {
    if (soloMode) return;
    const int32_t table = TableOfLocked(roundWinner);
    for (const PlayerEntry& p : players) {
        if (to != 0 && p.id != to) continue;
        const int32_t own = TableOfLocked(p.id);
        SendGame(p.id, GameMessageKind::ROUND_RESULT, roundWinner, table,
                 own >= 0 ? places[own] : 0, roundSize);
    }
}

// Caller holds the lock.
void CGameServer::FinishRoundLocked(int32_t winner) {
    round = RoundPhase::Over;
    roundWinner = winner;
    const int32_t table = TableOfLocked(winner);
    if (table >= 0) places[table] = 1;
    const PlayerEntry* p = winner ? FindEntry(winner) : nullptr;
    roundWinnerName = p ? p->name : "";
}

bool CGameServer::Step(RoundPhase from, RoundPhase to) {
    std::scoped_lock guard(lock);
    if (round != from) return false;
    round = to;
    return true;
}

RoundPhase CGameServer::Round() const {
    std::scoped_lock guard(lock);
    return round;
}

bool CGameServer::BeginCountdown() { return Step(RoundPhase::Waiting, RoundPhase::Countdown); }
bool CGameServer::CancelCountdown() { return Step(RoundPhase::Countdown, RoundPhase::Waiting); }
bool CGameServer::BeginPause() { return Step(RoundPhase::Over, RoundPhase::Pause); }
bool CGameServer::EndPause() { return Step(RoundPhase::Pause, RoundPhase::Waiting); }

std::string CGameServer::RoundWinnerName() const {
    std::scoped_lock guard(lock);
    return roundWinnerName;
}

uint32_t CGameServer::RoundsStarted() const {
    std::scoped_lock guard(lock);
    return roundsStarted;
}

int32_t CGameServer::RoundWinner() const {
    std::scoped_lock guard(lock);
    return roundWinner;
}

void CGameServer::CastAtEveryone(int32_t kind) {
    std::scoped_lock guard(lock);
    if (round != RoundPhase::Running) return;
    const int32_t from = announcer.empty() ? 0 : ANNOUNCER_ID;
    // From a table drawn by lot: when the rows fill two tables at once, the one told
    // first goes out first, and that must not always be the same seat.
    const int first = tableCount > 0 ? random.RandRange(0, tableCount) : 0;
    for (int i = 0; i < tableCount; ++i) {
        const int t = (first + i) % tableCount;
        if (seats[t] != 0 && outFlags[t] == 0)
            SendGame(seats[t], GameMessageKind::APPLY_SPELL, from, kind, t);
    }
}

void CGameServer::CloseGame() {
    Wait wait;
    {
        std::scoped_lock guard(lock);
        if (soloMode || !hosting) return;
        BroadcastGame(GameMessageKind::STOP, 0);
        wait = closeWait;
        if (reporter) reporter->Withdraw(port);
    }
    if (wait) wait(CLOSE_GRACE_MS);
    ReleaseTransport().reset();
}

// ---- sending ----------------------------------------------------------------------------

void CGameServer::SendGame(int32_t to, GameMessageKind kind, int32_t sender, int32_t a, int32_t b,
                           int32_t c, int32_t d, SendPriority priority) {
    if (IServerTransport* t = Transport()) {
        const GameBytes bytes = BuildGame(GameMessage{sender, kind, a, b, c, d, 0});
        t->SendTo(to, bytes.data(), bytes.size(), priority);
    }
}

void CGameServer::BroadcastGame(GameMessageKind kind, int32_t sender, int32_t a, int32_t b,
                                int32_t c, SendPriority priority) {
    if (IServerTransport* t = Transport()) {
        const GameBytes bytes = BuildGame(GameMessage{sender, kind, a, b, c, 0, 0});
        t->SendToAll(bytes.data(), bytes.size(), priority);
    }
}

// ---- arrivals and departures --------------------------------------------------------------

const CGameServer::PlayerEntry* CGameServer::FindEntry(int32_t playerId) const {
    for (const PlayerEntry& p : players)
        if (p.id == playerId) return &p;
    return nullptr;
}

CGameServer::PlayerEntry* CGameServer::FindEntry(int32_t playerId) {
    return const_cast<PlayerEntry*>(std::as_const(*this).FindEntry(playerId));
}

bool CGameServer::KnownSender(int32_t playerId) const {
    if (soloMode) return playerId == SOLO_PLAYER_ID;
    return playerId != 0 && FindEntry(playerId) != nullptr;
}

void CGameServer::OnPlayerArrived(int32_t playerId, const std::string& name) {
    Arrive(playerId, name, false);
}

void CGameServer::SetHouseWatcher(const std::string& name) {
    std::scoped_lock guard(lock);
    houseWatcher = name;
}

bool CGameServer::IsHouseWatcher(const std::string& name, const std::string& address) const {
    // From this machine, or from this very process (no address).
    if (houseWatcher.empty() || name != houseWatcher ||
        (!address.empty() && address.compare(0, 10, "127.0.0.1:") != 0))
        return false;
    return std::none_of(players.begin(), players.end(), [](const PlayerEntry& p) { return p.house; });
}

bool CGameServer::HasRoomForWatcher(const std::string& name, const std::string& address) {
    std::scoped_lock guard(lock);
    if (soloMode || !hosting) return false;
    return IsHouseWatcher(name, address) || CountLocked(true) < limits.maxWatchers;
}

void CGameServer::OnWatcherArrived(int32_t playerId, const std::string& name) {
    std::scoped_lock guard(lock);
    const std::string address = PeerAddress(playerId);
    const bool house = IsHouseWatcher(name, address);
    // The transport asked first; one arriving past the cap anyway gets no entry, and
    // whatever it sends is ignored.
    if (!house && CountLocked(true) >= limits.maxWatchers) {
        if (observer) observer->OnRefused(address, name, "no room for another watcher");
        return;
    }
    Arrive(playerId, name, true);
    if (PlayerEntry* entry = house ? FindEntry(playerId) : nullptr) {
        entry->house = true;
        UpdateReportedPlayers();
    }
}

void CGameServer::OnRefused(const std::string& address, const std::string& name, const char* why) {
    std::scoped_lock guard(lock);
    if (observer) observer->OnRefused(address, name, why);
}

int32_t CGameServer::CountLocked(bool watchers) const {
    return static_cast<int32_t>(std::count_if(players.begin(), players.end(), [&](const PlayerEntry& p) {
        return p.watcher == watchers && !p.house;
    }));
}

// to 0: everyone.
void CGameServer::SendRole(int32_t to, int32_t playerId, PlayerRole role) {
    IServerTransport* t = Transport();
    if (!t) return;
    const PlayerRoleBytes bytes = BuildPlayerRole(PlayerRoleMessage{playerId, role});
    if (to == 0)
        t->SendToAll(bytes.data(), bytes.size(), SendPriority::Normal);
    else
        t->SendTo(to, bytes.data(), bytes.size(), SendPriority::Normal);
}

void CGameServer::Arrive(int32_t playerId, const std::string& name, bool watcher) {
    std::scoped_lock guard(lock);
    // Nobody arrives in a solo game; a second arrival under a known id is a transport fault.
    if (soloMode || !hosting || playerId == 0 || FindEntry(playerId)) return;
    IServerTransport* t = Transport();
    if (!t) return;
    PlayerEntry entry;
    entry.id = playerId;
    entry.name = PlayerNames::Trimmed(CleanWireText(name, PLAYER_NAME_FIELD - 1));
    entry.host = HostOf(t->PeerAddress(playerId));
    entry.arrivedMs = clock();
    if (const char* why = RefusedName(entry.name, entry.host)) {
        // Told in a sentence, from the game's voice when it has one, then let go.
        if (!announcer.empty()) {
            IntroduceAnnouncer(playerId);
            ChatMessage m;
            m.sender = ANNOUNCER_ID;
            m.text = why;
            const ChatBytes bytes = BuildChat(m);
            t->SendTo(playerId, bytes.data(), bytes.size(), SendPriority::High);
        }
        if (observer) observer->OnRefused(t->PeerAddress(playerId), entry.name, why);
        t->Disconnect(playerId);
        return;
    }
    if (uniqueNames) entry.name = UniqueName(entry.name);
    entry.watcher = watcher;
    entry.budgets = CPlayerBudgets(limits, clock());
    entry.linkNotices = CTokenBucket(limits.linkNoticesPerSecond, limits.linkNoticeBurst, clock());
    players.push_back(entry);

    const PlayerIdBytes yourId = BuildYourId(playerId);
    t->SendTo(playerId, yourId.data(), yourId.size(), SendPriority::Normal);
    IntroduceAnnouncer(playerId);
    for (const PlayerEntry& p : players) {
        if (p.id == playerId) continue;
        PlayerInfoMessage info;
        info.playerId = p.id;
        info.name = p.name;
        info.table = TableOfLocked(p.id);
        info.newcomer = 0;
        const PlayerInfoBytes bytes = BuildPlayerInfo(info);
        t->SendTo(playerId, bytes.data(), bytes.size(), SendPriority::Normal);
        if (p.watcher) SendRole(playerId, p.id, PlayerRole::Watcher);
    }
    // Before the newcomer's own announcement: its engine then knows not to ask for a table.
    if (watcher) SendRole(0, playerId, PlayerRole::Watcher);
    PlayerInfoMessage me;
    me.playerId = playerId;
    me.name = entry.name;
    me.table = 0;
    me.newcomer = 1;
    const PlayerInfoBytes bytes = BuildPlayerInfo(me);
    t->SendToAll(bytes.data(), bytes.size(), SendPriority::Normal);
    // On the newcomer's channel before any round it can play: its engine asks us for its
    // spell pieces from then on.
    SendGame(playerId, GameMessageKind::DEALS_SPELL_PIECES, 0, 1, 0, 0, 0, SendPriority::Normal);
    UpdateReportedPlayers();
    if (observer) observer->OnPlayerJoined(playerId, entry.name);
}

void CGameServer::OnPlayerLeft(int32_t playerId) {
    std::scoped_lock guard(lock);
    if (soloMode || !FindEntry(playerId)) return;
    const std::string name = FindEntry(playerId)->name;
    // Leaving a round is going out of it: when the last opponent leaves, the one left
    // standing wins, as if the others' tables had overflowed.
    const int32_t own = TableOfLocked(playerId);
    if (round == RoundPhase::Running && own >= 0 && outFlags[own] == 0) PlayerOut(playerId);
    for (int32_t& seat : seats)
        if (seat == playerId) seat = 0;
    const std::string host = FindEntry(playerId)->host;
    players.erase(std::remove_if(players.begin(), players.end(),
                                 [&](const PlayerEntry& p) { return p.id == playerId; }),
                  players.end());
    if (std::none_of(players.begin(), players.end(), [&](const PlayerEntry& p) { return p.host == host; }))
        addressChat.erase(host);
    UpdateReportedPlayers();
    if (IServerTransport* t = Transport()) {
        const PlayerIdBytes bytes = BuildPlayerLeft(playerId);
        t->SendToAll(bytes.data(), bytes.size(), SendPriority::Normal);
    }
    if (observer) observer->OnPlayerGone(playerId, name);
}

void CGameServer::TellLinkStatus(int32_t playerId, PlayerLinkStatus status) {
    // A link that comes and goes over and over is told within its budget; the latest word
    // waits for the next check when it is spent.
    if (PlayerEntry* entry = FindEntry(playerId)) {
        if (!entry->linkNotices.Take(clock())) {
            entry->pendingStatus = static_cast<int32_t>(status);
            return;
        }
        entry->pendingStatus = -1;
    }
    if (IServerTransport* t = Transport()) {
        const PlayerStatusBytes bytes = BuildPlayerStatus(PlayerStatusMessage{playerId, status});
        t->SendToAll(bytes.data(), bytes.size(), SendPriority::High);
    }
}

void CGameServer::OnPlayerSilent(int32_t playerId, bool silent) {
    std::scoped_lock guard(lock);
    PlayerEntry* entry = soloMode ? nullptr : FindEntry(playerId);
    if (!entry) return;
    entry->linkQuiet = silent;
    if (!silent) entry->heardMs = clock();
    TellLinkStatus(playerId, silent ? PlayerLinkStatus::NotAnswering : PlayerLinkStatus::Back);
}

bool CGameServer::OnPlayerLost(int32_t playerId) {
    std::scoped_lock guard(lock);
    // Only a seat is worth keeping: a watcher simply joins again.
    if (soloMode || !hosting || !FindEntry(playerId) || TableOfLocked(playerId) < 0) return false;
    FindEntry(playerId)->linkQuiet = true;
    TellLinkStatus(playerId, PlayerLinkStatus::Lost);
    return true;
}

void CGameServer::OnPlayerRejoined(int32_t playerId) {
    std::scoped_lock guard(lock);
    PlayerEntry* entry = soloMode ? nullptr : FindEntry(playerId);
    if (!entry) return;
    entry->linkQuiet = false;
    entry->heardMs = clock();
    TellLinkStatus(playerId, PlayerLinkStatus::Back);
    // A round that ended while the player was away ends at its table too.
    const int32_t own = TableOfLocked(playerId);
    if (round != RoundPhase::Running && own >= 0) {
        SendGame(playerId, GameMessageKind::OUT, playerId, Code(GameOverCase::ALL_OVER));
        if (roundWinner == playerId)
            SendGame(playerId, GameMessageKind::OUT, playerId, Code(GameOverCase::WE_WON));
        TellRoundResult(playerId);
    }
}

// ---- received messages --------------------------------------------------------------------

void CGameServer::OnReceive(int32_t playerId, const uint8_t* data, size_t size) {
    std::scoped_lock guard(lock);
    if (!KnownSender(playerId)) return;
    switch (ValidMessageType(data, size)) {
        case MessageType::CHAT:
            HandleChat(playerId, data, size);
            break;
        case MessageType::SNAPSHOT:
            HandleSnapshot(playerId, data, size);
            break;
        case MessageType::TABLE_EVENT:
            HandleTableEvent(playerId, data, size);
            break;
        case MessageType::GAME: {
            GameMessage m;
            if (ParseGame(data, size, m)) HandleGame(playerId, m);
            break;
        }
        default: break;  // our own announcements coming back, or nothing we know
    }
}

void CGameServer::HandleChat(int32_t sender, const uint8_t* data, size_t size) {
    if (soloMode) return;
    ChatMessage in;
    if (!ParseChat(data, size, in)) return;
    PlayerEntry* entry = FindEntry(sender);
    if (!entry) return;
    // The writer's own budget, then its address's: many connections from one place share one.
    const bool own = entry->budgets.Take(CPlayerBudgets::Chat, clock());
    if (!own || !AddressChat(entry->host)) {
        // Once per burst: a flood of lines must not become a flood of notices.
        if (!entry->toldChatLimit) {
            SendGame(sender, GameMessageKind::CHAT_REFUSED, 0);
            if (observer) observer->OnLimitHit(sender, entry->name, own ? "chat lines from one address" : "chat lines");
        }
        entry->toldChatLimit = true;
        return;
    }
    entry->toldChatLimit = false;
    ChatMessage out;
    out.sender = sender;
    out.text = CleanWireText(in.text, CHAT_TEXT_FIELD - 1);
    const ChatBytes bytes = BuildChat(out);
    if (IServerTransport* t = Transport()) t->SendToAll(bytes.data(), bytes.size(), SendPriority::High);
}

void CGameServer::HandleSnapshot(int32_t sender, const uint8_t* data, size_t size) {
    // Only the owner of a table may show the others what is on it.
    const int32_t own = TableOfLocked(sender);
    if (own < 0 || data[4] != own) return;
    (void)size;  // checked by ValidMessageType; the message is passed on byte for byte
    // Each copy goes to everyone: a flood would be multiplied by the players.
    if (PlayerEntry* entry = soloMode ? nullptr : FindEntry(sender)) {
        if (!Budget(*entry, CPlayerBudgets::Snapshots)) return;
        if (InRound(sender)) {
            HearSeat(*entry);
            entry->played = true;
            entry->wentSilent = false;
        }
    }
    if (IServerTransport* t = Transport()) t->SendToAll(data, SNAPSHOT_SIZE, SendPriority::Normal);
}

void CGameServer::HandleTableEvent(int32_t sender, const uint8_t* data, size_t size) {
    // As a snapshot: only from the table's owner, within its budget; then byte for byte to
    // those who watch (the players have the snapshots, and no use for the rest).
    const int32_t own = TableOfLocked(sender);
    if (soloMode || own < 0 || data[4] != own) return;
    (void)size;  // checked by ValidMessageType
    PlayerEntry* entry = FindEntry(sender);
    if (!entry || !Budget(*entry, CPlayerBudgets::TableEvents)) return;
    IServerTransport* t = Transport();
    if (!t) return;
    for (const PlayerEntry& p : players)
        if (p.watcher) t->SendTo(p.id, data, TABLE_EVENT_SIZE, SendPriority::Normal);
}

void CGameServer::HandleGame(int32_t sender, const GameMessage& m) {
    // A watcher looks on: it may ask how many tables there are and take a free one, and
    // nothing else a player sends does anything for it.
    PlayerEntry* entry = soloMode ? nullptr : FindEntry(sender);
    if (entry && entry->watcher && m.kind != GameMessageKind::REQUEST_TABLE_COUNT &&
        m.kind != GameMessageKind::REQUEST_TABLE)
        return;
    // The sender field of what a client sends is never read: the transport says who it is.
    // Each kind has its budget (none in a solo game, where nobody else is).
    switch (m.kind) {
        case GameMessageKind::REQUEST_PIECE:
            if (entry && !Budget(*entry, CPlayerBudgets::PieceRequests)) break;
            if (entry && InRound(sender)) HearSeat(*entry);
            RequestPiece(sender);
            break;
        case GameMessageKind::TAKE_TABLE: TakeTable(sender, m.a); break;
        case GameMessageKind::REQUEST_SPELL_PIECE:
            if (entry && InRound(sender) && Budget(*entry, CPlayerBudgets::SpellPieces)) DealSpellPiece(*entry, m.a);
            break;
        case GameMessageKind::REQUEST_TABLE:
        case GameMessageKind::REQUEST_TABLE_COUNT:
            if (entry && !Budget(*entry, CPlayerBudgets::TableRequests)) break;
            if (entry && m.kind == GameMessageKind::REQUEST_TABLE)
                entry->askedTable = true;
            if (m.kind == GameMessageKind::REQUEST_TABLE)
                RequestTable(sender);
            else
                SendGame(sender, GameMessageKind::TABLE_COUNT, 0, tableCount);
            break;
        case GameMessageKind::OUT:
            // Only a player still in the running round goes out, and once: anyone else's
            // "out" would tell every table the round is over, or give it another winner.
            if (soloMode || InRound(sender)) PlayerOut(sender);
            break;
        case GameMessageKind::CAST:
            // Spells belong to the round: a watcher, a player who is out or seated during
            // the round has none to cast.
            if (soloMode || InRound(sender)) {
                RouteCast(sender, m.a, m.b, m.c);
            } else if (entry && !entry->toldOutsideCast) {
                entry->toldOutsideCast = true;
                if (observer) observer->OnLimitHit(sender, entry->name, "casts from outside the round");
            }
            break;
        default: break;
    }
}

bool CGameServer::Budget(PlayerEntry& entry, CPlayerBudgets::Kind kind) {
    bool first = false;
    if (entry.budgets.Take(kind, clock(), &first)) return true;
    if (first && observer) observer->OnLimitHit(entry.id, entry.name, CPlayerBudgets::Name(kind));
    return false;
}

bool CGameServer::AddressChat(const std::string& host) {
    if (host.empty()) return true;
    auto it = addressChat.find(host);
    if (it == addressChat.end()) {
        const double lines = std::max<uint32_t>(limits.addressChatLines, 1);
        const double window = std::max<uint32_t>(limits.chatWindowMs, 1);
        it = addressChat.emplace(host, CTokenBucket(1000.0 * lines / window, lines, clock())).first;
    }
    return it->second.Take(clock());
}

int32_t CGameServer::SeatsFromHost(const std::string& host) const {
    int32_t n = 0;
    for (int32_t seat : seats) {
        const PlayerEntry* p = seat ? FindEntry(seat) : nullptr;
        n += p && p->host == host;
    }
    return n;
}

bool CGameServer::InRound(int32_t playerId) const {
    const int32_t t = TableOfLocked(playerId);
    return round == RoundPhase::Running && t >= 0 && outFlags[t] == 0;
}

void CGameServer::HearSeat(PlayerEntry& entry) { entry.heardMs = clock(); }

// The tier's spell at a place drawn by lot among plain colours, as the engine draws it
// when it deals its own.
void CGameServer::DealSpellPiece(PlayerEntry& entry, int32_t tier) {
    tier = std::clamp(tier, 1, SPELL_TIER_COUNT);
    const int32_t low = FirstKindOfTier(tier);
    const int32_t kind = random.RandRange(low, low + KINDS_PER_TIER);
    const int32_t position = random.RandRange(0, 3);
    int32_t codes[3];
    for (int i = 0; i < 3; ++i) codes[i] = i == position ? kind : random.RandRange(0, COLOUR_COUNT);
    // No engine holds more spells than were dealt to it: a pile can only grow by clearing them.
    if (entry.dealt.size() < MAX_DEALT_KEPT) entry.dealt.push_back(kind);
    SendGame(entry.id, GameMessageKind::SPELL_PIECE, 0, codes[0], codes[1], codes[2], TableOfLocked(entry.id));
}

bool CGameServer::SpendDealtSpell(PlayerEntry& entry, int32_t spell) {
    auto it = std::find(entry.dealt.begin(), entry.dealt.end(), spell);
    if (it == entry.dealt.end()) return false;
    entry.dealt.erase(it);
    return true;
}

void CGameServer::CheckSilentSeats() {
    std::scoped_lock guard(lock);
    for (PlayerEntry& p : players)
        if (p.pendingStatus >= 0) TellLinkStatus(p.id, static_cast<PlayerLinkStatus>(p.pendingStatus));
    if (soloMode || limits.silentSeatMs == 0) return;
    const uint64_t now = clock();
    // A player's program asks for a table the moment it is welcomed; a connection that has
    // not, and does not watch, only holds one of the places newcomers need.
    for (PlayerEntry& p : players) {
        if (p.watcher || p.house || p.askedTable || p.letGo || now - p.arrivedMs <= limits.silentSeatMs) continue;
        if (observer) observer->OnLimitHit(p.id, p.name, "asked for no table, let go");
        LetGo(p.id);
    }
    if (round != RoundPhase::Running) return;
    std::vector<int32_t> silent;
    for (PlayerEntry& p : players) {
        if (!InRound(p.id)) continue;
        // A link that does not answer is the transport's to judge; counting starts again
        // once it is back.
        if (p.linkQuiet) p.heardMs = now;
        if (now - p.heardMs > limits.silentSeatMs) silent.push_back(p.id);
    }
    for (int32_t id : silent) {
        if (!InRound(id)) continue;  // the round may have ended with the one before
        FindEntry(id)->wentSilent = true;
        if (observer) observer->OnLimitHit(id, FindEntry(id)->name, "a silent seat, out of the round");
        PlayerOut(id);
    }
}

const char* CGameServer::RefusedName(const std::string& name, const std::string& host) {
    const uint64_t now = clock();
    for (auto it = bans.begin(); it != bans.end();) it = it->second <= now ? bans.erase(it) : std::next(it);
    if (!host.empty() && bans.count(host)) return "You were sent away from this game a moment ago: try again later.";
    if (!PlayerNames::Visible(name)) return "A name must show something: choose a name that can be read.";
    const std::string skeleton = PlayerNames::Skeleton(name);
    if (skeleton.empty()) return nullptr;
    for (const PlayerEntry& p : players)
        if (p.name != name && PlayerNames::Skeleton(p.name) == skeleton)
            return "Your name looks like the name of a player here already: choose another name.";
    if (!announcer.empty() && name != announcer && PlayerNames::Skeleton(announcer) == skeleton)
        return "Your name looks like the name of a player here already: choose another name.";
    return nullptr;
}

void CGameServer::Ban(const std::string& address, uint32_t ms) {
    std::scoped_lock guard(lock);
    const std::string host = HostOf(address);
    if (host.empty() || host == OWN_MACHINE || ms == 0) return;
    if (bans.size() >= MAX_BANS) bans.erase(bans.begin());
    bans[host] = clock() + ms;
}

bool CGameServer::WentSilent(int32_t playerId) const {
    std::scoped_lock guard(lock);
    const PlayerEntry* entry = FindEntry(playerId);
    return entry && entry->wentSilent;
}

bool CGameServer::HasPlayed(int32_t playerId) const {
    std::scoped_lock guard(lock);
    const PlayerEntry* entry = FindEntry(playerId);
    return entry && entry->played;
}

void CGameServer::RequestPiece(int32_t sender) {
    const int32_t t = TableOfLocked(sender);
    const int32_t bottom = random.RandRange(0, COLOUR_COUNT);
    const int32_t middle = random.RandRange(0, COLOUR_COUNT);
    const int32_t top = random.RandRange(0, COLOUR_COUNT);
    SendGame(sender, GameMessageKind::FIRST_PIECE, 0, bottom, middle, top, t);
}

void CGameServer::TakeTable(int32_t sender, int32_t table) {
    // Choosing one's table is the solo start's privilege; in a network game it would let a
    // player sit down on somebody else's seat.
    if (!soloMode || !ValidTable(table)) return;
    seats[table] = sender;
    BroadcastGame(GameMessageKind::TABLE_TAKEN, sender, table, tableCount);
}

void CGameServer::RequestTable(int32_t sender) {
    // A player holds one seat: asking again gets the same seat announced again, so that one
    // client cannot fill every table.
    int32_t t = TableOfLocked(sender);
    if (t >= 0) {
        // Nothing changed: only the asker hears of its seat again.
        SendGame(sender, GameMessageKind::TABLE_TAKEN, sender, t, tableCount);
        return;
    }
    {
        PlayerEntry* asking = soloMode ? nullptr : FindEntry(sender);
        if (asking && limits.seatsPerAddress > 0 && !asking->host.empty() && asking->host != OWN_MACHINE &&
            SeatsFromHost(asking->host) >= limits.seatsPerAddress) {
            SendGame(sender,
                     asking->watcher ? GameMessageKind::NO_FREE_TABLE : GameMessageKind::NO_TABLE,
                     0);
            if (observer)
                observer->OnRefused(PeerAddress(sender), asking->name, "its address has all the seats it may hold");
            if (!asking->watcher) LetGo(sender);
            return;
        }
        for (int i = 0; i < tableCount; ++i) {
            if (seats[i] == 0) {
                t = i;
                break;
            }
        }
        PlayerEntry* entry = soloMode ? nullptr : FindEntry(sender);
        const bool watcher = entry && entry->watcher;
        if (t < 0) {
            // A watcher keeps watching; a player who came to play has nothing to stay for.
            SendGame(sender, watcher ? GameMessageKind::NO_FREE_TABLE : GameMessageKind::NO_TABLE,
                     0);
            if (observer && entry)
                observer->OnRefused(PeerAddress(sender), entry->name, "no table is free");
            if (entry && !watcher) LetGo(sender);
            return;
        }
        seats[t] = sender;
        outFlags[t] = 1;  // a newcomer watches the running round
        places[t] = 0;
        if (watcher) {
            entry->watcher = false;
            SendRole(0, sender, PlayerRole::Player);
            UpdateReportedPlayers();
        }
    }
    BroadcastGame(GameMessageKind::TABLE_TAKEN, sender, t, tableCount);
}

void CGameServer::PlayerOut(int32_t sender) {
    const int32_t own = TableOfLocked(sender);
    if (own >= 0) outFlags[own] = 1;
    int remaining = 0;
    int last = -1;
    for (int t = 0; t < TABLE_COUNT; ++t) {
        if (seats[t] != 0 && outFlags[t] == 0) {
            ++remaining;
            last = t;
        }
    }
    // Out while the round runs: behind everyone still in it.
    if (own >= 0 && round == RoundPhase::Running && places[own] == 0) places[own] = remaining + 1;
    BroadcastGame(GameMessageKind::OUT, sender, Code(GameOverCase::PLAYER_LOST), sender, 0,
                  SendPriority::Low);
    if (remaining < 2) {
        // An out after the round's end (two tables full at once) is told as before, but the
        // round had its winner already.
        const bool ending = round == RoundPhase::Running;
        if (ending) FinishRoundLocked(remaining == 1 ? seats[last] : 0);
        BroadcastGame(GameMessageKind::OUT, sender, Code(GameOverCase::ALL_OVER));
        if (remaining == 1)
            SendGame(seats[last], GameMessageKind::OUT, sender, Code(GameOverCase::WE_WON));
        if (ending) TellRoundResult(0);
        if (observer && ending) observer->OnRoundOver(roundWinner);
    }
}

void CGameServer::RouteCast(int32_t sender, int32_t spell, int32_t target, int32_t defensive) {
    // Faster than any engine can cast: a hostile client; what it sends beyond is dropped.
    if (!soloMode) {
        PlayerEntry* entry = FindEntry(sender);
        if (!entry || !Budget(*entry, CPlayerBudgets::Casts)) return;
        if (limits.earnedCastsOnly && !SpendDealtSpell(*entry, spell)) {
            if (!entry->toldUnearned && observer) observer->OnLimitHit(sender, entry->name, "casts of spells never dealt");
            entry->toldUnearned = true;
            return;
        }
    }
    if (target != TARGET_AUTO) {
        // Every client looks at the target table number and only its owner applies it. The
        // owner's copy leaves first: with sixteen players the last copy of a broadcast goes
        // out noticeably later than the first, and the owner is the one who must act on it.
        const int32_t owner = target >= 1 && target <= tableCount ? seats[target - 1] : 0;
        if (soloMode || owner == 0 || FindEntry(owner) == nullptr) {
            BroadcastGame(GameMessageKind::CAST, sender, spell, target);
            return;
        }
        SendGame(owner, GameMessageKind::CAST, sender, spell, target);
        for (const PlayerEntry& p : players)
            if (p.id != owner)
                SendGame(p.id, GameMessageKind::CAST, sender, spell, target);
        return;
    }
    // The flag says what the caster's pile showed just before the cast; the spell it took
    // may have changed meanwhile. An offensive spell never hits its own caster by our choice.
    const SpellInfo* info = FindSpell(spell);
    if (defensive == 1 && !(info && info->offensive)) {
        SendGame(sender, GameMessageKind::APPLY_SPELL, sender, spell, TableOfLocked(sender) + 1);
        BroadcastGame(GameMessageKind::SPELL_CAST, sender, spell, sender, sender,
                      SendPriority::Low);
        return;
    }
    int occupied = 0;
    int eligible = 0;
    for (int t = 0; t < tableCount; ++t) {
        if (seats[t] == 0) continue;
        ++occupied;
        if (seats[t] != sender && outFlags[t] == 0) ++eligible;
    }
    // Nobody to hit: the spell is lost (the caster's engine already took it off its pile).
    if (tableCount < 1 || occupied < 2 || eligible == 0) return;
    int t = 0;
    do {
        t = random.RandRange(0, tableCount);
    } while (seats[t] == 0 || seats[t] == sender || outFlags[t] != 0);
    SendGame(seats[t], GameMessageKind::APPLY_SPELL, sender, spell, t);
    BroadcastGame(GameMessageKind::SPELL_CAST, sender, spell, seats[t], sender, SendPriority::Low);
}

// ---- queries ------------------------------------------------------------------------------

int32_t CGameServer::TableOfLocked(int32_t playerId) const {
    if (playerId == 0) return -1;
    for (int t = 0; t < TABLE_COUNT; ++t)
        if (seats[t] == playerId) return t;
    return -1;
}

int32_t CGameServer::TableOf(int32_t playerId) const {
    std::scoped_lock guard(lock);
    return TableOfLocked(playerId);
}

bool CGameServer::SoloMode() const {
    std::scoped_lock guard(lock);
    return soloMode;
}

int32_t CGameServer::TableCount() const {
    std::scoped_lock guard(lock);
    return tableCount;
}

std::string CGameServer::SessionName() const {
    std::scoped_lock guard(lock);
    return sessionName;
}

int32_t CGameServer::Port() const {
    std::scoped_lock guard(lock);
    return port;
}

int32_t CGameServer::PlayerCount() const {
    std::scoped_lock guard(lock);
    return CountLocked(false);
}

int32_t CGameServer::WatcherCount() const {
    std::scoped_lock guard(lock);
    return CountLocked(true);
}

bool CGameServer::IsWatcher(int32_t playerId) const {
    std::scoped_lock guard(lock);
    const PlayerEntry* entry = FindEntry(playerId);
    return entry && entry->watcher;
}

int32_t CGameServer::SeatAt(int table) const {
    std::scoped_lock guard(lock);
    return ValidTable(table) ? seats[table] : 0;
}

bool CGameServer::RoundRunning() const {
    std::scoped_lock guard(lock);
    return round == RoundPhase::Running;
}

int32_t CGameServer::ActivePlayers() const {
    std::scoped_lock guard(lock);
    int32_t n = 0;
    for (int t = 0; t < TABLE_COUNT; ++t) n += seats[t] != 0 && outFlags[t] == 0;
    return n;
}

int32_t CGameServer::SeatedPlayers() const {
    std::scoped_lock guard(lock);
    int32_t n = 0;
    for (int32_t seat : seats) n += seat != 0;
    return n;
}

bool CGameServer::IsOut(int table) const {
    std::scoped_lock guard(lock);
    return ValidTable(table) && outFlags[table] != 0;
}
