// SPDX-License-Identifier: GPL-3.0-or-later
// The client side of a session: what we send the server, and what its messages do here.
#include <algorithm>

#include "CGameEngine.h"
#include "GameEvents.h"
#include "SpellCatalogue.h"
#include "TextCleaning.h"

namespace {
constexpr uint8_t PACKED_EMPTY = 31;  // an empty cell in a packed row
constexpr int PACKED_BITS = 5;
constexpr size_t ROSTER_NAME_CHARS = 15;
constexpr const char* NO_TABLE_TEXT = "Maximum player reach";
constexpr const char* NO_FREE_TABLE_TEXT = "No table is free: you keep watching.";
constexpr const char* WATCHING_TEXT = "You are watching: take a free table from the menu between rounds.";
constexpr const char* CHAT_REFUSED_TEXT = "You are writing too fast: wait a few seconds.";
// How a player's link is doing, after the player's name; and our own.
constexpr const char* NOT_ANSWERING_TEXT = " is not answering";
constexpr const char* LOST_TEXT = " lost the connection";
constexpr const char* BACK_TEXT = " is back";
constexpr const char* OWN_LINK_LOST_TEXT = "The connection is lost: joining again...";
constexpr const char* OWN_LINK_BACK_TEXT = "Back in the game";

// Three blocks, one of them a spell and the others plain colours, as a spell piece is.
bool IsDealtSpellPiece(const GameMessage& m) {
    int spells = 0;
    for (int32_t code : {m.a, m.b, m.c}) {
        if (FindSpell(code)) ++spells;
        else if (code < 0 || code > 6) return false;
    }
    return spells == 1;
}
}  // namespace

// Swaps the pointer alone: the name, the solo flag and the connected flag stay as they are. The
// engine does not delete the link, so it must live until it is replaced or cleared. With null,
// nothing is sent.
void CGameEngine::SetSessionLink(ISessionLink* newLink) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    link = newLink;
}

void CGameEngine::SetNetworkSession(ISessionLink* newLink, const std::string& name,
                                    std::function<void()> onClose) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    solo = false;
    link = newLink;
    closeLink = std::move(onClose);
    playerName = name;
    connected = true;
    connectionOver = false;
    needTransport = false;
    layoutTables = 0;
    watching = false;
    ownIdKnown = false;
    serverDeals = false;
    roundOthers.clear();
    winPending = false;
}

void CGameEngine::SetHostLimits(const HostLimits& limits) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    hostLimits = limits;
}

void CGameEngine::SetPlayerName(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    playerName = name;
}

// Leaves the link alone: chat is refused in solo play, but game messages still go out if a link is
// set.
void CGameEngine::SetSolo() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    ownPlayerId = SOLO_PLAYER_ID;
    solo = true;
    layoutTables = 0;
}

void CGameEngine::CloseSession() {
    std::function<void()> closeTransport;
    {
        std::lock_guard<std::recursive_mutex> guard(engineLock);
        pieceActive = false;
        playing = false;
        KillGameTimers();
        if (connected) {
            closeTransport = std::move(closeLink);
            closeLink = nullptr;
            link = nullptr;
            connected = false;
        }
        needTransport = true;
        layoutTables = 0;
        watching = false;
        ownIdKnown = false;
    serverDeals = false;
        roundOthers.clear();
        winPending = false;
        std::lock_guard<std::mutex> rosterGuard(rosterLock);
        roster.clear();
    }
    // Outside the engine lock: closing waits for the transport's thread, which may be
    // waiting for that lock right now to hand us a message. Without a link, whatever
    // still arrives meanwhile sends nothing.
    if (closeTransport) closeTransport();
}

void CGameEngine::SendGameMessage(GameMessageKind kind, int32_t a, int32_t b, int32_t c, int32_t d,
                                  int32_t e) {
    if (!link) return;
    GameMessage m;
    m.sender = 0;  // the server knows who we are
    m.kind = kind;
    m.a = a;
    m.b = b;
    m.c = c;
    m.d = d;
    m.e = e;
    GameBytes bytes = BuildGame(m);
    link->SendToServer(bytes.data(), bytes.size(), SendPriority::High);
}

