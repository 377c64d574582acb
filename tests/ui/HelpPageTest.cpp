/*
 * Checks the installed help page twice, as raw HTML against the spell table and as the sections
 * and blocks ReadHelpPage makes of it, and then tries the reader on a missing and a malformed
 * page. The first two tests need help/index.html under MIVARA_RUNTIME_DIR; the third writes its
 * own page into a scratch folder. CHelpDialog comes in at the end, where a missing page must leave
 * it without sections but still naming the path it looked for.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CHelpDialog.h"
#include "HelpPage.h"
#include "SpellCatalogue.h"
#include "UiTestSupport.h"

namespace {

// An unreadable file gives an empty string, because nothing is inserted from its buffer; the
// caller has to test for that.
std::string ReadHelpFile() {
    std::ifstream in(std::string(MIVARA_RUNTIME_DIR) + "/help/index.html");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The help page is written by hand: it must keep up with the spell catalogue.
TEST(HelpPage, IsInstalledAndNamesEverySpell) {
    const std::string page = ReadHelpFile();
    ASSERT_FALSE(page.empty()) << "help/index.html missing beside the program";
    for (const SpellInfo& spell : SpellTable()) {
        // The search is for exact markup: the cells for name, tier and kind must follow each other
        // with no space or line break, so reformatting the table by hand fails here even when its
        // facts are right.
        const std::string cell = std::string("<td>") + spell.name + "</td><td>" +
                                 std::to_string(spell.tier) + "</td><td class=\"" +
                                 (spell.offensive ? "off" : "def") + "\">";
        EXPECT_NE(page.find(cell), std::string::npos) << spell.name;
    }
}

// What the help inside the game reads of the installed page: the sections a player looks
// for, the keys' table with its headings, the marks and entities as plain text.
TEST(HelpPage, ReadsIntoSectionsParagraphsListsAndTables) {
    const std::vector<HelpSection> sections =
        ReadHelpPage(std::string(MIVARA_RUNTIME_DIR) + "/help/index.html");
    auto find = [&](const std::string& title) -> const HelpSection* {
        for (const HelpSection& s : sections)
            if (s.title == title) return &s;
        return nullptr;
    };
    for (const char* title : {"How to play", "Keys", "Spells"}) EXPECT_NE(find(title), nullptr) << title;
    const HelpSection* keys = find("Keys");
    ASSERT_NE(keys, nullptr);
    const HelpBlock* table = nullptr;
    for (const HelpBlock& b : keys->blocks)
        if (b.kind == HelpBlock::Kind::Table && !table) table = &b;
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->headerRow);
    // Row 0 is the heading row itself, so the first key is in row 1.
    EXPECT_EQ(table->rows[0], (std::vector<std::string>{"Key", "What it does"}));
    EXPECT_EQ(table->rows[1][0], "\u2190 \u2192");  // &larr; &rarr;
    EXPECT_EQ(table->rows[1][1], "move the piece left or right");
    const HelpSection* network = find("Hosting and joining a network game");
    ASSERT_NE(network, nullptr);
    ASSERT_GE(network->blocks.size(), 3u);
    EXPECT_EQ(network->blocks[0].kind, HelpBlock::Kind::Heading);
    EXPECT_EQ(network->blocks[1].kind, HelpBlock::Kind::Item);
    EXPECT_EQ(network->blocks[1].marker, "1.");
    // With a start position of 0, rfind can match at the beginning alone, which makes this a
    // prefix test.
    EXPECT_EQ(network->blocks[1].text.rfind("Main menu \u2192 Multiplayer", 0), 0u) << network->blocks[1].text;
}

TEST(HelpPage, AMissingOrOddPageGivesWhatItCan) {
    EXPECT_TRUE(ReadHelpPage("/nonexistent/help/index.html").empty());
    CScratchFolder folder("odd-help");
    // Text before any heading, an unclosed paragraph, a table without rows.
    WriteFile(folder.File("help/index.html"), "<p>Before  any\n heading<h2>Two</h2><p>open<table></table>");
    const std::vector<HelpSection> sections = ReadHelpPage(folder.File("help/index.html"));
    // The text before the heading gets a section of its own, so a single heading yields two.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].blocks[0].text, "Before any heading");
    EXPECT_EQ(sections[1].title, "Two");
    // The paragraph ends at the table, and a table without rows leaves no block.
    ASSERT_EQ(sections[1].blocks.size(), 1u);
    EXPECT_EQ(sections[1].blocks[0].text, "open");
    CHelpDialog missing("/nonexistent");
    EXPECT_TRUE(missing.Sections().empty());
    EXPECT_EQ(missing.PagePath(), "/nonexistent/help/index.html");
}

}  // namespace
