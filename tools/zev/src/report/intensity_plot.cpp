#include "report/intensity_plot.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <cairo.h>
#include <fmt/format.h>

#include "drawing/plot_canvas.hpp"

namespace zev::cli::reporting {

namespace {

constexpr Color curveColor{0.10, 0.35, 0.80};
constexpr Color designColor{0.80, 0.15, 0.15};
constexpr Color frameColor{0.35, 0.35, 0.35};
constexpr double shortestDuration = 5.0;   // min, the first point of the table
constexpr double longestDuration = 120.0;  // min, its last
constexpr double tableDurations[] = ZEV_IDF_TABLE_MINUTES;  // min

}  // namespace

double intensityAt(const SystemParam &s, double minutes)
{
    if (s.useIdfTable != 0)
        return zev_calcIntensityTable(minutes, s.idfTable[0], s.idfTable[1], s.idfTable[2],
                                      s.idfTable[3], s.idfTable[4], s.idfTable[5], s.idfTable[6]);
    return zev_calcIntensity(s.idfCoeff1, minutes, s.idfCoeff2, s.idfTimeOffset, s.idfExponent);
}

void drawIntensityCurve(cairo_t *cr, const SystemParam &s, const std::vector<DesignPoint> &designs,
                        double width, double height)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double fontSize = std::clamp(height / 28.0, 7.0, 13.0);
    constexpr int samples = 230;
    std::vector<Point> curve;
    double highest = 0.0;
    for (int k = 0; k <= samples; ++k) {
        const double t = shortestDuration + (longestDuration - shortestDuration) * k / samples;
        const double i = intensityAt(s, t);
        if (std::isfinite(i)) {
            curve.push_back({t, i});
            highest = std::max(highest, i);
        }
    }
    for (const DesignPoint &d : designs)
        if (std::isfinite(d.intensity))
            highest = std::max(highest, d.intensity);
    const double yStep = niceStep(std::max(highest, 0.1), 6);
    Frame f{fontSize * 5.0,         fontSize * 2.5,
            width - fontSize * 1.5, height - fontSize * 4.0,
            {0.0, longestDuration}, {0.0, std::ceil(highest * 1.08 / yStep) * yStep}};
    drawGrid(cr, f, 10.0, yStep, fontSize);
    cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
    stroke(cr, frameColor, 1.0);

    polyline(cr, f, curve);
    stroke(cr, curveColor, 2.0);
    if (s.useIdfTable != 0)
        for (std::size_t k = 0; k < std::size(tableDurations); ++k) {
            cairo_arc(cr, f.px(tableDurations[k]), f.py(s.idfTable[k]), fontSize * 0.3, 0,
                      2 * std::numbers::pi);
            setColor(cr, curveColor);
            cairo_fill(cr);
        }
    for (const DesignPoint &d : designs) {
        if (!std::isfinite(d.duration) || !std::isfinite(d.intensity) || d.duration < 0 ||
            d.duration > longestDuration)
            continue;
        const double x = f.px(d.duration), y = f.py(d.intensity), r = fontSize * 0.3;
        cairo_move_to(cr, x - r, y - r);
        cairo_line_to(cr, x + r, y + r);
        cairo_move_to(cr, x - r, y + r);
        cairo_line_to(cr, x + r, y - r);
        stroke(cr, designColor, 1.2);
    }

    setColor(cr, textColor);
    text(cr, "Storm duration (min)", (f.left + f.right) / 2, height - fontSize * 1.0, Align::center,
         fontSize);
    cairo_save(cr);
    cairo_translate(cr, fontSize * 1.3, (f.top + f.bottom) / 2);
    cairo_rotate(cr, -std::numbers::pi / 2);
    text(cr, "Intensity (in/hr)", 0, 0, Align::center, fontSize);
    cairo_restore(cr);
    // Legend, upper right where the curve is low.
    const double lx = f.right - fontSize * 14, ly = f.top + fontSize * 1.6;
    cairo_move_to(cr, lx, ly - fontSize * 0.35);
    cairo_line_to(cr, lx + fontSize * 2, ly - fontSize * 0.35);
    stroke(cr, curveColor, 2.0);
    setColor(cr, textColor);
    text(cr, s.useIdfTable != 0 ? "table, straight between points" : "intensity formula",
         lx + fontSize * 2.6, ly, Align::left, fontSize * 0.9);
    const double r = fontSize * 0.3, mx = lx + fontSize, my = ly + fontSize * 1.5 - fontSize * 0.35;
    cairo_move_to(cr, mx - r, my - r);
    cairo_line_to(cr, mx + r, my + r);
    cairo_move_to(cr, mx - r, my + r);
    cairo_line_to(cr, mx + r, my - r);
    stroke(cr, designColor, 1.2);
    setColor(cr, textColor);
    text(cr, "design duration of a sewer", lx + fontSize * 2.6, ly + fontSize * 1.5, Align::left,
         fontSize * 0.9);
}

}  // namespace zev::cli::reporting
