#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CRandom.h"
#include "CPlayerBudgets.h"
#include "CTokenBucket.h"
#include "IGameReporter.h"
#include "ISettings.h"
#include "ServerLimits.h"
#include "SessionInterfaces.h"
#include "TableGeometry.h"


// A round's life as the server runs it. A hosted game goes Waiting, Running, Over, Running
// ...; a dedicated server's room puts its countdown before a round and its pause after one
// (BeginCountdown, BeginPause, EndPause), and reads the phase at each tick.
enum class RoundPhase { Waiting, Countdown, Running, Over, Pause };

// What a game's owner may want to know of it (a dedicated server logs it and runs its rounds
// by it). Called under the server's lock, on the thread of the event: quick, and never waiting
// for anything; the server's own queries may be used.
class IServerObserver {
public:
    virtual ~IServerObserver() = default;
    virtual void OnPlayerJoined(int32_t /*playerId*/, const std::string& /*name*/) {}
    virtual void OnPlayerGone(int32_t /*playerId*/, const std::string& /*name*/) {}
    // The round is over: `winnerId` is the last player standing, 0 when nobody is left.
    virtual void OnRoundOver(int32_t /*winnerId*/) {}
    // A player sends more than the limits let through (once per flood): "casts", "chat lines".
    virtual void OnLimitHit(int32_t /*playerId*/, const std::string& /*name*/,
                            const char* /*what*/) {}
    // Someone was turned away, or a player found no free table: from where, under what name
    // ("" when unknown), and why.
    virtual void OnRefused(const std::string& /*address*/, const std::string& /*name*/,
                           const char* /*why*/) {}
};

// The referee of a game: seats players at tables, draws each player's first piece, decides
// who is out and who wins, routes spells and relays chat and table snapshots. It knows
// nothing of sockets: it speaks through an IServerTransport (the ENet server in a network
// game, CInProcessDelivery in a solo game) and hears through IServerHandler.
//
// Threads: HostGame, StartRound and CloseGame come from the window thread; the handler
// calls from the transport's threads (or, solo, from the engine's sending thread). Each
// message, arrival and departure is handled under one server lock. The lock is recursive
// because in a solo game the engine answers inside our own send and may send again.
class CGameServer : public IServerHandler {
public:
    static constexpr int32_t HOST_FAILED = -1;
    // The host's GM_STOP gets this long to reach the players before the session closes.
    static constexpr uint32_t CLOSE_GRACE_MS = 1000;

    // Makes the network transport when a game is hosted: it must deliver to `handler` and
    // listen on `port` (0 = the game's default port). nullptr when hosting fails.
    using TransportFactory = std::function<std::unique_ptr<IServerTransport>(
        IServerHandler& handler, const std::string& sessionName, int32_t port)>;
    using Wait = std::function<void(uint32_t ms)>;
    using Clock = std::function<uint64_t()>;  // milliseconds of a steady clock

    // `random` is the game's shared generator (the engine draws from it too, so that a
    // seeded solo game always plays the same). `reporter` may be null.
    explicit CGameServer(CRandom& random, IGameReporter* reporter = nullptr);
    ~CGameServer() override;
    CGameServer(const CGameServer&) = delete;
    CGameServer& operator=(const CGameServer&) = delete;

    // Solo: only remembers the mode; messages go through the attached transport.
    // Network: makes the transport with the factory (or keeps the one attached) and reports
    // the game when the settings' "submit" is 1. Negative on failure.
    int32_t HostGame(const std::string& sessionName, bool solo, int32_t port, int32_t tableCount,
                     ISettings* settings);
    // A new round: report, GM_START to all, everybody seated takes part.
    void StartRound();
    // Ends the running round at once for everybody, with no winner: all hear that the round
    // is over, as after the last one out. Nothing when no round runs.
    void EndRound();
    // Rounds started since the game was hosted.
    uint32_t RoundsStarted() const;
    // The last one standing of the round that ended last; 0 = nobody (or none ended yet).
    int32_t RoundWinner() const;
    // The round's phase, and the room's steps in it: each only from the phase before it
    // (Waiting -> Countdown -> Waiting, Over -> Pause -> Waiting); false when not there.
    RoundPhase Round() const;
    bool BeginCountdown();
    bool CancelCountdown();
    bool BeginPause();
    bool EndPause();
    // The winner of the round that ended last, under the name it had then ("": nobody).
    std::string RoundWinnerName() const;
    // The game itself casts `kind` on every table still in the round (sudden death), in the
    // name of its announcer; nobody's pile is touched.
    void CastAtEveryone(int32_t kind);
    // Network only: GM_STOP to all, the grace wait, then the transport is released.
    void CloseGame();

