#include "report/pdf_report.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "report/pdf_figure.hpp"
#include "report/pdf_outline.hpp"
#include "report/pdf_pages.hpp"
#include "report/pdf_table.hpp"

namespace zev::cli::reporting {

namespace {

using namespace pdf;

constexpr Color warningFill{0.99, 0.93, 0.92};
constexpr Color warningBar{0.75, 0.22, 0.17};

// Lays the document's sections out in order, each on a page of its own, each block after the
// last: the cover and the contents first, then each section under its heading.
class Writer {
public:
    Writer(const Document &d, OutputFile &out) : doc_(d), pages_(d, out) {}

    void write()
    {
        for (std::size_t k = 0; k < doc_.sections.size(); ++k) {
            const Section &s = doc_.sections[k];
            pages_.start(s.landscape, needsTabloid(s));
            destination(pages_.cr(), s.id, [&] { k == 0 ? cover() : heading(s); });
            const int outline = sectionBookmark(pages_.surface(), s.title, s.id);
            for (const Block &b : s.blocks) {
                if (const auto *p = std::get_if<Paragraph>(&b))
                    p->warning ? warning(p->text)
                               : paragraph(pages_, p->text, bodySize, false, ink);
                else if (const auto *f = std::get_if<Facts>(&b))
                    facts(*f);
                else if (const auto *t = std::get_if<Table>(&b))
                    drawTable(pages_, *t);
                else if (const auto *g = std::get_if<Figure>(&b))
                    drawFigure(pages_, *g, outline, s.blocks.size() > 2);
                else if (const auto *h = std::get_if<Heading>(&b))
                    paragraph(pages_, h->text, h->level == 1 ? 12 : 10.5, true, accent);
                else if (const auto *c = std::get_if<CodeBlock>(&b))
                    codeBlock(pages_, c->text);
                else if (const auto *g = std::get_if<Signature>(&b))
                    signature(*g);
            }
            if (k == 0)
                contents();
        }
        pages_.finish();
    }

private:
    // A tabloid section goes on tabloid pages only when a table of it is wider than a letter
    // landscape page's text.
    bool needsTabloid(const Section &s)
    {
        if (!s.tabloid)
            return false;
        for (const Block &b : s.blocks)
            if (const auto *t = std::get_if<Table>(&b))
                if (tableWidth(pages_.text(), *t) > letterLong - 2 * margin)
                    return true;
        return false;
    }

    void cover()
    {
        paragraph(pages_, doc_.title, 20, true, accent);
        paragraph(pages_, doc_.subject, 11, false, ink);
        pages_.advance(8);
    }

    // The section's title over a rule across the page.
    void heading(const Section &s)
    {
        cairo_t *cr = pages_.cr();
        paragraph(pages_, s.title, 15, true, accent);
        cairo_move_to(cr, margin, pages_.y());
        cairo_line_to(cr, pages_.width() - margin, pages_.y());
        setColor(cr, accent);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        pages_.advance(8);
    }

    // A paragraph set off in a tinted box with a bar down its left side.
    void warning(const std::string &text)
    {
        const double inset = 10;
        cairo_t *cr = pages_.cr();
        PdfText &t = pages_.text();
        const double h = t.measure(text, bodySize, false, pages_.textWidth() - 2 * inset).second;
        pages_.needRoom(h + 2 * inset / 2);
        cairo_rectangle(cr, margin, pages_.y(), pages_.textWidth(), h + inset);
        setColor(cr, warningFill);
        cairo_fill(cr);
        cairo_rectangle(cr, margin, pages_.y(), 3.5, h + inset);
        setColor(cr, warningBar);
        cairo_fill(cr);
        t.measure(text, bodySize, false, pages_.textWidth() - 2 * inset);
        t.show(margin + inset, pages_.y() + inset / 2, ink);
        pages_.advance(h + inset + bodySize * 0.6);
    }

    // Labels in bold beside their values, a rule under each pair.
    void facts(const Facts &f)
    {
        const double labelWidth = 135;
        const double valueWidth = pages_.textWidth() - labelWidth - 8;
        cairo_t *cr = pages_.cr();
        PdfText &t = pages_.text();
        for (const auto &[label, value] : f.rows) {
            const double h = std::max(t.measure(label, bodySize, true, labelWidth).second,
                                      t.measure(value, bodySize, false, valueWidth).second);
            pages_.needRoom(h + 4);
            t.measure(label, bodySize, true, labelWidth);
            t.show(margin, pages_.y(), ink);
            t.measure(value, bodySize, false, valueWidth);
            t.show(margin + labelWidth + 8, pages_.y(), ink);
            pages_.advance(h + 4);
            cairo_move_to(cr, margin, pages_.y() - 2);
            cairo_line_to(cr, pages_.width() - margin, pages_.y() - 2);
            setColor(cr, rule);
            cairo_set_line_width(cr, 0.4);
            cairo_stroke(cr);
        }
        pages_.advance(6);
    }

    // An empty square marked "seal", and beside it a line to sign on with who signs under it.
    void signature(const Signature &g)
    {
        const double seal = 108;  // pt, 1.5 in: room for an embossed or stamped seal
        const double gap = 24;
        const double lineWidth = 240;
        cairo_t *cr = pages_.cr();
        PdfText &t = pages_.text();
        pages_.advance(12);
        pages_.needRoom(seal + 4);
        const double top = pages_.y();
        cairo_rectangle(cr, margin, top, seal, seal);
        setColor(cr, ink);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        const auto [sealWidth, sealHeight] = t.measure("seal", bodySize - 1.5, false, -1);
        t.show(margin + (seal - sealWidth) / 2, top + (seal - sealHeight) / 2, rule);
        std::vector<const std::string *> lines;
        for (const std::string *line : {&g.engineer, &g.license, &g.firm, &g.date})
            if (!line->empty())
                lines.push_back(line);
        // The lines under the signature end level with the seal's foot.
        const double left = margin + seal + gap;
        const double lineHeight = bodySize * 1.45;
        double y = top + seal - lineHeight * static_cast<double>(lines.size());
        const double signAt = y - bodySize * 2.2;
        cairo_move_to(cr, left, signAt);
        cairo_line_to(cr, left + lineWidth, signAt);
        setColor(cr, ink);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
        t.measure("signature", bodySize - 1.5, false, -1);
        t.show(left, signAt + 1.5, rule);
        for (const std::string *line : lines) {
            t.measure(*line, bodySize, false, lineWidth);
            t.show(left, y, ink);
            y += lineHeight;
        }
        pages_.advance(seal + 10);
    }

    // The sections after the cover, numbered, each linked to its heading.
    void contents()
    {
        pages_.advance(6);
        paragraph(pages_, "Contents", 11, true, ink);
        for (std::size_t k = 1; k < doc_.sections.size(); ++k) {
            const Section &s = doc_.sections[k];
            const std::string line = fmt::format("{}.  {}", k, s.title);
            const double h = pages_.text().measure(line, bodySize + 1, false, -1).second;
            pages_.needRoom(h);
            pages_.text().measure(line, bodySize + 1, false, -1);
            link(pages_.cr(), s.id, [&] { pages_.text().show(margin + 12, pages_.y(), accent); });
            pages_.advance(h + 3);
        }
    }

    const Document &doc_;
    PdfPages pages_;
};

}  // namespace

// The writer lives only for this call and refers to both arguments without copying them.
void writePdfReport(const Document &document, OutputFile &out) { Writer(document, out).write(); }

}  // namespace zev::cli::reporting
