/*
 * Turns lists of strings into a command line, parses it and checks the configuration or the error
 * that comes out. The Parse helper builds the argument array and packs the parser's answers into
 * one Parsed value, which the tests read field by field. The cases go from plain options and their
 * defaults, through refused values and an INI file combined with options, to the help text and the
 * flood limits. The INI cases write to one path again and again, so within that test each parse
 * belongs to the write just before it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../settings/TempFolder.h"
#include "ServerConfig.h"

namespace {

// Holds the configuration by value, so a test can read a field straight from a temporary, as in
// Parse({...}).config.rooms[0]: the whole result lives until the end of that expression.
struct Parsed {
    bool ok = false;
    bool help = false;
    std::string error;
    ServerConfig config;
};

// The list is taken by value because the program name has to go in front: a parser reads its
// options from index 1, and without the insert the first option would be taken for the program.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "mivara-server");
    // The pointers are gathered only after the insert, which may move the strings. They stay good
    // until this function returns. No null pointer is appended, so the count passed to the parser
    // is the only mark of the end.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed p;
    p.ok = ParseServerCommandLine(static_cast<int>(argv.size()), argv.data(), p.config, p.error,
                                  p.help);
    return p;
}

}  // namespace

TEST(ServerOptions, RoomsGetNamesAndConsecutivePorts) {
    Parsed p = Parse({"--rooms", "3", "--bots", "3", "--tables", "6", "--name", "Cup", "--port",
                      "25000", "--bot-level", "5", "--private"});
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.config.rooms.size(), 3u);
    // One name and one port are spread over the rooms: "Cup" and 25000 become Cup 1 on 25000, Cup
    // 2 on 25001 and Cup 3 on 25002. The other room options reach each room unchanged.
    for (int i = 0; i < 3; ++i) {
        const RoomConfig& r = p.config.rooms[static_cast<size_t>(i)];
        EXPECT_EQ(r.name, "Cup " + std::to_string(i + 1));
        EXPECT_EQ(r.port, 25000 + i);
        EXPECT_EQ(r.tables, 6);
        EXPECT_EQ(r.bots, 3);
        EXPECT_EQ(r.botLevel, 5);
        EXPECT_FALSE(r.listed);
    }
    // With no options there is one room, and its name carries no number, unlike the numbered names
    // above.
    Parsed one = Parse({});
    ASSERT_TRUE(one.ok);
    ASSERT_EQ(one.config.rooms.size(), 1u);
    EXPECT_EQ(one.config.rooms[0].name, "Mivara");
    EXPECT_EQ(one.config.rooms[0].port, 24680);
    EXPECT_TRUE(one.config.rooms[0].listed);
    // Port 0 is not counted up like other ports: the second room would otherwise land on port 1.
    EXPECT_EQ(Parse({"--port", "0", "--rooms", "2"}).config.rooms[1].port, -1);  // any free port

    // Sudden death: on where bots play unless told, off in rooms of people.
    EXPECT_EQ(one.config.rooms[0].SuddenDeathAfter(), 0);
    // These rooms have three bots and no --sudden-death option, so the default applies.
    EXPECT_EQ(p.config.rooms[0].SuddenDeathAfter(), RoomConfig::DEFAULT_SUDDEN_DEATH);
    // A 0 that was given must differ from no value at all: with two bots, the lack of the option
    // would mean the default, while the 0 switches sudden death off.
    EXPECT_EQ(Parse({"--bots", "2", "--sudden-death", "0"}).config.rooms[0].SuddenDeathAfter(), 0);
    EXPECT_EQ(Parse({"--sudden-death", "90"}).config.rooms[0].SuddenDeathAfter(), 90);
    // One level per bot in turn.
    Parsed mixed = Parse({"--bots", "4", "--bot-level", "1,3,5"});
    ASSERT_TRUE(mixed.ok) << mixed.error;
    // The levels repeat when there are more bots than levels: with 1,3,5 the bot of index 3 takes
    // entry 3 % 3 = 0, which is level 1.
    const RoomConfig& m = mixed.config.rooms[0];
    EXPECT_EQ(std::vector<int32_t>({m.LevelOfBot(0), m.LevelOfBot(1), m.LevelOfBot(2), m.LevelOfBot(3)}),
              std::vector<int32_t>({1, 3, 5, 1}));
    // A single level serves every index, even 7 in a room with three bots.
    EXPECT_EQ(p.config.rooms[0].LevelOfBot(7), 5);

    Parsed timing =
        Parse({"--countdown", "2.5", "--pause", "0", "--heartbeat", "0.5", "--chat-limit", "3/10",
               "--cast-limit", "12", "--connections-per-address", "4",             "--watchers", "2", "--record", "/var/lib/mivara/replays", "--list-server",
               "list.example.org:81", "--no-console"});
    // Seconds may be fractions, and a pause of 0 is allowed, while a heartbeat of 0 is refused in
    // the next test. The value 3/10 is kept as two numbers, 3 lines and 10 seconds, not as a rate.
    ASSERT_TRUE(timing.ok) << timing.error;
    EXPECT_DOUBLE_EQ(timing.config.countdownSeconds, 2.5);
    EXPECT_DOUBLE_EQ(timing.config.pauseSeconds, 0);
    EXPECT_DOUBLE_EQ(timing.config.heartbeatSeconds, 0.5);
    EXPECT_EQ(timing.config.chatLines, 3);
    EXPECT_DOUBLE_EQ(timing.config.chatSeconds, 10);
    EXPECT_EQ(timing.config.castsPerSecond, 12);
    EXPECT_EQ(timing.config.connectionsPerAddress, 4);
    EXPECT_EQ(timing.config.watchers, 2);
    EXPECT_EQ(timing.config.recordFolder, "/var/lib/mivara/replays");
    EXPECT_EQ(timing.config.listServer, "list.example.org:81");
    EXPECT_FALSE(timing.config.console);
    EXPECT_TRUE(Parse({"--help"}).help);
}

// Several cases sit right at a limit: 17 tables is one more than the 16 accepted from the INI file
// below, and 65536 is one past the highest port. Port 65535 with two rooms fails because the
// second room would need 65536. The value nan is there because it compares false with any bound,
// so a check for "less than 0" alone would let it through. "1,,3" and "3," each hold an empty
// level.
TEST(ServerOptions, BadValuesAreRefusedWithTheOption) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--rooms", "0"},
                                               {"--rooms", "x"},
                                               {"--tables", "1"},
                                               {"--tables", "17"},
                                               {"--bots", "-1"},
                                               {"--bot-level", "6"},
                                               {"--bot-level", "1,,3"},
                                               {"--bot-level", "1,6"},
                                               {"--bot-level", "3,"},
                                               {"--sudden-death", "-5"},
                                               {"--port", "65536"},
                                               {"--countdown", "-1"},
                                               {"--countdown", "nan"},
                                               {"--heartbeat", "0"},
                                               {"--chat-limit", "5"},
                                               {"--chat-limit", "5/0"},
                                               {"--watchers", "17"},
                                               {"--list-server", "evil.org/path"},
                                               {"--name", ""},
                                               {"--rooms"},
                                               {"--dance"},
                                               {"--rooms=2", "extra"},
                                               {"--bots="},
                                               {"--port", "65535", "--rooms", "2"},
                                               {"--config", "/nonexistent/mivara.ini"}}) {
        // Only the presence of an error text is asked for here; the next test pins the wording of
        // three such errors.
        Parsed p = Parse(args);
        EXPECT_FALSE(p.ok) << args[0];
        EXPECT_FALSE(p.error.empty()) << args[0];
    }
}

TEST(ServerOptions, ValuesMayFollowAnEqualsSignAndOptionsMayBeShortened) {
    // --priv stands for --private, the one option among those used here that begins that way.
    Parsed p = Parse({"--rooms=2", "--tables=4", "--priv", "--name=Cup"});
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.config.rooms.size(), 2u);
    EXPECT_EQ(p.config.rooms[1].name, "Cup 2");
    EXPECT_EQ(p.config.rooms[1].tables, 4);
    EXPECT_FALSE(p.config.rooms[1].listed);
    // Read twice in one process, as the tests do: each reading starts afresh.
    EXPECT_EQ(Parse({"--rooms=3"}).config.rooms.size(), 3u);
    // The messages are compared whole, so they are part of what the parser promises: the option,
    // the value where there is one, and no program name in front.
    EXPECT_EQ(Parse({"--rooms", "x"}).error, "bad value for --rooms: x");
    EXPECT_EQ(Parse({"--rooms"}).error, "--rooms needs a value");
    EXPECT_EQ(Parse({"--dance"}).error, "unknown option --dance");
}

TEST(ServerOptions, TheIniFileGivesRoomsAndTheCommandLineOverridesIt) {
    TempFolder folder;
    const std::string path = folder / "server.ini";
    // The stream is a temporary that dies at the semicolon, which flushes and closes the file
    // before Parse opens it. A named stream would still be open then, perhaps with text in its
    // buffer. Room settings under [server] serve as defaults for the rooms that follow.
    std::ofstream(path) << "; a community's rooms\n"
                           "[server]\n"
                           "list_server = list.example.org\n"
                           "first_port = 26000\n"
                           "countdown = 5\n"
                           "bots = 2\n"
                           "bot_level = 1\n"
                           "[room Friday night]\n"
                           "tables = 16\n"
                           "[room]\n"
                           "name = Beginners\n"
                           "port = 26100\n"
                           "bots = 4\n"
                           "public = no\n"
                           "[room Third]\n";
    // The pause is missing from the file and the countdown from the command line, so the result
    // has to merge both sources.
    Parsed p = Parse({"--config", path, "--pause", "1"});
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.config.rooms.size(), 3u);
    EXPECT_EQ(p.config.listServer, "list.example.org");
    EXPECT_DOUBLE_EQ(p.config.countdownSeconds, 5);
    EXPECT_DOUBLE_EQ(p.config.pauseSeconds, 1);
    // A room's name comes from its section header, or from a name key when the header is a bare
    // [room].
    EXPECT_EQ(p.config.rooms[0].name, "Friday night");
    EXPECT_EQ(p.config.rooms[0].tables, 16);
    EXPECT_EQ(p.config.rooms[0].port, 26000);
    // Friday night sets no bots and takes the 2 from [server]; Beginners sets its own 4 but still
    // takes the bot level 1 from there.
    EXPECT_EQ(p.config.rooms[0].bots, 2);
    EXPECT_EQ(p.config.rooms[1].name, "Beginners");
    EXPECT_EQ(p.config.rooms[1].port, 26100);
    EXPECT_EQ(p.config.rooms[1].bots, 4);
    EXPECT_EQ(p.config.rooms[1].botLevel, 1);
    EXPECT_FALSE(p.config.rooms[1].listed);
    // Counting from first_port would give 26000 + 2 = 26002. The count goes on from the previous
    // room instead: 26100 + 1.
    EXPECT_EQ(p.config.rooms[2].port, 26101);  // after the one before it
    // Room options on the command line change every room of the file.
    EXPECT_EQ(Parse({"--config", path, "--tables", "3"}).config.rooms[1].tables, 3);

    // Port mapping: on unless the file or the command line turns it off.
    EXPECT_TRUE(p.config.portMapping);
    EXPECT_FALSE(Parse({"--config", path, "--no-port-mapping"}).config.portMapping);
    // Opening the file again empties it, so nothing of the rooms above is left for this parse.
    std::ofstream(path) << "[server]\nport_mapping = no\n";
    EXPECT_FALSE(Parse({"--config", path}).config.portMapping);
    std::ofstream(path) << "[server]\nport_mapping = yes\n";
    // The file says yes and the option says no: the option wins, as it does for room settings.
    EXPECT_FALSE(Parse({"--config", path, "--no-port-mapping"}).config.portMapping);

    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"[server]\nlist_server = a b\n", "server.ini:2: bad or unknown list_server"},
        {"[server]\ncolour = blue\n", "server.ini:2: bad or unknown colour"},
        {"[rooms]\nname = x\n", "server.ini:2: unknown section [rooms]"},
        {"[room A]\ntables = 40\n", "server.ini:2: bad or unknown tables"},
        {"[room A]\n[room A]\ntables = 4\n", "server.ini:2: [room A] twice"},
        {"[server]\nthis is no setting\n", "server.ini:2: "},
        {"[room A]\nport = 26000\n[room B]\nport = 26000\n", "two rooms on port 26000"},
    };
    for (const Bad& b : bad) {
        std::ofstream(path) << b.text;
        Parsed q = Parse({"--config", path});
        EXPECT_FALSE(q.ok) << b.text;
        EXPECT_NE(q.error.find(b.error), std::string::npos) << q.error;
    }
}

TEST(ServerOptions, HelpExplainsEveryOptionAndTheIniFile) {
    const std::string help = ServerHelpText();
    // The list mixes options, INI keys, console commands and a signal. The search is for plain
    // substrings, so the help may be reworded freely as long as each of these stays in one piece.
    for (const char* option : {"--rooms",      "--name",
                               "--tables",     "--port",
                               "--bots",       "--bot-level",
                               "--private",    "--countdown",
                               "--pause",      "--list-server",
                               "--heartbeat",  "--chat-limit",
                               "--cast-limit", "--connections-per-address", "--watchers", "--record",
                               "--config",     "--no-console", "--no-port-mapping", "port_mapping",
                               "--help",       "status",
                               "say TEXT",     "kick NAME",
                               "start ROOM",   "quit",
                               "SIGTERM",      "[room NAME]",
                               "first_port"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// Every flood limit of the game server and the transport is a setting: by option, by INI
// key, and refused when it is no limit.
TEST(ServerOptions, EveryFloodLimitCanBeGivenAndABadOneIsRefused) {
    Parsed p = Parse({"--table-request-limit", "2/4", "--piece-request-limit", "3/3", "--snapshot-limit", "10/5",
                      "--spell-piece-limit", "30/1", "--link-notice-limit", "4/8", "--join-limit", "8/2",
                      "--address-chat-lines", "7", "--silent-seat", "9", "--earned-casts", "no",
                      "--pending-handshakes", "3", "--cookie-after", "0", "--seats-per-address", "1",
                      "--kick-ban", "60"});
    ASSERT_TRUE(p.ok) << p.error;
    // A limit written as count/seconds becomes a burst and a rate: 2/4 gives a burst of 2 and 2 /
    // 4 = 0.5 per second, 10/5 gives 10 and 2 per second.
    const ServerLimits& l = p.config.limits;
    EXPECT_EQ(l.tableRequestBurst, 2);
    EXPECT_DOUBLE_EQ(l.tableRequestsPerSecond, 0.5);
    EXPECT_EQ(l.pieceRequestBurst, 3);
    EXPECT_EQ(l.snapshotBurst, 10);
    EXPECT_DOUBLE_EQ(l.snapshotsPerSecond, 2);
    EXPECT_EQ(l.spellPieceBurst, 30);
    EXPECT_DOUBLE_EQ(l.linkNoticesPerSecond, 0.5);
    EXPECT_EQ(l.addressChatLines, 7u);
    // Given in seconds, kept in milliseconds: 9 becomes 9000.
    EXPECT_EQ(l.silentSeatMs, 9000u);
    EXPECT_FALSE(l.earnedCastsOnly);
    // The settings end up in three places: the server's limits, the transport, and each room for
    // seats and kick bans.
    EXPECT_EQ(p.config.transport.joinBurst, 8);
    EXPECT_DOUBLE_EQ(p.config.transport.joinsPerSecond, 4);
    EXPECT_EQ(p.config.transport.pendingPerAddress, 3u);
    // Zero is a proper value here, unlike the zero count or zero seconds refused below.
    EXPECT_EQ(p.config.transport.cookieThreshold, 0u);
    EXPECT_EQ(p.config.rooms[0].seatsPerAddress, 1);
    EXPECT_EQ(p.config.rooms[0].kickBanSeconds, 60);

    // Each entry has exactly two strings, which the loop body relies on. A period of 0, as in 4/0,
    // could not give a rate, and a bare 5 has no period at all.
    for (const std::vector<const char*>& bad :
         std::vector<std::vector<const char*>>{{"--snapshot-limit", "0/5"}, {"--snapshot-limit", "5"},
                                               {"--join-limit", "4/0"}, {"--silent-seat", "-1"},
                                               {"--seats-per-address", "17"}, {"--earned-casts", "maybe"}}) {
        EXPECT_FALSE(Parse({bad[0], bad[1]}).ok) << bad[0] << " " << bad[1];
    }
    // Two INI keys are looked for besides the options, spelled with underscores as the file wants
    // them.
    const std::string help = ServerHelpText();
    for (const char* option : {"--seats-per-address", "--kick-ban", "--address-chat-lines", "--table-request-limit",
                               "--piece-request-limit", "--snapshot-limit", "--spell-piece-limit",
                               "--link-notice-limit", "--join-limit", "--silent-seat", "--earned-casts",
                               "--pending-handshakes", "--cookie-after", "seats_per_address", "kick_ban"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}