    // The transport used when no factory made one (not owned): CInProcessDelivery in a
    // solo game, or a transport the caller made itself. nullptr detaches.
    void AttachTransport(IServerTransport* transport);
    void SetTransportFactory(TransportFactory factory);
    void SetReporter(IGameReporter* reporter);
    // Replaces the grace wait of CloseGame (tests do not sleep).
    void SetCloseWait(Wait wait);
    // For players who arrive from now on.
    void SetLimits(const ServerLimits& limits);
    // Replaces the steady clock the limits are measured on (tests).
    void SetClock(Clock clock);
    void SetObserver(IServerObserver* observer);
    // Two players of one name are told apart: the second "Ada" is "Ada (2)" to everyone.
    void SetUniqueNames(bool on);
    // A voice of the game itself that speaks in the chat: every player hears of a player
    // with this id and name (at no table), whose lines Announce() sends. "" = none.
    static constexpr int32_t ANNOUNCER_ID = 0x7fff0001;  // far above any transport id
    void SetAnnouncer(const std::string& name);
    void Announce(const std::string& text);
    // The same voice to one player alone.
    void AnnounceTo(int32_t playerId, const std::string& text);
    // Ends the player's connection; its departure follows as any other.
    void Kick(int32_t playerId);
    // Turns away whoever arrives from `address`'s host for `ms` (the host's own machine
    // never is): a kick that holds.
    void Ban(const std::string& address, uint32_t ms);
    // Seats a player who asked for a table and found none, as if it asked again (a dedicated
    // server does it for a person who came while every table was taken).
    void OfferTable(int32_t playerId);
    std::string PeerAddress(int32_t playerId) const;
    std::string NameOf(int32_t playerId) const;  // "" when not connected

    void OnPlayerArrived(int32_t playerId, const std::string& name) override;
    void OnPlayerLeft(int32_t playerId) override;
    void OnReceive(int32_t playerId, const uint8_t* data, size_t size) override;
    // A player's link: quiet, broken (the seat is kept for its rejoin), back.
    void OnPlayerSilent(int32_t playerId, bool silent) override;
    bool OnPlayerLost(int32_t playerId) override;
    void OnPlayerRejoined(int32_t playerId) override;
    // Watchers sit at no table and may only chat and take a free table; below the cap.
    bool HasRoomForWatcher(const std::string& name, const std::string& address) override;
    void OnWatcherArrived(int32_t playerId, const std::string& name) override;
    void OnRefused(const std::string& address, const std::string& name, const char* why) override;
    // The game's own watcher (a room's recorder): one watcher of this name from this machine
    // takes no watcher's place and is not counted among the watchers. "" = none.
    void SetHouseWatcher(const std::string& name);

    // For the screen, discovery answers and tests.
    bool SoloMode() const;
    int32_t TableCount() const;
    std::string SessionName() const;
    int32_t Port() const;
    int32_t PlayerCount() const;   // watchers aside
    int32_t WatcherCount() const;
    bool IsWatcher(int32_t playerId) const;
    int32_t SeatAt(int table) const;     // player id, 0 = free
    int32_t TableOf(int32_t playerId) const;
    bool IsOut(int table) const;
    bool RoundRunning() const;
    // Seated players still in the round (all seated players between rounds).
    int32_t ActivePlayers() const;
    int32_t SeatedPlayers() const;
    // The player has played at its table in a round (sent its table while in it): a
    // connection that never did is no reason for a bot to give up its seat.
    bool HasPlayed(int32_t playerId) const;
    // The player's seat was put out of a round for its silence (and it never played since).
    bool WentSilent(int32_t playerId) const;
    // Every seat still in the running round that has been silent past the limit while its
    // link answers goes out (called a few times a second by the game's owner).
    void CheckSilentSeats();

private:
    struct PlayerEntry {
        int32_t id = 0;
        std::string name;  // at most 13 characters, as on the wire
        std::string host;  // the address it connects from, without the port
        CPlayerBudgets budgets;
        bool toldChatLimit = false;    // the sender heard of the chat limit since its last line
        bool toldOutsideCast = false;  // a cast from outside the round was logged this round
        bool toldUnearned = false;     // an unearned cast was logged this round
        std::vector<int32_t> dealt;    // spells on pieces dealt this round, not cast yet
        bool watcher = false;
        bool linkQuiet = false;  // its link does not answer (or broke): its silence is no sign
        bool played = false;     // has shown a game of its own at its table in a round
        bool askedTable = false; // has asked for a table (a connection that never did wants none)
        bool wentSilent = false; // was put out of a round for showing nothing at its seat
        bool letGo = false;      // its connection is being ended by the server
        uint64_t arrivedMs = 0;
        uint64_t heardMs = 0;    // its seat's last snapshot or piece request in the round
        CTokenBucket linkNotices;  // how its link is doing, told to everyone
        int32_t pendingStatus = -1;  // a PlayerLinkStatus its budget held back; -1 none
        bool house = false;  // the game's own watcher (SetHouseWatcher)
    };

