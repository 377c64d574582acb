#include "CRoom.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "CTransportServer.h"
#include "GameEvents.h"
#include "TableGeometry.h"
#include "ServerText.h"
#include "SessionServices.h"

namespace {
// "1 person", "3 people": the log reads as a sentence.
std::string PeopleText(int32_t count) {
    return count == 1 ? "1 person" : std::to_string(count) + " people";
}
}  // namespace

namespace {

// Rounds to the nearest millisecond: 2.5 gives 2500 and 0.0004 gives 0. The result has to fit 32
// bits; an hour, the most the option parser accepts, is 3600000.
uint32_t Ms(double seconds) {
    return static_cast<uint32_t>(std::llround(seconds * 1000.0));
}

const char* PhaseText(RoundPhase phase) {
    switch (phase) {
        case RoundPhase::Waiting: return "waiting for players";
        case RoundPhase::Countdown: return "counting down";
        case RoundPhase::Running: return "round running";
        case RoundPhase::Over:
        case RoundPhase::Pause: break;
    }
    return "between rounds";
}

std::string LevelsText(const RoomConfig& config) {
    if (config.botLevels.empty()) return std::to_string(config.botLevel);
    std::string text;
    for (int32_t level : config.botLevels) text += (text.empty() ? "" : ",") + std::to_string(level);
    return text;
}

}  // namespace

CRoom::CRoom(const RoomConfig& roomConfig, RoomServices& roomServices, ITimerService* shared)
    : config(roomConfig),
      services(roomServices),
      random(static_cast<uint32_t>(std::time(nullptr)) ^ static_cast<uint32_t>(roomConfig.port)),
      ownTimers(shared ? nullptr : std::make_unique<CTimerService>()),
      timers(shared ? shared : ownTimers.get()) {
    settings.SetInt("submit", config.listed && services.reporter ? 1 : 0);
    settings.SetInt(CNetworkHost::SUDDEN_DEATH_KEY, config.SuddenDeathAfter());
}

// Close returns at once for a room that never opened or is closed already, so an earlier explicit
// Close is no problem.
CRoom::~CRoom() {
    Close();
}

bool CRoom::Listen() {
    std::scoped_lock guard(lock);
    if (session)
        return true;
    SessionServices made{*timers, random, hostEvents, noSound, &settings, {}};
    made.reporter = services.reporter;
    made.transportLimits = &services.transportLimits;
    session = std::make_unique<CServerSession>(made, config.name, config.tables, config.port, true);
    if (!session->Hosting()) {
        session.reset();
        services.log.Room(config.name, "cannot listen on UDP port " + std::to_string(config.port));
        return false;
    }
    server = session->Server();
    port = session->Host().Port();
    ServerLimits limits = services.gameLimits;
    limits.seatsPerAddress = config.seatsPerAddress;
    server->SetLimits(limits);
    server->SetUniqueNames(true);
    server->SetAnnouncer(ServerText::ANNOUNCER);
    server->SetObserver(this);
    return true;
}

bool CRoom::Open() {
    if (!Listen())
        return false;
    std::scoped_lock guard(lock);
    if (open)
        return true;
    // A private room is for players who know where it is: no router is asked for it.
    if (services.portMapping && config.listed)
        session->Host().MapPort([] { return std::make_unique<CPortMapper>(); });
    if (services.replays) {
        // The recorder looks on beside the watchers, never in one of their places.
        server->SetHouseWatcher(CRoomRecorder::NAME);
        recorder = std::make_unique<CRoomRecorder>(*timers, *services.replays, *session->Host().LocalSeats());
    }
    open = true;
    services.log.Room(config.name, "open on UDP port " + std::to_string(port) + ", " +
                                       std::to_string(config.tables) + " tables, " +
                                       std::to_string(config.bots) + " bots of level " +
                                       LevelsText(config) +
                                       (config.listed ? ", listed" : ", not listed"));
    ticks = std::make_unique<CTimerGroup>(*timers);
    ticks->Start(TICK_MS, TICK_MS, true, [this](TimerId, intptr_t) {
        std::scoped_lock g(lock);
        Tick();
    });
    return true;
}

