/*
 * Turns the command line and an optional INI file into one ServerConfig of server values, limits
 * and rooms. Both sources share the setters SetServerValue and SetRoomValue, which pick a field by
 * its key and leave ranges to small text parsers that return false on bad input.
 * ParseServerCommandLine reads and checks the options first, loads the INI file through
 * LoadServerIni next, and only then lays the options on top. Ports are handed out last, because
 * they depend on the final list and order of the rooms.
 */
#include <getopt.h>
#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "ServerConfig.h"
#include "TableGeometry.h"

namespace {

constexpr int32_t MIN_TABLES = 2;
constexpr int32_t MAX_TABLES = TABLE_COUNT;
// Serves an INI room left without a name as well as rooms made from the command line without
// --name.
constexpr const char* DEFAULT_ROOM_NAME = "Mivara";

// Takes the text only if strtol consumes it to the end: "12x" stops at the x and fails, and so
// does "abc", where nothing is consumed. `out` is written on success alone, so a refused value
// leaves the old setting in place.
bool ToInt(const std::string& text, int32_t low, int32_t high, int32_t& out) {
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an old error would otherwise
    // reject a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: strtol stops at its terminator at once and returns 0,
    // which would pass for a real zero. The range is checked on the long, before the narrowing
    // cast.
    if (text.empty() || errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Like ToInt, but fractions such as "2.5" pass, and the lower bound is fixed at 0.
bool ToSeconds(const std::string& text, double high, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "nan", which compares false with both bounds; isfinite is what stops it.
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0 || v > high)
        return false;
    out = v;
    return true;
}

// The words are matched exactly and in lower case, so "Yes" is refused. Any other text returns
// false and leaves `out` alone.
bool ToBool(const std::string& text, bool& out) {
    for (const char* yes : {"1", "yes", "true", "on"})
        if (text == yes)
            return out = true, true;
    for (const char* no : {"0", "no", "false", "off"})
        if (text == no)
            return out = false, true;
    return false;
}

// "LINES/SECONDS", e.g. "5/5".
bool ToChatLimit(const std::string& text, int32_t& lines, double& seconds) {
    // Only the first slash splits. In "5/5/5" the second half is "5/5", which ToSeconds refuses
    // because of what follows the number.
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    int32_t l = 0;
    double s = 0;
    // Zero lines are allowed here, but zero seconds are not: ToRate divides by them.
    if (!ToInt(text.substr(0, slash), 0, 1000, l) || !ToSeconds(text.substr(slash + 1), 3600, s) ||
        s <= 0)
        return false;
    // Both halves are parsed into locals first, so a bad second half cannot leave a new line count
    // beside the old seconds.
    lines = l;
    seconds = s;
    return true;
}

// The length limit counts bytes, not characters. Control characters are refused, line breaks among
// them, so a name stays on one line.
bool ToName(const std::string& text, std::string& out) {
    if (text.empty() || text.size() > 259)
        return false;
    // The unsigned type matters: where char is signed, the bytes of a UTF-8 letter would be
    // negative, fall below 0x20 and be refused.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    out = text;
    return true;
}

// "3", or one level per bot in turn: "1,3,5" (at most one per table).
bool ToLevels(const std::string& text, RoomConfig& room) {
    // Collected apart from the room, so that a list with one bad entry changes nothing.
    std::vector<int32_t> levels;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        int32_t level = 0;
        // Without a further comma, `comma - start` is a huge count and substr takes the rest of
        // the text. An empty entry, as in "1,,3" or "1,", fails in ToInt. The size test runs
        // before the push, so the list holds MAX_TABLES levels at the most.
        if (!ToInt(text.substr(start, comma - start), 1, 5, level) || levels.size() >= static_cast<size_t>(MAX_TABLES))
            return false;
        levels.push_back(level);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // "1,3,5" gives botLevel 1 and botLevels {1,3,5}. A single "3" gives botLevel 3 and an empty
    // list, which also clears a list the room had from its defaults.
    room.botLevel = levels.front();
    room.botLevels = levels.size() > 1 ? levels : std::vector<int32_t>{};
    return true;
}

// "COUNT/SECONDS": COUNT at once, then COUNT every SECONDS (a flood limit of one player).
bool ToRate(const std::string& text, double& burst, double& perSecond) {
    // "12/6" becomes a burst of 12 and 2 per second. A count of 0, which ToChatLimit accepts, is
    // refused here.
    int32_t count = 0;
    double seconds = 0;
    if (!ToChatLimit(text, count, seconds) || count < 1)
        return false;
    burst = count;
    perSecond = count / seconds;
    return true;
}

// The flood limits, each a key of the [server] section and an option of the same name
// (dashes for underscores), "COUNT/SECONDS".
struct GameRateSetting {
    // The INI spelling of the key. The command line reaches a row only through an entry in
    // SERVER_OPTION_KEYS, so a new row needs one there too.
    const char* key;
    // Pointers to members: a row names the fields, and SetLimitValue applies them to the
    // ServerConfig at hand, be it the real one or a probe.
    double ServerLimits::*burst;
    double ServerLimits::*perSecond;
};
// Adding a row is enough to make a new limit known to the [server] section, since SetLimitValue
// walks the whole table.
const GameRateSetting GAME_RATES[] = {
    {"table_request_limit", &ServerLimits::tableRequestBurst, &ServerLimits::tableRequestsPerSecond},
    {"piece_request_limit", &ServerLimits::pieceRequestBurst, &ServerLimits::pieceRequestsPerSecond},
    {"snapshot_limit", &ServerLimits::snapshotBurst, &ServerLimits::snapshotsPerSecond},
    {"spell_piece_limit", &ServerLimits::spellPieceBurst, &ServerLimits::spellPiecesPerSecond},
    {"link_notice_limit", &ServerLimits::linkNoticeBurst, &ServerLimits::linkNoticesPerSecond},
};
struct TransportRateSetting {
    const char* key;
    double TransportLimits::*burst;
    double TransportLimits::*perSecond;
};
const TransportRateSetting TRANSPORT_RATES[] = {
    {"join_limit", &TransportLimits::joinBurst, &TransportLimits::joinsPerSecond},
};
// Whole numbers of the limits: key, bounds, where.
struct GameCountSetting {
    const char* key;
    int32_t low, high;
    uint32_t ServerLimits::*value;
    // Multiplied in after the range check, so high * scale must fit in 32 bits; silent_seat
    // reaches 3600 * 1000 = 3600000.
    uint32_t scale;  // the INI's unit in the limit's (seconds -> ms)
};
const GameCountSetting GAME_COUNTS[] = {
    {"address_chat_lines", 1, 100000, &ServerLimits::addressChatLines, 1},
    {"silent_seat", 0, 3600, &ServerLimits::silentSeatMs, 1000},
};
struct TransportCountSetting {
    const char* key;
    int32_t low, high;
    size_t TransportLimits::*value;
};
const TransportCountSetting TRANSPORT_COUNTS[] = {
    {"pending_handshakes", 1, 1000, &TransportLimits::pendingPerAddress},
    {"cookie_after", 0, 100000, &TransportLimits::cookieThreshold},
};

// A limit of the tables above: true when `key` is one (and `ok` says whether its value was).
bool SetLimitValue(ServerConfig& c, const std::string& key, const std::string& value, bool& ok) {
    // The return value says only that the key was found. A known key with a bad value gives true
    // with `ok` false, and an unknown key gives false with `ok` untouched.
    for (const GameRateSetting& s : GAME_RATES)
        if (key == s.key) return ok = ToRate(value, c.limits.*s.burst, c.limits.*s.perSecond), true;
    for (const TransportRateSetting& s : TRANSPORT_RATES)
        if (key == s.key) return ok = ToRate(value, c.transport.*s.burst, c.transport.*s.perSecond), true;
    for (const GameCountSetting& s : GAME_COUNTS) {
        if (key != s.key) continue;
        int32_t n = 0;
        ok = ToInt(value, s.low, s.high, n);
        // With silent_seat "5" the stored value is 5 * 1000 = 5000 ms. The cast is harmless to the
        // sign, as the lower bounds in the table are 0 or more.
        if (ok) c.limits.*s.value = static_cast<uint32_t>(n) * s.scale;
        return true;
    }
    for (const TransportCountSetting& s : TRANSPORT_COUNTS) {
        if (key != s.key) continue;
        int32_t n = 0;
        ok = ToInt(value, s.low, s.high, n);
        if (ok) c.transport.*s.value = static_cast<size_t>(n);
        return true;
    }
    // A yes/no value, which fits none of the tables of numbers.
    if (key == "earned_casts") return ok = ToBool(value, c.limits.earnedCastsOnly), true;
    return false;
}

// A room setting by its name, as the INI file and the command line spell it.
bool SetRoomValue(RoomConfig& room, const std::string& key, const std::string& value) {
    // An unknown key and a bad value both return false. A key added here must be added to
    // IsRoomKey as well, or [server] will not take it as a default for the rooms.
    if (key == "name")
        return ToName(value, room.name);
    if (key == "tables")
        return ToInt(value, MIN_TABLES, MAX_TABLES, room.tables);
    // Two values are not port numbers: 0 asks AssignPorts for the next port in line, and -1 is
    // passed over by it, leaving the choice to the system.
    if (key == "port")
        return ToInt(value, -1, 65535, room.port);
    if (key == "bots")
        return ToInt(value, 0, MAX_TABLES, room.bots);
    if (key == "bot_level")
        return ToLevels(value, room);
    if (key == "sudden_death")
        return ToInt(value, 0, 24 * 3600, room.suddenDeathSeconds);
    if (key == "public")
        return ToBool(value, room.listed);
    if (key == "seats_per_address")
        return ToInt(value, 0, MAX_TABLES, room.seatsPerAddress);
    if (key == "kick_ban")
        return ToInt(value, 0, 7 * 24 * 3600, room.kickBanSeconds);
    return false;
}

// Tells which keys of [server] are room defaults rather than server values. It must list the same
// keys as SetRoomValue.
bool IsRoomKey(const std::string& key) {
    return key == "name" || key == "tables" || key == "port" || key == "bots" ||
           key == "bot_level" || key == "sudden_death" || key == "public" || key == "seats_per_address" ||
           key == "kick_ban";
}

// Returns false for an unknown key as for a bad value, which is why the INI error reads "bad or
// unknown". The limits kept in tables are tried after the keys spelled out here.
bool SetServerValue(ServerConfig& c, const std::string& key, const std::string& value) {
    if (key == "list_server") {
        // A bare HOST[:PORT] is wanted: the refused characters keep out a path, a query, a user
        // part and blanks, so a pasted web address fails on its slashes.
        if (value.empty() || value.size() > 255 ||
            value.find_first_of(" \t/?#@") != std::string::npos)
            return false;
        c.listServer = value;
        return true;
    }
    if (key == "first_port")
        return ToInt(value, 1, 65535, c.firstPort);
    if (key == "countdown")
        return ToSeconds(value, 3600, c.countdownSeconds);
    if (key == "pause")
        return ToSeconds(value, 3600, c.pauseSeconds);
    // ToSeconds accepts 0, but a report interval of zero is turned away here.
    if (key == "heartbeat")
        return ToSeconds(value, 3600, c.heartbeatSeconds) && c.heartbeatSeconds > 0;
    if (key == "chat_limit")
        return ToChatLimit(value, c.chatLines, c.chatSeconds);
    if (key == "cast_limit")
        return ToInt(value, 0, 10000, c.castsPerSecond);
    if (key == "connections_per_address")
        return ToInt(value, 0, 1000, c.connectionsPerAddress);
    if (key == "watchers")
        return ToInt(value, 0, 16, c.watchers);
    if (key == "record") {
        if (value.empty() || value.size() > 4095)
            return false;
        c.recordFolder = value;
        return true;
    }
    if (key == "record_keep")
        return ToInt(value, 1, 100000, c.recordKeep);
    if (key == "console")
        return ToBool(value, c.console);
    if (key == "port_mapping")
        return ToBool(value, c.portMapping);
    // SetLimitValue answers two questions, whether the key is a limit and whether its value was
    // good. Only the second one is returned here.
    bool ok = false;
    if (SetLimitValue(c, key, value, ok))
        return ok;
    return false;
}

// What the INI callback carries from one setting to the next. LoadServerIni keeps it on its stack
// for the parse and then moves the rooms into the config.
struct IniState {
    ServerConfig* config;
    RoomConfig defaults;                                    // room keys in [server]
    // A vector, because the order of the sections decides the rooms' ports and the place of rooms
    // without settings.
    std::vector<std::pair<std::string, RoomConfig>> rooms;  // by section
    std::set<std::string> sections;
    std::string error;
    // The room section that received the last setting. While it stays the same, settings go to the
    // last room of the list instead of opening a new one.
    std::string lastSection;
};

// Called by ini_parse once per setting, with its section. It returns 1 to accept and 0 to refuse,
// and then leaves the reason in `error` for LoadServerIni.
int OnIniValue(void* user, const char* sectionText, const char* keyText, const char* valueText) {
    IniState& s = *static_cast<IniState*>(user);
    const std::string section = sectionText, key = keyText, value = valueText;
    if (section == "server") {
        // `name` and `port` belong to a single room, so they are no defaults: they fall through to
        // SetServerValue, which does not know them, and are refused.
        if (IsRoomKey(key) && key != "name" && key != "port")
            return SetRoomValue(s.defaults, key, value) ? 1 : (s.error = "bad " + key, 0);
        return SetServerValue(*s.config, key, value) ? 1 : (s.error = "bad or unknown " + key, 0);
    }
    // The character after "room" must be a blank or absent, so [rooms] is an unknown section and
    // not a room called "s".
    if (section.compare(0, 4, "room") == 0 && (section.size() == 4 || section[4] == ' ')) {
        if (section != s.lastSection) {
            // Catches a room section that returns after another room. Two equal headers with no
            // other room between them look like one section here; the second pass in LoadServerIni
            // finds those.
            if (!s.sections.insert(section).second)
                return s.error = "[" + section + "] twice", 0;
            // The defaults are copied at the room's first setting, so the room keys of [server]
            // have to stand above the room sections to reach them.
            RoomConfig room = s.defaults;
            // "[room Third]" gives "Third". A plain "[room]" gives an empty name, which
            // LoadServerIni fills in unless a name= line comes first.
            room.name = section.size() > 5 ? section.substr(5) : "";
            s.rooms.emplace_back(section, room);
            s.lastSection = section;
        }
        return SetRoomValue(s.rooms.back().second, key, value)
                   ? 1
                   : (s.error = "bad or unknown " + key, 0);
    }
    s.error = "unknown section [" + section + "]";
    return 0;
}

}  // namespace

// A room with port 0 gets the port after the nearest earlier room that has one. With firstPort
// 24680 and ports 0, 30000, 0 the result is 24680, 30000, 30001. Rooms at -1 are skipped and do
// not advance the count. Neither duplicates nor ports past 65535 are checked here;
// ParseServerCommandLine does that afterwards.
void ServerConfig::AssignPorts() {
    int32_t next = firstPort;
    for (RoomConfig& room : rooms) {
        if (room.port == 0)
            room.port = next;
        if (room.port > 0)
            next = room.port + 1;
    }
}

// Reads the file twice: ini_parse delivers the settings, then a scan of the headers adds the rooms
// that have none. Rooms are appended to config.rooms only when both passes succeed, but server
// values are written during the first, so a caller must drop the config after a failure.
bool LoadServerIni(const std::string& path, ServerConfig& config, std::string& error) {
    IniState state;
    state.config = &config;
    const int rc = ini_parse(path.c_str(), OnIniValue, &state);
    // A negative result means the file could not be opened or read at all; a positive one is the
    // number of a line with an error.
    if (rc < 0) {
        error = path + ": cannot be read";
        return false;
    }
    if (rc > 0) {
        error = path + ":" + std::to_string(rc) + ": " +
                (state.error.empty() ? "not a setting" : state.error);
        return false;
    }
    // The reader says nothing of a section without settings: "[room Third]" alone is a room
    // with the defaults all the same, in its place.
    std::ifstream file(path);
    std::string line;
    // Index of the next room from the first pass that has not yet met its header. Both passes
    // follow the file's order, so one step forward per match is enough.
    size_t next = 0;
    std::set<std::string> seen;
    for (int number = 1; std::getline(file, line); ++number) {
        const size_t open = line.find_first_not_of(" \t");
        const size_t close = line.find(']');
        if (open == std::string::npos || line[open] != '[' || close == std::string::npos)
            continue;
        const std::string section = line.substr(open + 1, close - open - 1);
        if (section.compare(0, 4, "room") != 0 || (section.size() > 4 && section[4] != ' '))
            continue;
        if (!seen.insert(section).second) {
            error = path + ":" + std::to_string(number) + ": [" + section + "] twice";
            return false;
        }
        // The header belongs to a room that had settings and is already in the list.
        if (next < state.rooms.size() && state.rooms[next].first == section) {
            ++next;
            continue;
        }
        RoomConfig room = state.defaults;
        room.name = section.size() > 5 ? section.substr(5) : "";
        // Takes the place the header has in the file. With settings under A and C only, the list
        // is {A, C}; the header of B meets C at index 1, goes in before it, and `next` moves to 2,
        // where C is matched.
        state.rooms.insert(state.rooms.begin() + static_cast<long>(next++), {section, room});
    }
    // Names are filled in only now, because a name= line may have come after the room was created.
    for (auto& [section, room] : state.rooms) {
        if (room.name.empty())
            room.name = DEFAULT_ROOM_NAME;
        config.rooms.push_back(room);
    }
    return true;
}

// The ranges and defaults in this text are written by hand, so a change to a bound in the setters
// has to be repeated here.
const char* ServerHelpText() {
    return R"(Usage: mivara-server [OPTION]...

A dedicated Mivara server: rooms that run rounds by themselves, with bots to keep them
lively, listed on the online games list. Players join with the game's Join Game dialog,
an address (host:port) or a mivara://host:port/ link.

Rooms (each option applies to every room):
  --rooms N                 run N rooms (default 1, or the rooms of the --config file)
  --name NAME               the room's name; with several rooms "NAME 1", "NAME 2" ...
                            (default "Mivara")
  --tables N                tables per room, 2 to 16 (default 8)
  --port N                  UDP port of the first room; the others follow consecutively
                            (default 24680; 0 = any free port, for tests)
  --bots N                  keep N players seated, people included, by seating bots, 0 to
                            16 (default 0); while fewer than two people sit, at least one
                            bot stays; a bot gives its seat up to a person between rounds
  --bot-level L             how well the bots play, 1 (beginner) to 5 (strong) (default 3);
                            a list such as 1,3,5 gives each bot in turn its own level
  --sudden-death SECONDS    into a round, rows start rising on every table until it ends
                            (default 180 in rooms with bots, 0 = never in the others)
  --private                 do not report the rooms to the online games list (and ask
                            no router to forward their ports)

Rounds:
  --countdown SECONDS       from the announcement "Round starts in 10 s" to the round
                            (default 10)
  --pause SECONDS           after a round ends, before the next countdown (default 5)

Online games list:
  --list-server HOST[:PORT] where the rooms are reported (default: the build's list;
                            with none, public rooms are reported nowhere)
  --heartbeat SECONDS       between two reports of a room (default 60; the list drops a
                            room it has not heard from for 3 minutes)

Limits:
  --chat-limit LINES/SECONDS  chat lines a player may send in that time (default 5/5)
  --cast-limit N            spells a player may cast per second (default: the game
                            server's own limit)
  --connections-per-address N  players at once from one address (default: the
                            transport's own limit)
  --watchers N              people who may watch a room at once, 0 to 16 (default 8);
                            watchers take no table
  --seats-per-address N     seats the players of one address may hold, 0 to 16 (default 2;
                            0 = any number; the server's own machine is never limited)
  --kick-ban SECONDS        a kicked player's address is turned away this long (default
                            600, 0 = not at all)
  --address-chat-lines N    chat lines all the players of one address may send in the
                            chat limit's time together (default 10)
  --table-request-limit N/SECONDS  table requests a player may send: N at once, then N
                            every SECONDS (default 4/4); likewise --piece-request-limit
                            (4/4), --snapshot-limit (12/6), --spell-piece-limit (28/1),
                            --link-notice-limit (how often a player's link is told to come
                            and go, 6/12) and --join-limit (joins and rejoins from one
                            address, 16/4)
  --silent-seat SECONDS     a seat in the round that shows nothing of its game this long
                            is out, and a connection that asked for no table is let go
                            (default 5, 0 = never)
  --earned-casts yes|no     only spells the server dealt the caster are cast (default yes)
  --pending-handshakes N    unfinished connects from one address before it must answer
                            the cookie (default 4)
  --cookie-after N          unfinished connects in all that switch the cookie on for
                            everybody (default 16, 0 = never)
  --record FOLDER           record every room's rounds there as replays (a watcher
                            named Replays joins each room to record them)
  --record-keep N           the newest rounds kept in that folder (default 50)

Operation:
  --config FILE             read settings and rooms from an INI file (see below); the
                            options given on the command line override it
  --no-console              do not read commands from standard input
  --no-port-mapping         ask no router (UPnP, NAT-PMP) to forward the listed rooms'
                            ports; by default each listed room asks the home gateway
  --help                    this text
  --version                 the version of the game

Console commands (standard input): status, say TEXT, kick NAME, start ROOM (a room's
name or number), quit. SIGTERM and SIGINT close every room (the players are told) and
end the server with status 0. Every event is one line on standard error.

The INI file: a [server] section with list_server, first_port, countdown, pause,
heartbeat, chat_limit (LINES/SECONDS), cast_limit, connections_per_address, watchers, record, record_keep, console
(yes/no), port_mapping (yes/no), the limits above by their names with underscores
(address_chat_lines, table_request_limit, piece_request_limit, snapshot_limit,
spell_piece_limit, link_notice_limit, join_limit, silent_seat, earned_casts,
pending_handshakes, cookie_after), and the room defaults tables, bots, bot_level, sudden_death,
public (yes/no), seats_per_address, kick_ban; then one section per room, [room NAME] or [room]
with name=, and tables, port, bots, bot_level, sudden_death, public, seats_per_address,
kick_ban. Lines starting with ; or # are comments.
)";
}

namespace {
// Options that take no value; every other option takes one. --version is answered by the
// program before the command line is read.
const std::set<std::string> FLAG_OPTIONS = {"help", "version", "private", "no-console", "no-port-mapping"};
// Options that set one [server] value of the INI file, by its key there.
const std::map<std::string, std::string> SERVER_OPTION_KEYS = {
    {"list-server", "list_server"},
    {"countdown", "countdown"},
    {"pause", "pause"},
    {"heartbeat", "heartbeat"},
    {"chat-limit", "chat_limit"},
    {"cast-limit", "cast_limit"},
    {"connections-per-address", "connections_per_address"},
    {"watchers", "watchers"},
    {"record", "record"},
    {"record-keep", "record_keep"},
    {"table-request-limit", "table_request_limit"},
    {"piece-request-limit", "piece_request_limit"},
    {"snapshot-limit", "snapshot_limit"},
    {"spell-piece-limit", "spell_piece_limit"},
    {"link-notice-limit", "link_notice_limit"},
    {"join-limit", "join_limit"},
    {"address-chat-lines", "address_chat_lines"},
    {"silent-seat", "silent_seat"},
    {"pending-handshakes", "pending_handshakes"},
    {"cookie-after", "cookie_after"},
    {"earned-casts", "earned_casts"},
};
// Options that set one value of every room.
const std::map<std::string, std::string> ROOM_OPTION_KEYS = {
    {"tables", "tables"}, {"bots", "bots"}, {"bot-level", "bot_level"},
    {"sudden-death", "sudden_death"}, {"seats-per-address", "seats_per_address"},
    {"kick-ban", "kick_ban"}};
// Each of these has its own branch in ParseServerCommandLine. A value option without a branch and
// outside ROOM_OPTION_KEYS ends in SERVER_OPTION_KEYS.at, which throws for an unknown name.
const std::set<std::string> OTHER_VALUE_OPTIONS = {"config", "rooms", "name", "port"};

// Builds the table for getopt_long from the same sets that steer the parsing, so an option is
// declared in one place.
std::vector<option> LongOptions() {
    std::vector<option> options;
    // The entries keep only the c_str() pointer. That holds because the names live in the constant
    // sets and maps above and are passed by reference; a temporary string would leave a dangling
    // pointer.
    auto add = [&options](const std::string& name, int argument) {
        options.push_back({name.c_str(), argument, nullptr, 0});
    };
    for (const std::string& name : FLAG_OPTIONS) add(name, no_argument);
    for (const auto& entry : SERVER_OPTION_KEYS) add(entry.first, required_argument);
    for (const auto& entry : ROOM_OPTION_KEYS) add(entry.first, required_argument);
    for (const std::string& name : OTHER_VALUE_OPTIONS) add(name, required_argument);
    // getopt_long finds the end of the table by this all-zero entry.
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}
}  // namespace

// Options are checked as they are met but applied only after the INI file is loaded, whatever the
// place of --config among them. Returns false with `error` set on failure. With `help` set it
// returns true at once, leaving the config as it came.
bool ParseServerCommandLine(int argc, const char* const* argv, ServerConfig& config,
                            std::string& error, bool& help) {
    help = false;
    std::map<std::string, std::string> roomOptions;  // applied to every room
    std::string configFile;
    // 0 means that --rooms was not given; ToInt lets no such value through.
    int32_t roomCount = 0;
    std::string baseName;
    // Kept in the order given, so that of two equal options the later one wins.
    std::vector<std::pair<std::string, std::string>> serverOptions;
    bool noConsole = false;

    // getopt_long, as every command-line program: --opt VALUE, --opt=VALUE, unique
    // abbreviations; "+" stops at the first operand instead of reordering argv, so the
    // caller's array is only read. It keeps its place in globals: start it afresh.
    const std::vector<option> longOptions = LongOptions();
    char* const* args = const_cast<char* const*>(argv);
    optind = 0;
    // Silences getopt's own messages, as the caller receives the text in `error`.
    opterr = 0;
    int index = -1;
    int found = 0;
    // The colon after "+" makes a missing value come back as ':' instead of '?', which lets the
    // two errors be told apart.
    while ((found = getopt_long(argc, args, "+:h", longOptions.data(), &index)) != -1) {
        if (found == '?' || found == ':') {
            const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
            error = found == ':' ? given + " needs a value" : "unknown option " + given;
            return false;
        }
        // `index` is set for long options only, so the short -h must be recognised before the
        // table is looked up.
        const std::string name = found == 'h' ? "help" : longOptions[index].name;
        const std::string option = "--" + name;
        // optarg is null for an option without a value, and a std::string must not be built from
        // null.
        const std::string value = optarg ? optarg : "";
        if (name == "help") {
            help = true;
            return true;
        }
        if (name == "private") {
            roomOptions["public"] = "no";
            continue;
        }
        if (name == "no-console") {
            noConsole = true;
            continue;
        }
        if (name == "no-port-mapping") {
            serverOptions.emplace_back("port_mapping", "no");
            continue;
        }
        if (name == "version") continue;
        bool ok = true;
        int32_t number = 0;
        if (name == "config") {
            configFile = value;
        } else if (name == "rooms") {
            ok = ToInt(value, 1, ServerConfig::MAX_ROOMS, roomCount);
        } else if (name == "name") {
            ok = ToName(value, baseName);
        } else if (ROOM_OPTION_KEYS.count(name)) {
            const std::string& key = ROOM_OPTION_KEYS.at(name);
            // A throwaway room takes the value just to check it. The real rooms are not known yet,
            // and failing here lets the error name the option.
            RoomConfig probe;
            ok = SetRoomValue(probe, key, value);
            roomOptions[key] = value;
        } else if (name == "port") {
            // 0 is allowed here although first_port starts at 1 in the setter; it is taken out
            // again before the values are applied.
            ok = ToInt(value, 0, 65535, number);
            serverOptions.emplace_back("first_port", value);
        } else {
            const std::string& key = SERVER_OPTION_KEYS.at(name);
            ServerConfig probe;
            ok = SetServerValue(probe, key, value);
            serverOptions.emplace_back(key, value);
        }
        if (!ok) {
            error = "bad value for " + option + ": " + value;
            return false;
        }
    }
    // Parsing stopped at the first operand, and this server takes none.
    if (optind < argc) {
        error = std::string("unexpected argument ") + argv[optind];
        return false;
    }

    if (!configFile.empty() && !LoadServerIni(configFile, config, error))
        return false;
    bool anyPort = false;
    for (const auto& [key, value] : serverOptions) {
        if (key == "first_port" && value == "0") {
            anyPort = true;  // tests: every room on a port the system picks
            continue;
        }
        // The result can be ignored: each value has passed the same setter on a probe, or is the
        // fixed "no" of --no-port-mapping.
        SetServerValue(config, key, value);
    }
    // A count from the command line replaces the file's rooms. Without one, a single room is made
    // if the file gave none.
    if (roomCount > 0 || config.rooms.empty()) {
        config.rooms.clear();
        const int32_t n = std::max(roomCount, 1);
        for (int32_t r = 0; r < n; ++r) {
            RoomConfig room;
            const std::string base = baseName.empty() ? DEFAULT_ROOM_NAME : baseName;
            // One room keeps the plain name; with --rooms 2 --name Club they are "Club 1" and
            // "Club 2".
            room.name = n == 1 ? base : base + " " + std::to_string(r + 1);
            config.rooms.push_back(room);
        }
    } else if (!baseName.empty() && config.rooms.size() == 1) {
        // --name renames a room from the file only when it is the sole one, since several would
        // end up with the same name.
        config.rooms[0].name = baseName;
    }
    for (RoomConfig& room : config.rooms) {
        for (const auto& [key, value] : roomOptions) SetRoomValue(room, key, value);
        // Overrides ports from the file too, so no room is left on a fixed port.
        if (anyPort)
            room.port = -1;
    }
    if (noConsole)
        config.console = false;
    // Has to follow every change to the rooms and to firstPort, as it fills in the ports from
    // both.
    config.AssignPorts();
    std::set<int32_t> ports;
    for (const RoomConfig& room : config.rooms) {
        // Only real ports are compared; any number of rooms may share -1.
        if (room.port > 0 && !ports.insert(room.port).second) {
            error = "two rooms on port " + std::to_string(room.port);
            return false;
        }
        // Counting up can leave the valid range: with first port 65535 a second room gets 65536.
        if (room.port > 65535) {
            error = "the rooms' ports go past 65535";
            return false;
        }
    }
    return true;
}
