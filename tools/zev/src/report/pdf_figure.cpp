#include "report/pdf_figure.hpp"

#include "report/pdf_outline.hpp"

namespace zev::cli::reporting::pdf {

namespace {

constexpr double captionRoom = 26;   // pt under the figure
constexpr double captionSize = 8.5;  // pt

struct FigureSize {
    double w, h;  // pt
};

// As wide as the text, unless the page is too short for that at the figure's aspect.
FigureSize pageSize(const PdfPages &pages, double aspect)
{
    double w = pages.textWidth();
    double h = w / aspect;
    const double room = pages.bottom() - margin - captionRoom - 30;
    if (h > room) {
        h = room;
        w = h * aspect;
    }
    return {w, h};
}

// Shrunk a little to stay under the heading rather than alone on the next page.
FigureSize placedSize(PdfPages &pages, FigureSize s, double aspect)
{
    const double roomHere = pages.bottom() - pages.y() - captionRoom;
    if (s.h > roomHere) {
        constexpr double shrinkable = 0.75;
        if (roomHere >= s.h * shrinkable) {
            s.h = roomHere;
            s.w = s.h * aspect;
        } else {
            pages.next();
        }
    }
    return s;
}

}  // namespace

void drawFigure(PdfPages &pages, const Figure &g, int outline, bool ownPage)
{
    FigureSize s = pageSize(pages, g.aspect);
    if (ownPage && pages.y() > margin + 60)
        pages.next();
    s = placedSize(pages, s, g.aspect);
    const double x = margin + (pages.textWidth() - s.w) / 2;
    cairo_t *cr = pages.cr();
    destination(cr, g.id, [&] {
        cairo_save(cr);
        cairo_translate(cr, x, pages.y());
        cairo_rectangle(cr, 0, 0, s.w, s.h);
        cairo_clip(cr);
        g.draw(cr, s.w, s.h);
        cairo_restore(cr);
    });
    if (ownPage)
        figureBookmark(pages.surface(), outline, g.caption, g.id);
    pages.advance(s.h + 4);
    paragraph(pages, g.caption, captionSize, false, ink);
}

}  // namespace zev::cli::reporting::pdf
