/*
 * Turns an HTML file into a flat list of titled sections by way of libxml2's HTML parser.
 * ReadHelpPage owns the parsed tree and hands its root to CReader, whose Walk visits the elements
 * in document order and appends each block to the section opened last. Elements without a rule of
 * their own are descended into, so wrappers such as body or div vanish while the headings,
 * paragraphs, lists and tables inside them stay. Text lying directly in such a wrapper is not
 * taken.
 */
#include "HelpPage.h"

#include <libxml/HTMLparser.h>

#include <cstring>
#include <memory>

namespace {

bool Named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The text under a node, its runs of white space made single spaces, trimmed.
std::string TextOf(const xmlNode* node) {
    // libxml2 returns a fresh copy that the caller must release with xmlFree; it can be null,
    // which the loop below checks for.
    std::unique_ptr<xmlChar, void (*)(void*)> raw(xmlNodeGetContent(node), xmlFree);
    std::string text;
    bool space = false;
    for (const xmlChar* c = raw.get(); c && *c; ++c) {
        if (*c == ' ' || *c == '\n' || *c == '\t' || *c == '\r') {
            // A space is only remembered here and written before the next visible character, so
            // none is left at either end: "  a \n b " becomes "a b".
            space = !text.empty();
            continue;
        }
        if (space) text += ' ';
        space = false;
        text += static_cast<char>(*c);
    }
    return text;
}

class CReader {
public:
    std::vector<HelpSection> sections;

    void Walk(const xmlNode* node) {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) continue;
            if (Named(node, "head") || Named(node, "style") || Named(node, "script")) continue;
            if (Named(node, "h1") || Named(node, "h2")) {
                sections.push_back({TextOf(node), {}});
            } else if (Named(node, "h3") || Named(node, "h4")) {
                Add(HelpBlock::Kind::Heading, TextOf(node));
            } else if (Named(node, "p") || Named(node, "pre")) {
                Add(HelpBlock::Kind::Paragraph, TextOf(node));
            } else if (Named(node, "ul") || Named(node, "ol")) {
                int number = 0;
                for (const xmlNode* li = node->children; li; li = li->next) {
                    if (!Named(li, "li")) continue;
                    Add(HelpBlock::Kind::Item, TextOf(li));
                    Current().blocks.back().marker =
                        Named(node, "ol") ? std::to_string(++number) + "." : "-";
                }
            } else if (Named(node, "table")) {
                Table(node);
            } else {
                Walk(node->children);
            }
        }
    }

private:
    HelpSection& Current() {
        // A block that comes before any h1 or h2 still needs a home, so a section is made for it.
        // The reference holds only until the next section is added.
        if (sections.empty()) sections.push_back({"Mivara", {}});
        return sections.back();
    }
    void Add(HelpBlock::Kind kind, std::string text) {
        if (text.empty()) return;
        HelpBlock block;
        block.kind = kind;
        block.text = std::move(text);
        Current().blocks.push_back(std::move(block));
    }
    // Rows may sit in a tbody or thead; cells are th or td.
    void Rows(const xmlNode* node, HelpBlock& table) {
        for (; node; node = node->next) {
            if (Named(node, "tr")) {
                std::vector<std::string> cells;
                bool headings = true;
                for (const xmlNode* cell = node->children; cell; cell = cell->next) {
                    if (!Named(cell, "td") && !Named(cell, "th")) continue;
                    headings = headings && Named(cell, "th");
                    cells.push_back(TextOf(cell));
                }
                if (cells.empty()) continue;
                // Only the first row kept decides, and only if every cell in it is a th: a row of
                // th, td leaves headerRow false.
                if (table.rows.empty()) table.headerRow = headings;
                table.rows.push_back(std::move(cells));
            } else if (node->type == XML_ELEMENT_NODE) {
                Rows(node->children, table);
            }
        }
    }
    void Table(const xmlNode* node) {
        HelpBlock table;
        table.kind = HelpBlock::Kind::Table;
        Rows(node->children, table);
        if (!table.rows.empty()) Current().blocks.push_back(std::move(table));
    }
};

}  // namespace

std::vector<HelpSection> ReadHelpPage(const std::string& path) {
    const int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(htmlReadFile(path.c_str(), "UTF-8", options),
                                                     xmlFreeDoc);
    if (!doc) return {};
    CReader reader;
    // A document without a root gives null here, which ends Walk's loop at once and leaves the
    // sections empty.
    reader.Walk(xmlDocGetRootElement(doc.get()));
    return reader.sections;
}
