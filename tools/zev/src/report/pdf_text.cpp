#include "report/pdf_text.hpp"

#include "report/pdf_style.hpp"

namespace zev::cli::reporting::pdf {

PdfText::PdfText(cairo_t *cr) : cr_(cr), layout_(pango_cairo_create_layout(cr), g_object_unref) {}

void PdfText::setFont(double size, bool bold, bool fixed)
{
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> fd(
        pango_font_description_new(), pango_font_description_free);
    pango_font_description_set_family(fd.get(), fixed ? fixedFontFamily : fontFamily);
    pango_font_description_set_absolute_size(fd.get(), size * PANGO_SCALE);
    pango_font_description_set_weight(fd.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_.get(), fd.get());
}

std::pair<double, double> PdfText::measure(const std::string &text, double size, bool bold,
                                           double width, bool fixed)
{
    setFont(size, bold, fixed);
    pango_layout_set_width(layout_.get(), width < 0 ? -1 : static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout_.get(), text.c_str(), -1);
    int w, h;
    pango_layout_get_size(layout_.get(), &w, &h);
    return {w / double(PANGO_SCALE), h / double(PANGO_SCALE)};
}

void PdfText::show(double x, double y, Color color)
{
    setColor(cr_, color);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout_.get());
}

void PdfText::alignRight(bool right)
{
    pango_layout_set_alignment(layout_.get(), right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
}

void PdfText::showTabbed(const std::string &line, double size, PangoTabArray *tabs, double x,
                         double y, Color color)
{
    setFont(size, false);
    pango_layout_set_width(layout_.get(), -1);
    pango_layout_set_tabs(layout_.get(), tabs);
    pango_layout_set_text(layout_.get(), line.c_str(), -1);
    show(x, y, color);
    pango_layout_set_tabs(layout_.get(), nullptr);
}

}  // namespace zev::cli::reporting::pdf
