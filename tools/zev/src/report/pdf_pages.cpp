#include "report/pdf_pages.hpp"

#include <cairo-pdf.h>
#include <fmt/format.h>

#include "base/errors.hpp"

namespace zev::cli::reporting::pdf {

PdfPages::PdfPages(const Document &d, OutputFile &out)
    : out_(out),
      title_(d.title),
      surface_(cairo_pdf_surface_create_for_stream(writeBytes, this, letterShort, letterLong),
               cairo_surface_destroy),
      cr_(cairo_create(surface_.get()), cairo_destroy),
      text_(cr_.get())
{
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, d.title.c_str());
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_SUBJECT, d.subject.c_str());
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "zev report");
}

cairo_status_t PdfPages::writeBytes(void *closure, const unsigned char *data, unsigned int length)
{
    auto *p = static_cast<PdfPages *>(closure);
    if (p->failure_)
        return CAIRO_STATUS_WRITE_ERROR;
    try {
        p->out_.write({reinterpret_cast<const char *>(data), length});
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        p->failure_ = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

void PdfPages::start(bool landscape, bool tabloid)
{
    if (page_ > 0) {
        footer();
        cairo_show_page(cr_.get());
    }
    ++page_;
    landscape_ = landscape || tabloid;
    tabloid_ = tabloid;
    const double shortSide = tabloid ? tabloidShort : letterShort;
    const double longSide = tabloid ? tabloidLong : letterLong;
    width_ = landscape_ ? longSide : shortSide;
    height_ = landscape_ ? shortSide : longSide;
    cairo_pdf_surface_set_size(surface_.get(), width_, height_);
    y_ = margin;
}

void PdfPages::needRoom(double h)
{
    if (y_ + h > bottom())
        next();
}

void PdfPages::footer()
{
    const double w =
        text_.measure(fmt::format("{}  ·  page {}", title_, page_), 7.5, false, -1).first;
    text_.show((width_ - w) / 2, height_ - margin + 4, ink);
}

void PdfPages::finish()
{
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

void paragraph(PdfPages &pages, const std::string &text, double size, bool bold, Color color)
{
    const double h = pages.text().measure(text, size, bold, pages.textWidth()).second;
    pages.needRoom(h);
    // A new page draws its predecessor's footer through the same layout: lay the text out again.
    pages.text().measure(text, size, bold, pages.textWidth());
    pages.text().show(margin, pages.y(), color);
    pages.advance(h + size * 0.6);
}

void codeBlock(PdfPages &pages, const std::string &text)
{
    constexpr double codeSize = 7.5;  // pt: a 100-character line fits a portrait page
    std::string body = text;
    while (!body.empty() && body.back() == '\n')
        body.pop_back();
    const double h = pages.text().measure(body, codeSize, false, pages.textWidth(), true).second;
    pages.needRoom(h);
    pages.text().show(margin, pages.y(), Color{0.15, 0.15, 0.15});
    pages.advance(h + codeSize);
}

}  // namespace zev::cli::reporting::pdf