// Packs a row with column 0 in the highest bits. Word and low together hold 35 bits, enough for
// seven cells of five. With seven columns, a row that is empty but for code 2 in the last one
// gives word 0xFFFFFFFC and low 2.
void CGameEngine::PackRow(const int8_t (&cells)[TABLE_COLUMNS], uint32_t& word, uint8_t& low) {
    uint64_t n = 0;
    for (int x = 0; x < TABLE_COLUMNS; ++x) {
        // The mask keeps a code inside its five bits; a larger value would otherwise spill into
        // the column before it.
        uint8_t value = cells[x] == CELL_EMPTY ? PACKED_EMPTY : static_cast<uint8_t>(cells[x] & 31);
        n = (n << PACKED_BITS) | value;
    }
    word = static_cast<uint32_t>(n >> 3);
    low = static_cast<uint8_t>(n & 7);
}

// The reverse of PackRow: word 0xFFFFFFFC with low 2 gives 2 in the last of seven columns and 0xFF
// in the others.
void CGameEngine::UnpackRow(uint32_t word, uint8_t low, uint8_t (&cells)[TABLE_COLUMNS]) {
    // Widened before the shift, or the top three bits of the first column would be lost. Stray
    // upper bits in low are ignored.
    uint64_t n = (static_cast<uint64_t>(word) << 3) | (low & 7u);
    for (int x = 0; x < TABLE_COLUMNS; ++x) {
        uint8_t value = static_cast<uint8_t>((n >> (PACKED_BITS * (TABLE_COLUMNS - 1 - x))) & 31);
        // 0xFF is the empty mark for the screen, separate from the 31 used on the wire.
        cells[x] = value == PACKED_EMPTY ? 0xFF : value;
    }
}

void CGameEngine::SendSnapshot() {
    if (!HasTable() || !link) return;
    // Removals change the block list first, so the board is brought up to date before it is read.
    RebuildTable(ownTable);
    SnapshotMessage m;
    m.table = static_cast<uint8_t>(ownTable);
    for (int y = 0; y < TABLE_ROWS; ++y) {
        int8_t row[TABLE_COLUMNS];
        for (int x = 0; x < TABLE_COLUMNS; ++x) row[x] = board[CellIndex(x, y, ownTable)];
        PackRow(row, m.rowHigh[y], m.rowLow[y]);
    }
    SnapshotBytes bytes = BuildSnapshot(m);
    // Low priority, unlike chat and game messages: a snapshot carries the whole table, so the next
    // one makes up for one that comes late.
    link->SendToServer(bytes.data(), bytes.size(), SendPriority::Low);
}

// Shows nothing here: chat lines reach the screen through HandleChat.
void CGameEngine::SendChat(PlayerAction action, const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (action != PlayerAction::CHAT || solo || !link)
        return;
    ChatMessage m;
    m.sender = 0;
    m.text = text;  // cut to its field by the builder
    ChatBytes bytes = BuildChat(m);
    link->SendToServer(bytes.data(), bytes.size(), SendPriority::High);
}

void CGameEngine::OnConnectionLost() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    StopGame();
    // A host that closes its game says so (GameMessageKind::STOP) before its link drops: one notice.
    if (connectionOver) return;
    // GM_START and a new network session clear this again, so a later loss is announced too.
    connectionOver = true;
    Raise(GameEventType::CONNECTION_OVER);
}

// Only what the player would miss: a chat line, a spell (back on the pile: it reached
// nobody). Tables and requests mean nothing once the seat is gone.
void CGameEngine::OnUndelivered(const std::vector<std::vector<uint8_t>>& messages) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    for (const std::vector<uint8_t>& bytes : messages) {
        const uint8_t* data = bytes.data();
        const size_t size = bytes.size();
        switch (ValidMessageType(data, size)) {
        case MessageType::CHAT: {
            ChatMessage m;
            if (ParseChat(data, size, m))
                RaiseText(TextEventKind::LINK_STATUS,
                          "Not delivered: " + CleanWireText(m.text, CHAT_TEXT_FIELD - 1), 0);
            break;
        }
        case MessageType::GAME: {
            GameMessage m;
            const SpellInfo* spell = nullptr;
            if (!ParseGame(data, size, m) || m.kind != GameMessageKind::CAST ||
                !(spell = FindSpell(m.a)))
                break;
            spellPile.push_back(m.a);
            Raise(GameEventType::SPELL_GAINED, m.a);
            RaiseText(TextEventKind::LINK_STATUS,
                      std::string("Not delivered: ") + spell->name + " (back in your spells)", 0);
            break;
        }
        default: break;
        }
    }
}

