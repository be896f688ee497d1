#include "report/pdf_outline.hpp"

#include <cairo-pdf.h>
#include <fmt/format.h>

namespace zev::cli::reporting::pdf {

namespace {

std::string destinationName(const std::string &id) { return fmt::format("name='{}'", id); }
std::string leadingTo(const std::string &id) { return fmt::format("dest='{}'", id); }

}  // namespace

void destination(cairo_t *cr, const std::string &id, const std::function<void()> &draw)
{
    cairo_tag_begin(cr, CAIRO_TAG_DEST, destinationName(id).c_str());
    draw();
    cairo_tag_end(cr, CAIRO_TAG_DEST);
}

void link(cairo_t *cr, const std::string &id, const std::function<void()> &draw)
{
    cairo_tag_begin(cr, CAIRO_TAG_LINK, leadingTo(id).c_str());
    draw();
    cairo_tag_end(cr, CAIRO_TAG_LINK);
}

int sectionBookmark(cairo_surface_t *surface, const std::string &title, const std::string &id)
{
    return cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, title.c_str(),
                                         leadingTo(id).c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
}

void figureBookmark(cairo_surface_t *surface, int parent, const std::string &caption,
                    const std::string &id)
{
    cairo_pdf_surface_add_outline(surface, parent, caption.c_str(), leadingTo(id).c_str(),
                                  cairo_pdf_outline_flags_t{});
}

}  // namespace zev::cli::reporting::pdf
