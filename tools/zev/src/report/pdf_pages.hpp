// The pages of the PDF report: letter size, portrait or landscape, or tabloid landscape, a footer
// with the title and the page number on each, and the room left on the page as text and tables flow
// down it. The bytes go to the output file as cairo makes them. Places in pt from the page's top
// left.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include <cairo.h>

#include "base/output_file.hpp"
#include "drawing/plot_canvas.hpp"
#include "report/pdf_style.hpp"
#include "report/pdf_text.hpp"
#include "report/report_document.hpp"

namespace zev::cli::reporting::pdf {

class PdfPages {
public:
    // The document's title and subject go into the file's metadata, its title into each footer.
    PdfPages(const Document &d, OutputFile &out);

    cairo_t *cr() const { return cr_.get(); }
    cairo_surface_t *surface() const { return surface_.get(); }
    PdfText &text() { return text_; }

    double width() const { return width_; }
    double textWidth() const { return width_ - 2 * margin; }
    // The top of the room left on the page, and the bottom of that room, above the footer.
    double y() const { return y_; }
    double bottom() const { return height_ - margin - footerHeight; }
    void advance(double dy) { y_ += dy; }

    // Ends the page, if one is begun, and begins one: letter, landscape or not, or tabloid
    // (always landscape).
    void start(bool landscape, bool tabloid = false);
    // Goes on to a page like the one ended.
    void next() { start(landscape_, tabloid_); }
    // A new page unless `h` pt fit above the bottom.
    void needRoom(double h);

    // Ends the last page and the file. Throws OutputError when it could not be written.
    void finish();

private:
    // cairo's stream callback: no exception may cross it, so the first is kept for finish().
    static cairo_status_t writeBytes(void *closure, const unsigned char *data, unsigned int length);
    void footer();

    OutputFile &out_;
    std::string title_;
    std::exception_ptr failure_;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
    PdfText text_;
    int page_ = 0;
    bool landscape_ = false;
    bool tabloid_ = false;
    double width_ = letterShort, height_ = letterLong, y_ = margin;
};

// `text` across the page, on the next page when it does not fit in the room left.
void paragraph(PdfPages &pages, const std::string &text, double size, bool bold, Color color);

// `text` line for line in a fixed-width face, long lines wrapped.
void codeBlock(PdfPages &pages, const std::string &text);

}  // namespace zev::cli::reporting::pdf