void CGameEngine::OnLinkInterrupted() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    // A game already paused from the menu is not marked, so OnLinkRestored leaves that pause in
    // place.
    if (playing && !paused) {
        Pause();
        linkPaused = true;
    }
    RaiseText(TextEventKind::LINK_STATUS, OWN_LINK_LOST_TEXT, 0);
}

void CGameEngine::OnLinkRestored() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    RaiseText(TextEventKind::LINK_STATUS, OWN_LINK_BACK_TEXT, 0);
    if (linkPaused) {
        linkPaused = false;
        // Resume would start the fall timer, so it is skipped if the round ended during the break.
        if (playing) Resume();
    }
    // What the others missed of our table while we were away.
    if (playing) SendSnapshot();
}

void CGameEngine::TakeFreeTable() {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    if (watching && !HasTable())
        SendGameMessage(GameMessageKind::REQUEST_TABLE, ownTable);
}

bool CGameEngine::Watching() const {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    return watching;
}

void CGameEngine::HandlePlayerRole(const PlayerRoleMessage& m) {
    const bool watcher = m.role == PlayerRole::Watcher;
    if (m.playerId == ownPlayerId) {
        // A seated player never becomes a watcher by hearsay.
        if (watcher && HasTable()) return;
        if (watcher && !watching) RaiseText(TextEventKind::LINK_STATUS, WATCHING_TEXT, 0);
        watching = watcher;
    }
    WatcherSeen(m.playerId, watcher);
    Raise(GameEventType::PLAYER_ROLE, m.playerId, Code(m.role));
}

void CGameEngine::HandlePlayerStatus(const PlayerStatusMessage& m) {
    std::string name;
    // Our own link is reported by OnLinkInterrupted and OnLinkRestored. Players not in the roster
    // have no name to show and are skipped.
    if (m.playerId == ownPlayerId || !RosterFind(m.playerId, &name)) return;
    // Any status other than these two is shown as a return.
    const char* what = m.status == PlayerLinkStatus::NotAnswering ? NOT_ANSWERING_TEXT
                       : m.status == PlayerLinkStatus::Lost       ? LOST_TEXT
                                                                  : BACK_TEXT;
    RaiseText(TextEventKind::LINK_STATUS, name + what, m.playerId);
}

void CGameEngine::OnSessionMessage(const uint8_t* data, size_t size) {
    std::lock_guard<std::recursive_mutex> guard(engineLock);
    switch (ValidMessageType(data, size)) {
    case MessageType::PLAYER_INFO: {
        PlayerInfoMessage m;
        if (!ParsePlayerInfo(data, size, m)) break;
        m.name = CleanWireText(m.name, PLAYER_NAME_FIELD - 1);
        HandlePlayerInfo(m);
        break;
    }
    case MessageType::PLAYER_LEFT: {
        PlayerIdMessage m;
        if (ParsePlayerLeft(data, size, m)) HandlePlayerLeft(m.playerId);
        break;
    }
    case MessageType::YOUR_ID: {
        PlayerIdMessage m;
        // Told once a session: a host that tells us another id later would have us speak
        // and lose as somebody else.
        if (ParseYourId(data, size, m) && !ownIdKnown) {
            ownPlayerId = m.playerId;
            ownIdKnown = true;
        }
        break;
    }
    case MessageType::CHAT: {
        ChatMessage m;
        if (!ParseChat(data, size, m)) break;
        m.text = CleanWireText(m.text, CHAT_TEXT_FIELD - 1);
        HandleChat(m);
        break;
    }
    case MessageType::GAME: {
        GameMessage m;
        if (ParseGame(data, size, m)) HandleGame(m);
        break;
    }
    case MessageType::SNAPSHOT: {
        SnapshotMessage m;
        if (ParseSnapshot(data, size, m)) HandleSnapshot(m);
        break;
    }
    case MessageType::PLAYER_STATUS: {
        PlayerStatusMessage m;
        if (ParsePlayerStatus(data, size, m)) HandlePlayerStatus(m);
        break;
    }
    case MessageType::PLAYER_ROLE: {
        PlayerRoleMessage m;
        if (ParsePlayerRole(data, size, m)) HandlePlayerRole(m);
        break;
    }
    case MessageType::TABLE_EVENT: {
        TableEventMessage m;
        if (ParseTableEvent(data, size, m)) HandleTableEvent(m);
        break;
    }
    default:
        break;
    }
}

