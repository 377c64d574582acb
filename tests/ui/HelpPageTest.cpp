/*
 * Looks up each entry of the spell table in the raw HTML of the installed help page, so a changed
 * name, tier or kind fails until the page is edited to match.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SpellCatalogue.h"

namespace {

std::string ReadHelpPage() {
    std::ifstream in(std::string(MIVARA_RUNTIME_DIR) + "/help/index.html");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The help page is written by hand: it must keep up with the spell catalogue.
TEST(HelpPage, IsInstalledAndNamesEverySpell) {
    const std::string page = ReadHelpPage();
    ASSERT_FALSE(page.empty()) << "help/index.html missing beside the program";
    for (const SpellInfo& spell : SpellTable()) {
        // The match is literal: extra whitespace or another attribute between these cells in the
        // page makes the search fail.
        const std::string cell = std::string("<td>") + spell.name + "</td><td>" +
                                 std::to_string(spell.tier) + "</td><td class=\"" +
                                 (spell.offensive ? "off" : "def") + "\">";
        EXPECT_NE(page.find(cell), std::string::npos) << spell.name;
    }
}

}  // namespace