void CRoom::Close() {
    std::unique_ptr<CServerSession> closing_session;
    std::unique_ptr<CRoomRecorder> closing_recorder;
    std::vector<Bot> leaving;
    {
        std::scoped_lock guard(lock);
        if (!session || closing)
            return;
        closing = true;
        closing_session = std::move(session);
    }
    // Outside the lock: a tick running now waits for it, and the close waits for the tick.
    ticks.reset();
    // Everybody hears GM_STOP and gets the grace wait; then the bots have nobody to play and
    // leave, the recorder too, from the seats the session keeps for them until they are gone.
    // (The session closes outside the lock: its transport's thread may be noting an event.)
    closing_session->Host().Close();
    {
        std::scoped_lock guard(lock);
        server = nullptr;
        closing_recorder = std::move(recorder);
        leaving = std::move(bots);
        bots.clear();
        persons.clear();
    }
    leaving.clear();
    closing_recorder.reset();  // the last round, ended by GM_STOP, is saved
    closing_session.reset();
    ownTimers.reset();
    services.log.Room(config.name, "closed");
}

int32_t CRoom::Port() const {
    std::scoped_lock guard(lock);
    return port;
}

int32_t CRoom::RoundsStarted() const {
    std::scoped_lock guard(lock);
    return rounds;
}

// Adds one for a bot that has joined (id not 0) and sits at a table (TableOf not negative).
// Without a server the result is 0.
int32_t CRoom::BotsSeated() const {
    std::scoped_lock guard(lock);
    int32_t n = 0;
    for (const Bot& b : bots) n += server && b.id != 0 && server->TableOf(b.id) >= 0;
    return n;
}

// ---- what the game server tells us (its lock held: note it down only) ---------------------

void CRoom::OnPlayerJoined(int32_t playerId, const std::string& name) {
    Event e{Event::Kind::Joined, playerId, name, server->PeerAddress(playerId), server->IsWatcher(playerId)};
    std::scoped_lock guard(eventsMutex);
    events.push_back(std::move(e));
}

void CRoom::OnPlayerGone(int32_t playerId, const std::string& name) {
    std::scoped_lock guard(eventsMutex);
    events.push_back({Event::Kind::Gone, playerId, name, ""});
}

void CRoom::OnLimitHit(int32_t, const std::string& name, const char* what) {
    // Logged at once: the log is thread-safe and does not call back.
    services.log.Room(config.name, "limit hit by " + name + ": " + what);
}

void CRoom::OnRefused(const std::string& address, const std::string& name, const char* why) {
    services.log.Room(config.name, "refused " + (name.empty() ? std::string("a client") : name) + " from " +
                                       (address.empty() ? "?" : address) + ": " + why);
}

void CRoom::CHostEvents::RaiseTextEvent(const TextEventRecord& record) {
    if (record.kind == TextEventKind::SHARE_ADDRESS) {
        room.services.log.Room(room.config.name, "the router forwards " + record.text + " to us");
    } else if (record.kind == TextEventKind::LOCAL_ONLY) {
        room.services.log.Room(room.config.name, "no router forwards the port" +
                                                     (record.text.empty() ? "" : " (" + record.text + ")") +
                                                     ": open it for players on the Internet");
    } else if (record.kind == TextEventKind::UNREACHABLE) {
        room.services.log.Room(room.config.name,
                               record.text.empty()
                                   ? "this machine has no IPv4 address and Mivara does not speak IPv6 yet: "
                                     "nobody can reach the room"
                                   : "the router's own outside address " + record.text +
                                         " is shared (carrier-grade or double NAT): players on the "
                                         "Internet cannot reach the room");
    }
}

// ---- the room's clock ----------------------------------------------------------------------

