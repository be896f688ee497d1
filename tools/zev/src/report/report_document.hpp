// A design report as content, before it is laid out: sections of paragraphs, headings, fact
// lists, tables, figures, fixed-width blocks and the cover's signature block. The HTML and the PDF writers lay out this one
// document, so that both say the same.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

typedef struct _cairo cairo_t;

namespace zev::cli::reporting {

struct Paragraph {
    std::string text;
    bool warning = false;  // set off: a refusal, a finding
};

// A heading inside a section: level 1 under the section's title, level 2 under that.
struct Heading {
    std::string text;
    int level = 1;
};

// Text shown as written, in a fixed-width face, line for line: equations, procedures.
struct CodeBlock {
    std::string text;
};

// Label and value pairs: the cover and the criteria.
struct Facts {
    std::vector<std::pair<std::string, std::string>> rows;
};

// The seal and signature block of the cover: who signs and for whom, an empty square for the
// seal and a line for the signature. A line left empty is not shown.
struct Signature {
    std::string engineer;
    std::string license;
    std::string firm;
    std::string date;
};

struct Column {
    std::string heading;
    std::string unit;  // empty for words and ratios
    bool number;       // right-aligned
};

struct Table {
    std::string caption;
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    // What each heading means, in column order, for the legend under the table.
    std::vector<std::pair<std::string, std::string>> legend;
};

// A drawing: `draw` paints it over (0, 0) to (width, height) in the units it is given.
struct Figure {
    std::string id;  // unique in the document: "plan", "profile-2"
    std::string caption;
    double aspect;  // width / height
    std::function<void(cairo_t *, double width, double height)> draw;
};

using Block = std::variant<Paragraph, Facts, Table, Figure, Heading, CodeBlock, Signature>;

struct Section {
    std::string id;  // anchor and bookmark name
    std::string title;
    bool landscape = false;  // printed across a landscape page: wide tables, profiles
    // Printed on tabloid paper (11 × 17 in, landscape) where its tables are wider than a letter
    // landscape page at the tables' size: the computation sheet.
    bool tabloid = false;
    std::vector<Block> blocks;
};

struct Document {
    std::string title;
    std::string subject;  // one line under the title
    std::vector<Section> sections;
};

}  // namespace zev::cli::reporting
