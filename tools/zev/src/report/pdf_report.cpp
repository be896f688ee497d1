#include "report/pdf_report.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include <cairo-pdf.h>
#include <cairo.h>
#include <fmt/format.h>
#include <pango/pangocairo.h>

#include "base/errors.hpp"
#include "drawing/plot_canvas.hpp"

namespace zev::cli::reporting {

namespace {

constexpr double letterShort = 612.0;  // pt, 8.5 in
constexpr double letterLong = 792.0;   // pt, 11 in
constexpr double margin = 40.0;        // pt
constexpr double footerHeight = 18.0;  // pt
constexpr const char *fontFamily = "DejaVu Sans";
constexpr double bodySize = 9.5;   // pt
constexpr double tableSize = 8.5;  // pt, the largest the tables are set at
constexpr double smallestTableSize = 5.5;
constexpr double captionSize = 10.5;  // pt, a table's caption
constexpr double cellPadding = 3.5;   // pt, each side

constexpr Color ink{0.10, 0.10, 0.10};
constexpr Color accent{0.10, 0.31, 0.61};
constexpr Color rule{0.72, 0.72, 0.72};
constexpr Color headingFill{0.91, 0.93, 0.97};
constexpr Color stripeFill{0.97, 0.97, 0.97};
constexpr Color warningFill{0.99, 0.93, 0.92};
constexpr Color warningBar{0.75, 0.22, 0.17};

using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

class Writer {
public:
    Writer(const Document &d, OutputFile &out)
        : doc_(d),
          out_(out),
          surface_(cairo_pdf_surface_create_for_stream(writeBytes, this, letterShort, letterLong),
                   cairo_surface_destroy),
          cr_(cairo_create(surface_.get()), cairo_destroy),
          layout_(pango_cairo_create_layout(cr_.get()), g_object_unref)
    {
        cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, d.title.c_str());
        cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_SUBJECT,
                                       d.subject.c_str());
        cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "zev report");
    }

    void write()
    {
        for (std::size_t k = 0; k < doc_.sections.size(); ++k) {
            const Section &s = doc_.sections[k];
            startPage(s.landscape);
            const std::string dest = fmt::format("name='{}'", s.id);
            cairo_tag_begin(cr_.get(), CAIRO_TAG_DEST, dest.c_str());
            if (k == 0) {
                paragraph(doc_.title, 20, true, accent);
                paragraph(doc_.subject, 11, false, ink);
                y_ += 8;
            } else {
                paragraph(s.title, 15, true, accent);
                cairo_move_to(cr_.get(), margin, y_);
                cairo_line_to(cr_.get(), width_ - margin, y_);
                setColor(cr_.get(), accent);
                cairo_set_line_width(cr_.get(), 1.5);
                cairo_stroke(cr_.get());
                y_ += 8;
            }
            cairo_tag_end(cr_.get(), CAIRO_TAG_DEST);
            const int outline = cairo_pdf_surface_add_outline(
                surface_.get(), CAIRO_PDF_OUTLINE_ROOT, s.title.c_str(),
                fmt::format("dest='{}'", s.id).c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
            for (const Block &b : s.blocks) {
                if (const auto *p = std::get_if<Paragraph>(&b))
                    p->warning ? warning(p->text)
                               : (paragraph(p->text, bodySize, false, ink), void());
                else if (const auto *f = std::get_if<Facts>(&b))
                    facts(*f);
                else if (const auto *t = std::get_if<Table>(&b))
                    table(*t);
                else if (const auto *g = std::get_if<Figure>(&b))
                    figure(*g, outline, s.blocks.size() > 2);
            }
            if (k == 0)
                contents();
        }
        footer();
        cr_.reset();
        cairo_surface_finish(surface_.get());
        if (failure_)
            std::rethrow_exception(failure_);
        if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
            throw OutputError(
                fmt::format("{}: cannot be written ({})", out_.shownName(),
                            cairo_status_to_string(cairo_surface_status(surface_.get()))));
    }

private:
    // cairo's stream callback: no exception may cross it, so the first is kept for write().
    static cairo_status_t writeBytes(void *closure, const unsigned char *data, unsigned int length)
    {
        auto *w = static_cast<Writer *>(closure);
        if (w->failure_)
            return CAIRO_STATUS_WRITE_ERROR;
        try {
            w->out_.write({reinterpret_cast<const char *>(data), length});
            return CAIRO_STATUS_SUCCESS;
        } catch (...) {
            w->failure_ = std::current_exception();
            return CAIRO_STATUS_WRITE_ERROR;
        }
    }

    double bottom() const { return height_ - margin - footerHeight; }
    double textWidth() const { return width_ - 2 * margin; }

    void startPage(bool landscape)
    {
        if (page_ > 0) {
            footer();
            cairo_show_page(cr_.get());
        }
        ++page_;
        landscape_ = landscape;
        width_ = landscape ? letterLong : letterShort;
        height_ = landscape ? letterShort : letterLong;
        cairo_pdf_surface_set_size(surface_.get(), width_, height_);
        y_ = margin;
    }

    void footer()
    {
        setFont(7.5, false);
        pango_layout_set_width(layout_.get(), -1);
        pango_layout_set_text(layout_.get(),
                              fmt::format("{}  ·  page {}", doc_.title, page_).c_str(), -1);
        int w, h;
        pango_layout_get_size(layout_.get(), &w, &h);
        setColor(cr_.get(), ink);
        cairo_move_to(cr_.get(), (width_ - w / double(PANGO_SCALE)) / 2, height_ - margin + 4);
        pango_cairo_show_layout(cr_.get(), layout_.get());
    }

    void setFont(double size, bool bold)
    {
        std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> fd(
            pango_font_description_new(), pango_font_description_free);
        pango_font_description_set_family(fd.get(), fontFamily);
        pango_font_description_set_absolute_size(fd.get(), size * PANGO_SCALE);
        pango_font_description_set_weight(fd.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout_.get(), fd.get());
    }

    // Lays out `text` `width` pt wide (unwrapped when negative); returns its size in pt.
    std::pair<double, double> measure(const std::string &text, double size, bool bold, double width)
    {
        setFont(size, bold);
        pango_layout_set_width(layout_.get(),
                               width < 0 ? -1 : static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout_.get(), text.c_str(), -1);
        int w, h;
        pango_layout_get_size(layout_.get(), &w, &h);
        return {w / double(PANGO_SCALE), h / double(PANGO_SCALE)};
    }

    // Shows the layout last measured with its top left at (x, y).
    void show(double x, double y, Color color)
    {
        setColor(cr_.get(), color);
        cairo_move_to(cr_.get(), x, y);
        pango_cairo_show_layout(cr_.get(), layout_.get());
    }

    void needRoom(double h)
    {
        if (y_ + h > bottom())
            startPage(landscape_);
    }

    void paragraph(const std::string &text, double size, bool bold, Color color)
    {
        const auto [w, h] = measure(text, size, bold, textWidth());
        needRoom(h);
        show(margin, y_, color);
        y_ += h + size * 0.6;
    }

    void warning(const std::string &text)
    {
        const double inset = 10;
        const auto [w, h] = measure(text, bodySize, false, textWidth() - 2 * inset);
        needRoom(h + 2 * inset / 2);
        cairo_rectangle(cr_.get(), margin, y_, textWidth(), h + inset);
        setColor(cr_.get(), warningFill);
        cairo_fill(cr_.get());
        cairo_rectangle(cr_.get(), margin, y_, 3.5, h + inset);
        setColor(cr_.get(), warningBar);
        cairo_fill(cr_.get());
        measure(text, bodySize, false, textWidth() - 2 * inset);
        show(margin + inset, y_ + inset / 2, ink);
        y_ += h + inset + bodySize * 0.6;
    }

    void facts(const Facts &f)
    {
        const double labelWidth = 135;
        const double valueWidth = textWidth() - labelWidth - 8;
        for (const auto &[label, value] : f.rows) {
            const double h = std::max(measure(label, bodySize, true, labelWidth).second,
                                      measure(value, bodySize, false, valueWidth).second);
            needRoom(h + 4);
            measure(label, bodySize, true, labelWidth);
            show(margin, y_, ink);
            measure(value, bodySize, false, valueWidth);
            show(margin + labelWidth + 8, y_, ink);
            y_ += h + 4;
            cairo_move_to(cr_.get(), margin, y_ - 2);
            cairo_line_to(cr_.get(), width_ - margin, y_ - 2);
            setColor(cr_.get(), rule);
            cairo_set_line_width(cr_.get(), 0.4);
            cairo_stroke(cr_.get());
        }
        y_ += 6;
    }

    // Widths of the columns at `size`: the widest cell of each and the longest word of its heading.
    // Only the cells longest in bytes are measured, a few of each column, so that a table of many
    // thousand rows is sized in a few measurements per column.
    std::vector<double> columnWidths(const Table &t, double size)
    {
        constexpr std::size_t measuredPerColumn = 24;
        std::vector<double> widths;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            std::size_t longest = t.columns[c].unit.size();
            for (const auto &row : t.rows)
                longest = std::max(longest, row[c].size());
            double w = measure(t.columns[c].unit, size * 0.95, false, -1).first;
            std::size_t measured = 0;
            for (const auto &row : t.rows)
                if (row[c].size() + 1 >= longest && measured++ < measuredPerColumn)
                    w = std::max(w, measure(row[c], size, false, -1).first);
            std::string word;
            for (const char ch : t.columns[c].heading + " ") {
                if (ch == ' ') {
                    w = std::max(w, measure(word, size, true, -1).first);
                    word.clear();
                } else {
                    word += ch;
                }
            }
            widths.push_back(w + 2 * cellPadding);
        }
        return widths;
    }

    void tableHeading(const Table &t, const std::vector<double> &widths, double size,
                      double headingHeight, double left)
    {
        const double unitHeight = size * 1.45;
        double x = left;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            cairo_rectangle(cr_.get(), x, y_, widths[c], headingHeight + unitHeight);
            setColor(cr_.get(), headingFill);
            cairo_fill(cr_.get());
            measure(t.columns[c].heading, size, true, widths[c] - 2 * cellPadding);
            pango_layout_set_alignment(layout_.get(),
                                       t.columns[c].number ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
            show(x + cellPadding, y_ + cellPadding, ink);
            measure(t.columns[c].unit, size * 0.95, false, widths[c] - 2 * cellPadding);
            pango_layout_set_alignment(layout_.get(),
                                       t.columns[c].number ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
            show(x + cellPadding, y_ + headingHeight + cellPadding * 0.3, ink);
            pango_layout_set_alignment(layout_.get(), PANGO_ALIGN_LEFT);
            x += widths[c];
        }
        y_ += headingHeight + unitHeight;
    }

    void table(const Table &t)
    {
        // The largest size at which the table fits across the page.
        double size = tableSize;
        std::vector<double> widths = columnWidths(t, size);
        const auto total = [](const std::vector<double> &w) {
            double s = 0;
            for (double v : w)
                s += v;
            return s;
        };
        while (total(widths) > textWidth() && size > smallestTableSize) {
            size = std::max(size * textWidth() / total(widths), smallestTableSize);
            widths = columnWidths(t, size);
        }
        if (total(widths) > textWidth())  // narrower headings wrap further
            for (double &w : widths)
                w *= textWidth() / total(widths);
        double headingHeight = 0;
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            headingHeight = std::max(
                headingHeight,
                measure(t.columns[c].heading, size, true, widths[c] - 2 * cellPadding).second);
        headingHeight += cellPadding;
        const double rowHeight = size * 1.5;
        const double left = margin;
        // The caption stays with the heading and the first rows.
        const double unitHeight = size * 1.45;
        const double captionHeight =
            t.caption.empty()
                ? 0
                : measure(t.caption, captionSize, true, textWidth()).second + captionSize * 0.6;
        needRoom(captionHeight + headingHeight + unitHeight + 3 * rowHeight);
        if (!t.caption.empty())
            paragraph(t.caption, captionSize, true, ink);
        tableHeading(t, widths, size, headingHeight, left);
        // Tab stops of the row layouts, from the first column's text: numbers end at their
        // column's right edge, words start at its left.
        std::unique_ptr<PangoTabArray, decltype(&pango_tab_array_free)> tabs(
            pango_tab_array_new(static_cast<int>(t.columns.size()) - 1, FALSE),
            pango_tab_array_free);
        double columnLeft = 0;
        for (std::size_t c = 1; c < t.columns.size(); ++c) {
            columnLeft += widths[c - 1];
            const double stop =
                t.columns[c].number ? columnLeft + widths[c] - 2 * cellPadding : columnLeft;
            pango_tab_array_set_tab(tabs.get(), static_cast<int>(c) - 1,
                                    t.columns[c].number ? PANGO_TAB_RIGHT : PANGO_TAB_LEFT,
                                    static_cast<int>(stop * PANGO_SCALE));
        }
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            if (y_ + rowHeight > bottom()) {
                startPage(landscape_);
                tableHeading(t, widths, size, headingHeight, left);
            }
            if (r % 2 == 1) {
                cairo_rectangle(cr_.get(), left, y_, total(widths), rowHeight);
                setColor(cr_.get(), stripeFill);
                cairo_fill(cr_.get());
            }
            // One layout per row, its cells placed by tab stops: a table of many thousand rows
            // is laid out row by row, not cell by cell.
            std::string line = t.rows[r].front();
            for (std::size_t c = 1; c < t.columns.size(); ++c)
                line += '\t' + t.rows[r][c];
            setFont(size, false);
            pango_layout_set_width(layout_.get(), -1);
            pango_layout_set_tabs(layout_.get(), tabs.get());
            pango_layout_set_text(layout_.get(), line.c_str(), -1);
            show(left + cellPadding, y_ + size * 0.22, ink);
            pango_layout_set_tabs(layout_.get(), nullptr);
            y_ += rowHeight;
            cairo_move_to(cr_.get(), left, y_);
            cairo_line_to(cr_.get(), left + total(widths), y_);
            setColor(cr_.get(), rule);
            cairo_set_line_width(cr_.get(), 0.3);
            cairo_stroke(cr_.get());
        }
        y_ += 6;
        legend(t);
    }

    void legend(const Table &t)
    {
        if (t.legend.empty())
            return;
        const double size = 7.0;
        const double labelWidth = 70;
        for (const auto &[heading, meaning] : t.legend) {
            const double h = measure(meaning, size, false, textWidth() - labelWidth).second;
            needRoom(h + 1);
            measure(heading, size, true, labelWidth);
            show(margin, y_, ink);
            measure(meaning, size, false, textWidth() - labelWidth);
            show(margin + labelWidth, y_, ink);
            y_ += h + 1;
        }
        y_ += 10;
    }

    // A figure as wide as the page allows; alone on its page when `ownPage`, and bookmarked.
    void figure(const Figure &g, int outline, bool ownPage)
    {
        const double captionRoom = 26;
        double w = textWidth();
        double h = w / g.aspect;
        const double room = bottom() - margin - captionRoom - 30;
        if (h > room) {
            h = room;
            w = h * g.aspect;
        }
        if (ownPage && y_ > margin + 60)
            startPage(landscape_);
        // Shrunk a little to stay under the heading rather than alone on the next page.
        const double roomHere = bottom() - y_ - captionRoom;
        if (h > roomHere) {
            constexpr double shrinkable = 0.75;
            if (roomHere >= h * shrinkable) {
                h = roomHere;
                w = h * g.aspect;
            } else {
                startPage(landscape_);
            }
        }
        const double x = margin + (textWidth() - w) / 2;
        const std::string dest = fmt::format("name='{}'", g.id);
        cairo_tag_begin(cr_.get(), CAIRO_TAG_DEST, dest.c_str());
        cairo_save(cr_.get());
        cairo_translate(cr_.get(), x, y_);
        cairo_rectangle(cr_.get(), 0, 0, w, h);
        cairo_clip(cr_.get());
        g.draw(cr_.get(), w, h);
        cairo_restore(cr_.get());
        cairo_tag_end(cr_.get(), CAIRO_TAG_DEST);
        if (ownPage)
            cairo_pdf_surface_add_outline(surface_.get(), outline, g.caption.c_str(),
                                          fmt::format("dest='{}'", g.id).c_str(),
                                          cairo_pdf_outline_flags_t{});
        y_ += h + 4;
        paragraph(g.caption, 8.5, false, ink);
    }

    void contents()
    {
        y_ += 6;
        paragraph("Contents", 11, true, ink);
        for (std::size_t k = 1; k < doc_.sections.size(); ++k) {
            const Section &s = doc_.sections[k];
            const auto [w, h] =
                measure(fmt::format("{}.  {}", k, s.title), bodySize + 1, false, -1);
            needRoom(h);
            const std::string link = fmt::format("dest='{}'", s.id);
            cairo_tag_begin(cr_.get(), CAIRO_TAG_LINK, link.c_str());
            show(margin + 12, y_, accent);
            cairo_tag_end(cr_.get(), CAIRO_TAG_LINK);
            y_ += h + 3;
        }
    }

    const Document &doc_;
    OutputFile &out_;
    std::exception_ptr failure_;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
    LayoutPtr layout_;
    int page_ = 0;
    bool landscape_ = false;
    double width_ = letterShort, height_ = letterLong, y_ = margin;
};

}  // namespace

void writePdfReport(const Document &document, OutputFile &out) { Writer(document, out).write(); }

}  // namespace zev::cli::reporting
