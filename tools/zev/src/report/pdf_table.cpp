#include "report/pdf_table.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zev::cli::reporting::pdf {

namespace {

constexpr double tableSize = 8.5;  // pt, the largest the tables are set at
constexpr double smallestTableSize = 5.5;
constexpr double captionSize = 10.5;  // pt, a table's caption
constexpr double cellPadding = 3.5;   // pt, each side

constexpr Color headingFill{0.91, 0.93, 0.97};
constexpr Color stripeFill{0.97, 0.97, 0.97};

using TabsPtr = std::unique_ptr<PangoTabArray, decltype(&pango_tab_array_free)>;

double totalWidth(const std::vector<double> &widths)
{
    double s = 0;
    for (double v : widths)
        s += v;
    return s;
}

// How the table is set: its size, the widths of its columns and the height of its heading.
struct TableLayout {
    double size;  // pt
    std::vector<double> widths;
    double headingHeight;  // pt, the headings' words, without the units under them
    double unitHeight() const { return size * 1.45; }
    double rowHeight() const { return size * 1.5; }
};

// Widths of the columns at `size`: the widest cell of each and the longest word of its heading.
// Only the cells longest in bytes are measured, a few of each column, so that a table of many
// thousand rows is sized in a few measurements per column.
std::vector<double> columnWidths(PdfText &text, const Table &t, double size)
{
    constexpr std::size_t measuredPerColumn = 24;
    std::vector<double> widths;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        std::size_t longest = t.columns[c].unit.size();
        for (const auto &row : t.rows)
            longest = std::max(longest, row[c].size());
        double w = text.measure(t.columns[c].unit, size * 0.95, false, -1).first;
        std::size_t measured = 0;
        for (const auto &row : t.rows)
            if (row[c].size() + 1 >= longest && measured++ < measuredPerColumn)
                w = std::max(w, text.measure(row[c], size, false, -1).first);
        std::string word;
        for (const char ch : t.columns[c].heading + " ") {
            if (ch == ' ') {
                w = std::max(w, text.measure(word, size, true, -1).first);
                word.clear();
            } else {
                word += ch;
            }
        }
        widths.push_back(w + 2 * cellPadding);
    }
    return widths;
}

// The largest size at which the table fits across `across` pt; at the smallest size, narrower
// columns whose headings wrap further.
TableLayout tableLayout(PdfText &text, const Table &t, double across)
{
    double size = tableSize;
    std::vector<double> widths = columnWidths(text, t, size);
    while (totalWidth(widths) > across && size > smallestTableSize) {
        size = std::max(size * across / totalWidth(widths), smallestTableSize);
        widths = columnWidths(text, t, size);
    }
    if (totalWidth(widths) > across)
        for (double &w : widths)
            w *= across / totalWidth(widths);
    double headingHeight = 0;
    for (std::size_t c = 0; c < t.columns.size(); ++c)
        headingHeight = std::max(
            headingHeight,
            text.measure(t.columns[c].heading, size, true, widths[c] - 2 * cellPadding).second);
    return {size, widths, headingHeight + cellPadding};
}

void drawHeading(PdfPages &pages, const Table &t, const TableLayout &l)
{
    cairo_t *cr = pages.cr();
    PdfText &text = pages.text();
    double x = margin;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        const double inside = l.widths[c] - 2 * cellPadding;
        cairo_rectangle(cr, x, pages.y(), l.widths[c], l.headingHeight + l.unitHeight());
        setColor(cr, headingFill);
        cairo_fill(cr);
        text.measure(t.columns[c].heading, l.size, true, inside);
        text.alignRight(t.columns[c].number);
        text.show(x + cellPadding, pages.y() + cellPadding, ink);
        text.measure(t.columns[c].unit, l.size * 0.95, false, inside);
        text.alignRight(t.columns[c].number);
        text.show(x + cellPadding, pages.y() + l.headingHeight + cellPadding * 0.3, ink);
        text.alignRight(false);
        x += l.widths[c];
    }
    pages.advance(l.headingHeight + l.unitHeight());
}