// With a count of 2 only tables 0 and 1 pass. GM_TABLE_COUNT refuses counts above TABLE_COUNT, so
// a table that passes is also a valid index into players.
bool CGameEngine::InLayout(int32_t table) const {
    return table >= 0 && table < (layoutTables > 0 ? layoutTables : TABLE_COUNT);
}

void CGameEngine::HandlePlayerInfo(const PlayerInfoMessage& announced) {
    PlayerInfoMessage m = announced;
    bool validTable = InLayout(m.table);
    {
        std::lock_guard<std::mutex> rosterGuard(rosterLock);
        auto it = std::find_if(roster.begin(), roster.end(),
                               [&](const RosterEntry& e) { return e.playerId == m.playerId; });
        if (it != roster.end()) {
            // A player keeps the name first announced: nobody is renamed in a game.
            ++it->refCount;
            m.name = it->announced;
        } else {
            // A host announcing players without end gets no more listed.
            if (roster.size() >= hostLimits.maxPlayers) return;
            if (m.playerId == ownPlayerId) m.name = OwnName(m.name);
            roster.push_back({1, m.playerId, m.name.substr(0, ROSTER_NAME_CHARS), -1, m.name});
        }
        if (m.newcomer == 0 && validTable) SeatInRosterLocked(m.playerId, m.table);
    }
    if (m.newcomer == 0) {
        // A player without a table comes with -1; anything else off the tables seats nobody.
        if (!validTable && m.table != -1) {
            RaiseText(TextEventKind::PLAYER_PRESENT, m.name, m.playerId);
            return;
        }
        if (validTable) players[m.table] = m.playerId;
        if (m.playerId == ownPlayerId) {
            ownTable = m.table;
            Raise(GameEventType::OWN_TABLE, -1, m.table, 0);
        }
        Raise(GameEventType::SEAT_TAKEN, m.table, m.playerId);
        RaiseText(TextEventKind::PLAYER_PRESENT, m.name, m.playerId);
    } else if (m.playerId != ownPlayerId) {
        RaiseText(TextEventKind::PLAYER_JOINED, m.name);
        RaiseText(TextEventKind::PLAYER_PRESENT, m.name, m.playerId);
    } else {
        if (HasTable()) players[ownTable] = m.playerId;
        SendGameMessage(GameMessageKind::REQUEST_TABLE_COUNT, ownTable);
        RaiseText(TextEventKind::PLAYER_PRESENT, m.name, m.playerId);
    }
}

void CGameEngine::HandlePlayerLeft(int32_t playerId) {
    if (playerId == ownPlayerId) return;  // we leave by closing the session, never by hearsay
    int32_t seated = -1;  // where the server last seated the player (a round start forgets `players`)
    {
        std::lock_guard<std::mutex> rosterGuard(rosterLock);
        auto it = std::find_if(roster.begin(), roster.end(),
                               [&](const RosterEntry& e) { return e.playerId == playerId; });
        if (it == roster.end()) return;
        seated = it->table;
        if (--it->refCount <= 0) roster.erase(it);
    }
    OthersOut(playerId);
    int32_t table = -1;
    for (int t = 0; t < TABLE_COUNT; ++t)
        if (players[t] == playerId) {
            table = t;
            break;
        }
    // Nothing of a player who left stays drawn.
    const int32_t shown = table >= 0 ? table : seated;
    if (InLayout(shown) && shown != ownTable) {
        watched.Forget(shown);
        ShowEmptyTable(shown);
    }
    WatcherSeen(playerId, false);
    Raise(GameEventType::PLAYER_LEFT, playerId, table);
    if (table >= 0) players[table] = 0;
}

// Takes only rosterLock, so a name lookup need not wait for a running game step. Name may be null
// to test presence alone, and is left untouched when the player is not found.
bool CGameEngine::RosterFind(int32_t playerId, std::string* name) const {
    std::lock_guard<std::mutex> rosterGuard(rosterLock);
    for (const RosterEntry& e : roster)
        if (e.playerId == playerId) {
            if (name) *name = e.name;
            return true;
        }
    return false;
}

void CGameEngine::SeatInRosterLocked(int32_t playerId, int32_t table) {
    for (RosterEntry& e : roster) {
        if (e.playerId == playerId) e.table = table;
        else if (e.table == table) e.table = -1;
    }
}

