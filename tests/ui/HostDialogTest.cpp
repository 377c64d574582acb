/*
 * Drives the host dialog through its fields, Accept and Cancel without drawing it, and compares
 * what reaches CSettings and the context's log of ends and command numbers. A dialog takes its
 * opening values from the settings it is given, so the tests store first and construct afterwards.
 * Some open the ini file again with a second CSettings to see what was really written. The rule
 * for the number of players is tried alone first, then through the dialog; the player's name is
 * tried through StoredPlayerName and the name field together.
 */
#include <gtest/gtest.h>

#include "CHostDialog.h"
#include "PlayerName.h"
#include "CSettings.h"
#include "UiTestSupport.h"

namespace {

TEST(HostDialog, TypedPlayerCountRule) {
    // A number outside 2 to 16 falls back to 2 and is not moved to the nearest end, so 17 gives 2,
    // not 16. Spaces around the number are accepted, letters after it are not, and a number too
    // long for an int must not wrap into the range.
    const std::pair<const char*, int> cases[] = {
        {"5", 5},  {"12", 12}, {"16", 16}, {"2", 2},   {"17", 2},     {"40", 2},
        {"1", 2},  {"0", 2},   {"", 2},    {"abc", 2}, {"4x", 2},     {"-3", 2},
        {" 8 ", 8}, {"99999999999999999999", 2},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(TypedPlayerCount(text), expected) << text;
}

TEST(HostDialog, UpDownWalksTheListAndStopsAtItsEnds) {
    CScratchFolder folder("host-updown");
    CSettings settings(folder.File("settings.ini"));
    CHostDialog dialog(settings, "games.example.org");
    EXPECT_EQ(dialog.PlayersField(), "2");
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        dialog.StepPlayers(+1);
        shown.push_back(dialog.PlayersField());
    }
    // The steps are 2, 3, 4, 8 and 16, so the fifth step up stays on 16. Of the six steps down,
    // four lead back to 2 and two change nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "4", "8", "16", "16"}));
    for (int i = 0; i < 6; ++i) dialog.StepPlayers(-1);
    EXPECT_EQ(dialog.PlayersField(), "2");
}

TEST(HostDialog, LeavingTheNumberFieldAppliesTheRule) {
    CScratchFolder folder("host-focus");
    CSettings settings(folder.File("settings.ini"));
    CHostDialog dialog(settings, "games.example.org");
    // Writing to the field is like typing: the text stays as it is until the commit applies the
    // rule. A 5 then survives although the arrows never stop on it.
    dialog.PlayersField() = "17";
    dialog.CommitPlayersField();
    EXPECT_EQ(dialog.PlayersField(), "2");
    dialog.PlayersField() = "5";
    dialog.CommitPlayersField();
    EXPECT_EQ(dialog.PlayersField(), "5");
}

TEST(HostDialog, OpensWithTheStoredEntriesOrTheirDefaults) {
    CScratchFolder folder("host-open");
    CSettings settings(folder.File("settings.ini"));
    {
        CHostDialog first(settings, "games.example.org");
        EXPECT_EQ(first.NameField(), "Player");
        EXPECT_EQ(first.SessionField(), "My game");
        EXPECT_FALSE(first.SubmitBox());
        EXPECT_EQ(first.SubmitLabel(), "Submit game on games.example.org");
    }
    // Keys are found whatever their case: this one is written as Name further down.
    settings.SetString("name", "Ana");
    settings.SetString("SessionName", "Friday");
    settings.SetInt("submit", 1);
    CHostDialog second(settings, "games.example.org");
    EXPECT_EQ(second.NameField(), "Ana");
    EXPECT_EQ(second.SessionField(), "Friday");
    EXPECT_TRUE(second.SubmitBox());
}

TEST(HostDialog, HostStoresTheValuesThenAsksToHost) {
    struct Case {
        const char* typed;
        int tables;
    };
    for (const Case c : {Case{"5", 5}, Case{"40", 2}, Case{"16", 16}}) {
        SCOPED_TRACE(c.typed);
        // A new folder for each case, so that no value stored by the case before can satisfy the
        // checks.
        CScratchFolder folder("host-ok");
        CSettings settings(folder.File("settings.ini"));
        CHostDialog dialog(settings, "games.example.org");
        dialog.NameField() = "Bob";
        dialog.SessionField() = "Bob's & co";
        dialog.PlayersField() = c.typed;  // still in the field: Enter presses Host
        dialog.SubmitBox() = true;
        CRecordingContext context;
        dialog.Accept(context);
        dialog.Cancel(context);  // nothing after the dialog has ended
        // The late Cancel must add neither a second end nor its own command 2.
        EXPECT_EQ(context.log, (std::vector<std::string>{"end", "6"}));
        // The field was never committed, so Accept has to apply the rule itself; the typed 40 is
        // stored as 2.
        EXPECT_EQ(settings.TableCount(), c.tables);
        EXPECT_EQ(settings.PlayerName(), "Bob");
        EXPECT_EQ(settings.SessionName(), "Bob's & co");
        EXPECT_TRUE(settings.Submit());

        // A second object reads the file, which shows that Accept wrote to disk and not just to
        // the settings in memory.
        CSettings reread(folder.File("settings.ini"));
        EXPECT_EQ(reread.GetString("Player Name", ""), "Bob") << "the one name the game uses";
        EXPECT_EQ(reread.GetString("SessionName", ""), "Bob's & co");
        EXPECT_EQ(reread.GetInt("submit", 0), 1);
    }
}

TEST(HostDialog, CancelStoresNothingAndGoesBack) {
    CScratchFolder folder("host-cancel");
    CSettings settings(folder.File("settings.ini"));
    CHostDialog dialog(settings, "games.example.org");
    dialog.NameField() = "Bob";
    dialog.PlayersField() = "8";
    CRecordingContext context;
    dialog.Cancel(context);
    EXPECT_EQ(context.log, (std::vector<std::string>{"end", "2"}));
    EXPECT_EQ(settings.GetString("Name", "none"), "none");
    // Without a stored count TableCount gives 1, although the dialog's field opens on 2. The 8
    // typed above must not show up here.
    EXPECT_EQ(settings.TableCount(), 1);
}

}  // namespace

