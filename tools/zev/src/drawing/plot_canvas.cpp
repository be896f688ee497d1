#include "drawing/plot_canvas.hpp"

#include <algorithm>
#include <array>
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

double textWidth(cairo_t *cr, const std::string &s, double size, bool bold)
{
    cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

// Points that fall in one column of device units, reduced to the first, the lowest, the highest and
// the last of them: a line over many more points than the frame has columns looks the same and
// costs the surface a few points a column.
std::vector<Point> thinned(const Frame &f, const std::vector<Point> &pts)
{
    std::vector<Point> out;
    std::size_t first = 0;
    while (first < pts.size()) {
        const double column = std::floor(f.px(pts[first].station));
        std::size_t last = first;
        std::size_t low = first, high = first;
        while (last + 1 < pts.size() && std::floor(f.px(pts[last + 1].station)) == column) {
            ++last;
            if (pts[last].elev < pts[low].elev)
                low = last;
            if (pts[last].elev > pts[high].elev)
                high = last;
        }
        std::array<std::size_t, 4> kept{first, std::min(low, high), std::max(low, high), last};
        const auto end = std::unique(kept.begin(), kept.end());
        for (auto k = kept.begin(); k != end; ++k)
            out.push_back(pts[*k]);
        first = last + 1;
    }
    return out;
}

void polyline(cairo_t *cr, const Frame &f, const std::vector<Point> &pts)
{
    const double columns = std::max(1.0, f.right - f.left);
    const std::vector<Point> &drawn =
        static_cast<double>(pts.size()) > 2 * columns ? thinned(f, pts) : pts;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, f.px(drawn[i].station), f.py(drawn[i].elev));
        else
            cairo_line_to(cr, f.px(drawn[i].station), f.py(drawn[i].elev));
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

std::vector<double> gridValues(double first, double last, double step)
{
    std::vector<double> values;
    for (int k = 0; k <= mostGridLines; ++k) {
        const double v = first + k * step;
        if (v > last)
            break;
        values.push_back(v);
    }
    return values;
}

bool resolvable(Range r, double step)
{
    return std::isfinite(r.lo) && std::isfinite(r.hi) && r.hi > r.lo && r.lo + step != r.lo &&
           r.hi - step != r.hi && (r.hi - r.lo) / step <= mostGridLines;
}

void drawGrid(cairo_t *cr, const Frame &f, double xStep, double yStep, double fontSize)
{
    cairo_set_line_width(cr, 1.0);
    setColor(cr, gridColor);
    // The first tick at or after the frame's edge; adding 0.0 turns a -0 into 0 for its label.
    const std::vector<double> xs = gridValues(std::ceil(f.x.lo / xStep) * xStep, f.x.hi, xStep);
    const std::vector<double> ys = gridValues(f.y.lo, f.y.hi + yStep / 2, yStep);
    for (const double x : xs) {
        cairo_move_to(cr, f.px(x), f.top);
        cairo_line_to(cr, f.px(x), f.bottom);
    }
    for (const double y : ys) {
        cairo_move_to(cr, f.left, f.py(y));
        cairo_line_to(cr, f.right, f.py(y));
    }
    cairo_stroke(cr);

    setColor(cr, textColor);
    const int xDecimals = xStep < 1 ? 1 : 0;
    const int yDecimals = yStep < 1 ? 1 : 0;
    for (const double x : xs)
        text(cr, fmt::format("{:.{}f}", x + 0.0, xDecimals), f.px(x), f.bottom + fontSize * 1.4,
             Align::center, fontSize);
    for (const double y : ys)
        text(cr, fmt::format("{:.{}f}", y + 0.0, yDecimals), f.left - fontSize * 0.5,
             f.py(y) + fontSize * 0.35, Align::right, fontSize);
}

}  // namespace zev::cli
