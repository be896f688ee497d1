#include "plot_canvas.hpp"

#include <cmath>

#include <fmt/format.h>

namespace zev::cli {

namespace {

constexpr const char *fontFamily = "DejaVu Sans";

}  // namespace

double niceStep(double span, int wanted)
{
    const double raw = span / wanted;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw)
            return m * magnitude;
    return 10.0 * magnitude;
}

Range expandToSteps(Range r, double step)
{
    return {std::floor(r.lo / step) * step, std::ceil(r.hi / step) * step};
}

void setColor(cairo_t *cr, Color c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void text(cairo_t *cr, const std::string &s, double x, double y, Align align, double size,
          bool bold)
{
    cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    const double dx = align == Align::left     ? 0.0
                      : align == Align::center ? e.x_advance / 2
                                               : e.x_advance;
    cairo_move_to(cr, x - dx, y);
    cairo_show_text(cr, s.c_str());
}

double textWidth(cairo_t *cr, const std::string &s, double size)
{
    cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

void polyline(cairo_t *cr, const Frame &f, const std::vector<Point> &pts)
{
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, f.px(pts[i].station), f.py(pts[i].elev));
        else
            cairo_line_to(cr, f.px(pts[i].station), f.py(pts[i].elev));
    }
}

void stroke(cairo_t *cr, Color c, double width, bool dashed)
{
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    const double dash[] = {8.0, 5.0};
    cairo_set_dash(cr, dash, dashed ? 2 : 0, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void drawGrid(cairo_t *cr, const Frame &f, double xStep, double yStep, double fontSize)
{
    cairo_set_line_width(cr, 1.0);
    setColor(cr, gridColor);
    // The first tick at or after the frame's edge; adding 0.0 turns a -0 into 0 for its label.
    const double xFirst = std::ceil(f.x.lo / xStep) * xStep;
    for (double x = xFirst; x <= f.x.hi; x += xStep) {
        cairo_move_to(cr, f.px(x), f.top);
        cairo_line_to(cr, f.px(x), f.bottom);
    }
    for (double y = f.y.lo; y <= f.y.hi + yStep / 2; y += yStep) {
        cairo_move_to(cr, f.left, f.py(y));
        cairo_line_to(cr, f.right, f.py(y));
    }
    cairo_stroke(cr);

    setColor(cr, textColor);
    const int xDecimals = xStep < 1 ? 1 : 0;
    const int yDecimals = yStep < 1 ? 1 : 0;
    for (double x = xFirst; x <= f.x.hi; x += xStep)
        text(cr, fmt::format("{:.{}f}", x + 0.0, xDecimals), f.px(x), f.bottom + fontSize * 1.4,
             Align::center, fontSize);
    for (double y = f.y.lo; y <= f.y.hi + yStep / 2; y += yStep)
        text(cr, fmt::format("{:.{}f}", y + 0.0, yDecimals), f.left - fontSize * 0.5,
             f.py(y) + fontSize * 0.35, Align::right, fontSize);
}

}  // namespace zev::cli