    int32_t TableOfLocked(int32_t playerId) const;
    const PlayerEntry* FindEntry(int32_t playerId) const;
    PlayerEntry* FindEntry(int32_t playerId);
    bool KnownSender(int32_t playerId) const;
    void Arrive(int32_t playerId, const std::string& name, bool watcher);
    void LetGo(int32_t playerId);
    int32_t CountLocked(bool watchers) const;  // the house watcher aside
    bool IsHouseWatcher(const std::string& name, const std::string& address) const;
    void SendRole(int32_t to, int32_t playerId, PlayerRole role);
    IServerTransport* Transport() const;
    void ReportIfAsked(ISettings* settings, const std::string& name, int32_t tables, int32_t port);
    void UpdateReportedPlayers();
    std::unique_ptr<IServerTransport> ReleaseTransport();

    void SendGame(int32_t to, GameMessageKind kind, int32_t sender, int32_t a = 0, int32_t b = 0,
                  int32_t c = 0, int32_t d = 0, SendPriority priority = SendPriority::High);
    void BroadcastGame(GameMessageKind kind, int32_t sender, int32_t a = 0, int32_t b = 0,
                       int32_t c = 0, SendPriority priority = SendPriority::High);

    void HandleGame(int32_t sender, const GameMessage& m);
    void HandleChat(int32_t sender, const uint8_t* data, size_t size);
    void HandleSnapshot(int32_t sender, const uint8_t* data, size_t size);
    void HandleTableEvent(int32_t sender, const uint8_t* data, size_t size);
    void RequestPiece(int32_t sender);
    void TakeTable(int32_t sender, int32_t table);
    void RequestTable(int32_t sender);
    void DealSpellPiece(PlayerEntry& entry, int32_t tier);
    bool SpendDealtSpell(PlayerEntry& entry, int32_t spell);
    void PlayerOut(int32_t sender);
    void TellLinkStatus(int32_t playerId, PlayerLinkStatus status);
    void RouteCast(int32_t sender, int32_t spell, int32_t target, int32_t defensive);
    std::string UniqueName(const std::string& name) const;
    // Why a newcomer of that name from that address is turned away; nullptr: welcome.
    const char* RefusedName(const std::string& name, const std::string& host);
    std::map<std::string, uint64_t> bans;  // address -> until (clock ms)
    // False (the drop told to the observer once per flood) when the sender's budget of
    // that kind is spent.
    bool Budget(PlayerEntry& entry, CPlayerBudgets::Kind kind);
    bool AddressChat(const std::string& host);
    int32_t SeatsFromHost(const std::string& host) const;
    // Seated, at a table still in the running round.
    bool InRound(int32_t playerId) const;
    void HearSeat(PlayerEntry& entry);
    void IntroduceAnnouncer(int32_t to);

    mutable std::recursive_mutex lock;
    CRandom& random;
    IGameReporter* reporter = nullptr;
    IServerObserver* observer = nullptr;
    bool uniqueNames = false;
    std::string houseWatcher;
    std::string announcer;
    TransportFactory factory;
    Wait closeWait;
    Clock clock;
    ServerLimits limits;
    IServerTransport* attached = nullptr;
    std::unique_ptr<IServerTransport> owned;

    bool soloMode = false;
    bool hosting = false;
    int32_t tableCount = 0;
    ISettings* settings = nullptr;
    std::string sessionName;
    int32_t port = 0;
    std::array<int32_t, TABLE_COUNT> seats{};
    std::array<int32_t, TABLE_COUNT> outFlags{};
    std::vector<PlayerEntry> players;  // in arrival order: the order newcomers hear about them
    // Chat of all the players of one address together, by address (without the port).
    std::unordered_map<std::string, CTokenBucket> addressChat;
    uint32_t roundsStarted = 0;
    // Running from StartRound until fewer than two are left in it.
    RoundPhase round = RoundPhase::Waiting;
    int32_t roundWinner = 0;    // of the round that ended last, 0 = nobody
    std::string roundWinnerName;
    // Each table's place in the round (1 = won, 0 = none yet or not in it), and how many
    // tables played it.
    std::array<int32_t, TABLE_COUNT> places{};
    int32_t roundSize = 0;
    bool Step(RoundPhase from, RoundPhase to);
    void FinishRoundLocked(int32_t winner);
    void TellRoundResult(int32_t to);  // GM_ROUND_RESULT; to 0: everyone
};
