#pragma once
#include <string>
#include <vector>

// The help page (help/index.html, written by hand) read into what the in-game help draws:
// a section for the title and each second-level heading, each a run of blocks. Inline marks
// (bold, keys, code) are kept as plain text; the style sheet and scripts are dropped.
struct HelpBlock {
    enum class Kind { Heading, Paragraph, Item, Table };
    Kind kind = Kind::Paragraph;
    std::string text;                          // a heading, a paragraph or a list item
    std::string marker;                        // a list item's "1." or bullet
    std::vector<std::vector<std::string>> rows;  // a table's cells, row by row
    bool headerRow = false;                    // the table's first row are its headings
};

struct HelpSection {
    std::string title;
    std::vector<HelpBlock> blocks;
};

// The sections of the page at `path`; empty when it cannot be read.
std::vector<HelpSection> ReadHelpPage(const std::string& path);