void CRoom::TakeEvents() {
    std::vector<Event> taken;
    {
        std::scoped_lock guard(eventsMutex);
        taken.swap(events);
    }
    for (Event& e : taken) {
        switch (e.kind) {
            case Event::Kind::Joined: {
                // Our own bots arrive under the ids they were given as they sat down.
                auto bot = std::find_if(bots.begin(), bots.end(), [&](const Bot& b) {
                    return b.id == 0 && b.joining == e.id;
                });
                if (bot != bots.end()) {
                    bot->id = e.id;
                    services.log.Room(config.name, "bot " + e.name + " joined");
                } else {
                    persons.push_back({e.id, e.name});
                    // Only a player of this process (the recorder) has no address.
                    services.log.Room(config.name, e.name + (e.watcher ? " watches from " : " joined from ") +
                                                       (e.address.empty() ? "inside the server" : e.address));
                    // Whoever comes during a round watches it from a table of its own
                    // and hears when it plays; during the countdown, when the round starts.
                    if (server->Round() == RoundPhase::Running && !server->IsWatcher(e.id)) {
                        const uint64_t ran = session->Host().SuddenDeath().RoundMs();
                        server->AnnounceTo(e.id, ServerText::PlayFromNextRound(ran));
                    } else if (server->Round() == RoundPhase::Countdown) {
                        const uint64_t now = Now();
                        const double left = deadline > now ? (deadline - now) / 1000.0 : 0.0;
                        server->Announce(ServerText::RoundStartsIn(left));
                    }
                }
                break;
            }
            case Event::Kind::Gone: {
                services.log.Room(config.name, e.name + " left");
                letGo.erase(e.id);
                persons.erase(std::remove_if(persons.begin(), persons.end(),
                                             [&](const Person& p) { return p.id == e.id; }),
                              persons.end());
                // A bot that lost its connection is of no more use: it is made again if needed.
                for (size_t i = 0; i < bots.size(); ++i) {
                    if (bots[i].id == e.id) {
                        bots.erase(bots.begin() + static_cast<long>(i));
                        break;
                    }
                }
                break;
            }
        }
    }
}

void CRoom::Tick() {
    if (!open || closing)
        return;
    TakeEvents();
    if (recorder)
        recorder->Tick();
    const uint64_t now = Now();
    // The game server runs the round and ends it itself (the last one standing, or nobody);
    // the room steps it through its countdown and its pause.
    switch (server->Round()) {
        case RoundPhase::Running:
            CutShortForPersons();
            break;
        case RoundPhase::Over:
            EndRound();
            break;
        case RoundPhase::Pause:
            ManageSeats();
            if (now >= deadline)
                server->EndPause();
            break;
        case RoundPhase::Waiting:
            ManageSeats();
            if (server->SeatedPlayers() >= 2) {
                server->Announce(ServerText::RoundStartsIn(services.countdownSeconds));
                server->BeginCountdown();
                deadline = now + Ms(services.countdownSeconds);
            }
            break;
        case RoundPhase::Countdown:
            ManageSeats();
            if (now < deadline)
                break;
            if (server->SeatedPlayers() >= 2) {
                StartRoundLocked("");
            } else {
                server->CancelCountdown();
            }
            break;
    }
}

// A round that only bots still play is no reason to keep a person waiting: it goes into
// sudden death at once, which ends it within about a minute.
void CRoom::CutShortForPersons() {
    if (cutShort) return;
    const Person* waiting = nullptr;
    for (const Person& p : persons) {
        const int32_t table = server->TableOf(p.id);
        if (table < 0) continue;
        if (!server->IsOut(table)) return;  // a person still plays this round
        if (!waiting) waiting = &p;
    }
    if (!waiting) return;
    cutShort = true;
    session->Host().SuddenDeath().BeginNow();
    services.log.Room(config.name, "round " + std::to_string(rounds) + " goes into sudden death: " +
                                       waiting->name + " waits to play");
}

