#pragma once
#include <cstdint>

// What one player (and one address) may send a network game's server, and what a seat must
// show of its game; the excess is dropped, once told to the server's observer. A dedicated
// server passes its own values (server/ServerOptions.cpp), the player-hosted game keeps these.
struct ServerLimits {
    // Spells cast per second, and at once. A real player gains at most one spell per landing
    // (one spell piece per landing, its block cleared), and a piece lands one fast-drop tick
    // (35 ms) after it starts at the earliest, so no engine keeps up more than 28 a second;
    // Space held down casts about 25 a second.
    double castsPerSecond = 28;
    double castBurst = 28;
    // Spell pieces the server deals a player (each one is bought at a landing), and whether
    // a cast must spend a spell the server dealt that player in the round (off only where a
    // test makes its spell blocks by hand).
    double spellPiecesPerSecond = 28;
    double spellPieceBurst = 28;
    bool earnedCastsOnly = true;
    // Chat lines: chatLines at once, then one every chatWindowMs / chatLines; all players
    // from one address together get addressChatLines in the same window.
    uint32_t chatLines = 5;
    uint32_t chatWindowMs = 5000;
    uint32_t addressChatLines = 10;
    // Watchers at once: they take no table, but every one of them costs the relay a copy of
    // each message.
    int32_t maxWatchers = DEFAULT_MAX_WATCHERS;
    static constexpr int32_t DEFAULT_MAX_WATCHERS = 8;
    // Table requests (the table count and a table together): a game asks each once as it
    // arrives, a watcher once per click on a free table.
    double tableRequestsPerSecond = 1;
    double tableRequestBurst = 4;
    // First-piece requests: one per round.
    double pieceRequestsPerSecond = 1;
    double pieceRequestBurst = 4;
    // Table snapshots: an engine sends one every 1.5 s, and after a broken link what it
    // kept meanwhile all at once.
    double snapshotsPerSecond = 2;
    double snapshotBurst = 12;
    // What a watched player's screen shows of its table, for the watchers: a piece that drops
    // fast is a few dozen a second; four rows added to a full table move every block, some
    // 450 at once; its whole table again (when a watcher comes) some 130.
    double tableEventsPerSecond = 400;
    double tableEventBurst = 1000;
    // Seats held by the players of one address (the host's own machine aside): enough for
    // two people behind one router, too few to fill a room.
    int32_t seatsPerAddress = 2;
    // A seat in the round that sends neither a snapshot nor a piece request for this long,
    // while its link answers, is out: a real engine sends a snapshot every 1.5 s. A player's
    // connection that has not asked for a table this long after its hello is let go.
    uint32_t silentSeatMs = 5000;
    // How a player's link is doing (not answering, lost, back), told to everyone: a link
    // that comes and goes over and over is told this often at most.
    double linkNoticesPerSecond = 0.5;
    double linkNoticeBurst = 6;
};