TEST(PlayerName, OneNameForEveryGameTakenFromWhereItWasKept) {
    struct Case {
        const char* playerName;  // "Player Name", or null when not stored
        const char* hostName;    // "Name" of older versions, or null
        const char* expected;
    };
    // A stored Player Name wins unless it is TestPlayer, then comes Name, then the word Player.
    // The result is at most 13 bytes long: Alexandra-Kon has exactly 13, while seven two-byte
    // letters make 14 bytes and are cut to six, 12 bytes, because a 13th would split the seventh.
    const Case cases[] = {
        {nullptr, nullptr, "Player"},
        {"TestPlayer", nullptr, "Player"},  // the old default is no name of the player's
        {"TestPlayer", "Ana", "Ana"},
        {nullptr, "Ana", "Ana"},
        {"Bob", "Ana", "Bob"},
        {"Alexandra-Konstantinova", nullptr, "Alexandra-Kon"},  // what the wire carries
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", nullptr,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},  // never half a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CScratchFolder folder("player-name");
        CSettings settings(folder.File("settings.ini"));
        // A null leaves the key out of the file altogether, which is not the same as storing an
        // empty name.
        if (c.playerName) settings.SetString("Player Name", c.playerName);
        if (c.hostName) settings.SetString("Name", c.hostName);
        EXPECT_EQ(StoredPlayerName(settings), c.expected);
        EXPECT_EQ(CHostDialog(settings, "").NameField(), c.expected);
    }
}

TEST(HostDialog, TheNumberOfPlayersHostedLastComesBack) {
    CScratchFolder folder("host-players");
    CSettings settings(folder.File("settings.ini"));
    {
        CHostDialog dialog(settings, "");
        dialog.PlayersField() = "5";
        CRecordingContext context;
        dialog.Accept(context);
    }
    CHostDialog again(settings, "");
    EXPECT_EQ(again.PlayersField(), "5");
    // 5 is not among the steps 2, 3, 4, 8 and 16; going up from it must lead to 8, not to 6 and
    // not back to 3.
    again.StepPlayers(+1);
    EXPECT_EQ(again.PlayersField(), "8") << "the arrows step on from the nearest step";
}