std::string CGameEngine::OwnName(const std::string& announced) const {
    // The server may cut our name to its field and number it apart from a namesake
    // ("Ada (2)"): that is its rule, and the name is still ours.
    std::string base = announced;
    const size_t open = base.rfind(" (");
    if (open != std::string::npos && base.size() > open + 3 && base.back() == ')' &&
        std::all_of(base.begin() + static_cast<std::ptrdiff_t>(open + 2), base.end() - 1,
                    [](char c) { return c >= '0' && c <= '9'; }))
        base.resize(open);
    const auto trimmed = [](const std::string& t) {
        const size_t first = t.find_first_not_of(' ');
        if (first == std::string::npos) return std::string();
        return t.substr(first, t.find_last_not_of(' ') - first + 1);
    };
    base = trimmed(base);
    const std::string ours = trimmed(CleanWireText(playerName, playerName.size()));
    if (!base.empty() && ours.compare(0, base.size(), base) == 0) return announced;
    const std::string cut = trimmed(CleanWireText(ours, PLAYER_NAME_FIELD - 1));
    return cut.empty() ? announced : cut;
}

bool CGameEngine::SpellAllowed() {
    if (solo) return true;
    const uint64_t now = timers.NowMs();
    if (now - spellSecondMs >= 1000) {
        spellSecondMs = now;
        spellsThisSecond = 0;
    }
    return spellsThisSecond++ < hostLimits.spellsPerSecond;
}

void CGameEngine::OthersOut(int32_t playerId) {
    roundOthers.erase(std::remove(roundOthers.begin(), roundOthers.end(), playerId), roundOthers.end());
    if (!winPending || !roundOthers.empty()) return;
    winPending = false;
    if (!inRound || outOfRound) return;
    inRound = false;
    Raise(GameEventType::GAME_OVER, Code(GameOverCase::WE_WON));
}

std::string CGameEngine::RosterName(int32_t playerId) const {
    std::string name;
    RosterFind(playerId, &name);
    return name;
}

void CGameEngine::HandleChat(const ChatMessage& m) {
    std::string name;
    if (!RosterFind(m.sender, &name)) return;
    RaiseText(TextEventKind::CHAT, name + "> " + m.text);
}

void CGameEngine::HandleSnapshot(const SnapshotMessage& m) {
    if (!InLayout(m.table) || static_cast<int32_t>(m.table) == ownTable) return;
    // A table told live is drawn from what it tells; its snapshot would take its blocks' ids.
    if (watching && watched.Live(m.table)) return;
    uint8_t cells[SNAPSHOT_CELLS];
    for (int y = 0; y < TABLE_ROWS; ++y) {
        uint8_t row[TABLE_COLUMNS];
        UnpackRow(m.rowHigh[y], m.rowLow[y], row);
        for (int x = 0; x < TABLE_COLUMNS; ++x) cells[x * TABLE_ROWS + y] = row[x];
    }
    events.ShowTableSnapshot(cells, m.table);
}