void CRoom::StartRoundLocked(const char* why) {
    server->StartRound();
    cutShort = false;
    ++rounds;
    services.log.Room(config.name, "round " + std::to_string(rounds) + " starts with " +
                                       std::to_string(server->SeatedPlayers()) + " players" + why);
}

void CRoom::EndRound() {
    const std::string winner = server->RoundWinnerName();
    services.log.Room(config.name, "round " + std::to_string(rounds) +
                                       (winner.empty() ? " over without a winner" : " won by " + winner));
    server->BeginPause();
    deadline = Now() + Ms(services.pauseSeconds);
}

// Between rounds: persons waiting get a table (a bot gives its seat up if there is none),
// and the bots are as many as it takes to keep the room's players.
void CRoom::ManageSeats() {
    // A seat that showed nothing of its game through a round is no player's: let it go, so
    // that idle connections cannot keep the tables from people who come.
    for (const Person& p : persons) {
        if (server->TableOf(p.id) >= 0 && !server->HasPlayed(p.id) && server->WentSilent(p.id) &&
            letGo.insert(p.id).second) {
            services.log.Room(config.name, "let " + p.name + " go: its seat showed nothing of a game");
            server->Kick(p.id);
        }
    }
    int32_t free = config.tables - server->SeatedPlayers();
    int32_t joining = 0;
    for (const Bot& b : bots) joining += b.id == 0 || server->TableOf(b.id) < 0;
    for (const Person& p : persons) {
        // A watcher sits down only when it asks to; no bot makes room for it.
        if (server->IsWatcher(p.id))
            continue;
        if (server->TableOf(p.id) >= 0)
            continue;
        if (free > 0) {
            server->OfferTable(p.id);  // only to one who asked for a table
            free -= server->TableOf(p.id) >= 0;
            continue;
        }
        // A bot gives its seat up only to a person who has played here: a connection that
        // never showed a game of its own (one of many that only said hello) is no reason.
        if (!server->HasPlayed(p.id))
            continue;
        for (size_t i = bots.size(); i-- > 0;) {
            if (bots[i].id != 0 && server->TableOf(bots[i].id) >= 0) {
                services.log.Room(config.name, "bot " + bots[i].name + " makes room for " + p.name);
                DropBot(i);
                return;  // its seat is free at the next tick
            }
        }
        break;
    }
    int32_t playing = 0;  // persons who have played here, not watchers nor idle connections
    bool everyonePlayed = true;  // every person at a table: no bot leaves for a seat not played at
    for (const Person& p : persons) {
        playing += !server->IsWatcher(p.id) && server->HasPlayed(p.id);
        everyonePlayed = everyonePlayed && (server->TableOf(p.id) < 0 || server->HasPlayed(p.id));
    }
    // `bots` is the players the room keeps, people included; and while it keeps any, a
    // person never plays alone: one bot stays beside them until a second person plays.
    const int32_t company = config.bots > 0 && playing == 1 ? 1 : 0;
    const int32_t wanted = std::max(company, config.bots - playing);
    const int32_t have = static_cast<int32_t>(bots.size());
    // The bots leave a table free, so that a person who comes can always sit down.
    const int32_t spare = free - joining;
    if (have > wanted) {
        services.log.Room(config.name, "bot " + bots.back().name + " leaves: " +
                                           PeopleText(playing) +
                                           (playing == 1 ? " plays here" : " play here"));
        DropBot(bots.size() - 1);
    } else if (have > company && spare < TABLES_KEPT_FOR_PEOPLE && free == 0 && everyonePlayed) {
        services.log.Room(config.name, "bot " + bots.back().name + " leaves a table free");
        DropBot(bots.size() - 1);
    } else if (have < wanted && spare > TABLES_KEPT_FOR_PEOPLE && services.bots) {
        AddBot();
    }
}