// Tab stops of the row layouts, from the first column's text: numbers end at their column's right
// edge, words start at its left.
TabsPtr tabStops(const Table &t, const TableLayout &l)
{
    TabsPtr tabs(pango_tab_array_new(static_cast<int>(t.columns.size()) - 1, FALSE),
                 pango_tab_array_free);
    double columnLeft = 0;
    for (std::size_t c = 1; c < t.columns.size(); ++c) {
        columnLeft += l.widths[c - 1];
        const double stop =
            t.columns[c].number ? columnLeft + l.widths[c] - 2 * cellPadding : columnLeft;
        pango_tab_array_set_tab(tabs.get(), static_cast<int>(c) - 1,
                                t.columns[c].number ? PANGO_TAB_RIGHT : PANGO_TAB_LEFT,
                                static_cast<int>(stop * PANGO_SCALE));
    }
    return tabs;
}

// One layout per row, its cells placed by tab stops: a table of many thousand rows is laid out
// row by row, not cell by cell.
void drawRow(PdfPages &pages, const Table &t, const TableLayout &l, std::size_t r,
             PangoTabArray *tabs)
{
    cairo_t *cr = pages.cr();
    const double across = totalWidth(l.widths);
    if (r % 2 == 1) {
        cairo_rectangle(cr, margin, pages.y(), across, l.rowHeight());
        setColor(cr, stripeFill);
        cairo_fill(cr);
    }
    std::string line = t.rows[r].front();
    for (std::size_t c = 1; c < t.columns.size(); ++c)
        line += '\t' + t.rows[r][c];
    pages.text().showTabbed(line, l.size, tabs, margin + cellPadding, pages.y() + l.size * 0.22,
                            ink);
    pages.advance(l.rowHeight());
    cairo_move_to(cr, margin, pages.y());
    cairo_line_to(cr, margin + across, pages.y());
    setColor(cr, rule);
    cairo_set_line_width(cr, 0.3);
    cairo_stroke(cr);
}

// What each heading means, under the table.
void drawLegend(PdfPages &pages, const Table &t)
{
    if (t.legend.empty())
        return;
    const double size = 7.0;
    const double labelWidth = 70;
    PdfText &text = pages.text();
    for (const auto &[heading, meaning] : t.legend) {
        const double h = text.measure(meaning, size, false, pages.textWidth() - labelWidth).second;
        pages.needRoom(h + 1);
        text.measure(heading, size, true, labelWidth);
        text.show(margin, pages.y(), ink);
        text.measure(meaning, size, false, pages.textWidth() - labelWidth);
        text.show(margin + labelWidth, pages.y(), ink);
        pages.advance(h + 1);
    }
    pages.advance(10);
}

}  // namespace

double tableWidth(PdfText &text, const Table &t)
{
    return totalWidth(columnWidths(text, t, tableSize));
}

void drawTable(PdfPages &pages, const Table &t)
{
    const TableLayout l = tableLayout(pages.text(), t, pages.textWidth());
    // The caption stays with the heading and the first rows.
    const double captionHeight =
        t.caption.empty()
            ? 0
            : pages.text().measure(t.caption, captionSize, true, pages.textWidth()).second +
                  captionSize * 0.6;
    pages.needRoom(captionHeight + l.headingHeight + l.unitHeight() + 3 * l.rowHeight());
    if (!t.caption.empty())
        paragraph(pages, t.caption, captionSize, true, ink);
    drawHeading(pages, t, l);
    const TabsPtr tabs = tabStops(t, l);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (pages.y() + l.rowHeight() > pages.bottom()) {
            pages.next();
            drawHeading(pages, t, l);
        }
        drawRow(pages, t, l, r, tabs.get());
    }
    pages.advance(6);
    drawLegend(pages, t);
}

}  // namespace zev::cli::reporting::pdf