void CGameEngine::HandleGame(const GameMessage& m) {
    switch (m.kind) {
    case GameMessageKind::START: {
        connectionOver = false;
        roundOthers.clear();
        winPending = false;
        {
            std::lock_guard<std::mutex> rosterGuard(rosterLock);
            for (const RosterEntry& e : roster)
                if (e.playerId != ownPlayerId && InLayout(e.table)) roundOthers.push_back(e.playerId);
        }
        StartGame();
        // A watcher plays nothing, but its screen begins the round as a player's does.
        if (watching && !HasTable()) {
            watched.NewRound();
            Raise(GameEventType::GAME_START);
        }
        break;
    }
    case GameMessageKind::FIRST_PIECE:
        SetFirstPiece(m.a, m.b, m.c, m.d);
        break;
    case GameMessageKind::TABLE_TAKEN:
        if (!InLayout(m.a)) break;
        players[m.a] = m.sender;
        {
            std::lock_guard<std::mutex> rosterGuard(rosterLock);
            SeatInRosterLocked(m.sender, m.a);
        }
        if (m.sender == ownPlayerId) {
            ownTable = m.a;
            watchedTable = -1;
            Raise(GameEventType::OWN_TABLE, -1, m.a, m.b);
        }
        Raise(GameEventType::SEAT_TAKEN, m.a, m.sender);
        break;
    case GameMessageKind::OUT:
        if (m.a == GameOverCase::WE_WON) {
            // Only a player still in the round wins it, and once, and only when every other
            // player of the round is out: until the last loss is heard, the win waits.
            if (!inRound || outOfRound) break;
            if (!roundOthers.empty()) {
                winPending = true;
                break;
            }
            inRound = false;
            Raise(GameEventType::GAME_OVER, Code(GameOverCase::WE_WON));
        } else if (m.a == GameOverCase::ALL_OVER) {
            StopGame();
            Raise(GameEventType::GAME_OVER, Code(GameOverCase::ALL_OVER));
        } else {
            // Our own loss is ours to tell: the server only passes on what we sent it.
            if ((m.sender == ownPlayerId || m.b == ownPlayerId) && !outOfRound) break;
            Raise(GameEventType::GAME_OVER, Code(GameOverCase::PLAYER_LOST), m.b);
            if (m.sender == ownPlayerId) {
                StopGame();
                // With how many still playing: the round goes on without us from two.
                Raise(GameEventType::GAME_OVER, Code(GameOverCase::WE_LOST),
                      static_cast<int32_t>(roundOthers.size()));
            }
            OthersOut(m.b);
        }
        break;
    case GameMessageKind::CAST:
        if (HasTable() && m.b == ownTable + 1 && SpellAllowed()) ApplySpell(m.a);
        // An aimed cast comes without an announcement: everyone who hears it tells it, as
        // the server's announcement of an automatic one is told. The seats of the round are
        // the roster's (the seat table is emptied when a round starts).
        if (IsSpellKind(m.a) && m.b >= 1 && m.b <= TABLE_COUNT) {
            int32_t target = 0;
            {
                std::lock_guard<std::mutex> rosterGuard(rosterLock);
                for (const RosterEntry& e : roster)
                    if (e.table == m.b - 1) target = e.playerId;
            }
            if (target != 0) RaiseCast(m.a, target, m.sender);
        }
        break;
    case GameMessageKind::STOP:
        connectionOver = true;
        StopGame();
        Raise(GameEventType::CONNECTION_OVER, CONNECTION_CLOSED_BY_SERVER);
        break;
    case GameMessageKind::NO_TABLE:
        // The notice stays a second before the screen leaves the game; a timer waits
        // instead of the delivering thread, which would hold the engine meanwhile.
        RaiseText(TextEventKind::NO_TABLE, NO_TABLE_TEXT);
        StartTimer(NO_TABLE_DELAY, TIMER_RESOLUTION, false, TimerKind::NoTable);
        break;
    case GameMessageKind::TABLE_COUNT:
        if (m.a < 1 || m.a > TABLE_COUNT) break;
        layoutTables = m.a;
        Raise(GameEventType::TABLE_COUNT, m.a);
        // A watcher sits down only when the player asks to (TakeFreeTable).
        if (!watching)
            SendGameMessage(GameMessageKind::REQUEST_TABLE, ownTable);
        break;
    case GameMessageKind::ROUND_RESULT:
        // What the round-over said, with the names: a place or table out of bounds is
        // no place or table.
        Raise(GameEventType::ROUND_RESULT, m.sender, InLayout(m.a) ? m.a : -1,
              m.b >= 0 && m.b <= TABLE_COUNT ? m.b : 0, std::clamp(m.c, 0, TABLE_COUNT),
              m.sender != 0 && m.sender == ownPlayerId ? 1 : 0);
        break;
    case GameMessageKind::DEALS_SPELL_PIECES:
        serverDeals = !solo && m.a == 1;
        break;
    case GameMessageKind::SPELL_PIECE:
        // Bought at a landing of this round: a piece dealt for an earlier one is not ours now.
        if (serverDeals && playing && HasTable() && m.d == ownTable && IsDealtSpellPiece(m))
            QueuePiece(m.a, m.b, m.c, false);
        break;
    case GameMessageKind::NO_FREE_TABLE:
        if (watching) RaiseText(TextEventKind::LINK_STATUS, NO_FREE_TABLE_TEXT, 0);
        break;
    case GameMessageKind::APPLY_SPELL:
        if (SpellAllowed()) ApplySpell(m.a);
        break;
    case GameMessageKind::SPELL_CAST:
        RaiseCast(m.a, m.b, m.c);
        break;
    case GameMessageKind::CHAT_REFUSED:
        RaiseText(TextEventKind::CHAT, CHAT_REFUSED_TEXT);
        break;
    default:
        break;
    }
}