void CRoom::AddBot() {
    RoomBotRequest request;
    request.seats = session->Host().LocalSeats();
    request.level = config.LevelOfBot(bots.size());
    // A name nobody here has: the server would tell two alike apart by renaming ours.
    auto used = [this](const std::string& name) {
        for (const Bot& b : bots)
            if (b.name == name)
                return true;
        for (const Person& p : persons)
            if (p.name == name)
                return true;
        return false;
    };
    for (int index = 0;; ++index) {
        request.name = services.botName ? services.botName(index, request.level)
                                        : "Bot " + std::to_string(index + 1);
        request.name = request.name.substr(0, PLAYER_NAME_FIELD - 1);
        if (!used(request.name) || index > 64)
            break;
    }
    request.seed =
        static_cast<uint32_t>(random.Next()) * 32768u + static_cast<uint32_t>(random.Next());
    std::unique_ptr<IRoomBot> made = services.bots(request, *timers);
    if (!made)
        return;
    const int32_t joining = made->PlayerId();
    bots.push_back({std::move(made), request.name, 0, joining});
}

void CRoom::DropBot(size_t index) {
    if (index >= bots.size())
        return;
    // Leaves the game as it goes; the departure comes back as an event.
    std::unique_ptr<IRoomBot> leaving = std::move(bots[index].bot);
    // Taken off the list before it is destroyed, so the room has stopped counting it when it
    // leaves. Later indexes shift down by one; callers stop their loops after this.
    bots.erase(bots.begin() + static_cast<long>(index));
    leaving.reset();
}

// ---- console -------------------------------------------------------------------------------

void CRoom::Say(const std::string& text) {
    std::scoped_lock guard(lock);
    if (server && !closing)
        server->Announce(text);
}

bool CRoom::Kick(const std::string& playerName) {
    std::scoped_lock guard(lock);
    if (!server || closing)
        return false;
    for (const Person& p : persons) {
        if (p.name != playerName)
            continue;
        // Sent away for a while: a kicked program would otherwise be back at once.
        server->Ban(server->PeerAddress(p.id), static_cast<uint32_t>(config.kickBanSeconds) * 1000u);
        server->Kick(p.id);
        services.log.Room(config.name, "kicked " + p.name + (config.kickBanSeconds > 0
                                                                 ? ", its address turned away for " +
                                                                       std::to_string(config.kickBanSeconds) + " s"
                                                                 : ""));
        return true;
    }
    for (size_t i = 0; i < bots.size(); ++i) {
        if (bots[i].name != playerName || bots[i].id == 0)
            continue;
        services.log.Room(config.name, "kicked bot " + bots[i].name);
        DropBot(i);
        return true;
    }
    return false;
}

void CRoom::StartNow() {
    std::scoped_lock guard(lock);
    if (!open || closing)
        return;
    // A round end still in the queue belongs to the previous round. Read after the start, it would
    // end the new one.
    TakeEvents();
    StartRoundLocked(" (started from the console)");
}

std::string CRoom::Status() const {
    std::scoped_lock guard(lock);
    if (!server)
        return config.name + ": closed";
    std::string names;
    int32_t watching = 0;
    for (const Person& p : persons) {
        const bool watcher = server->IsWatcher(p.id);
        watching += watcher;
        names += (names.empty() ? "" : ", ") + p.name + (watcher ? " (watching)" : "");
    }
    for (const Bot& b : bots)
        if (b.id != 0)
            names += (names.empty() ? "" : ", ") + b.name;
    std::string line =
        config.name + ": port " + std::to_string(port) + ", " +
        std::to_string(server->SeatedPlayers()) + "/" + std::to_string(config.tables) +
        " seated, " + PeopleText(static_cast<int32_t>(persons.size()) - watching) + ", " +
        (watching > 0 ? std::to_string(watching) + " watching, " : "") + std::to_string(bots.size()) +
        " bots, " + PhaseText(server->Round()) + ", " + std::to_string(rounds) + " rounds";
    if (!names.empty())
        line += " (" + names + ")";
    return line;
}
