// Drawing on a cairo surface in feet: a frame that maps stations and elevations to device units,
// tick steps, a labelled grid, text and lines. The profile plot is drawn with these.
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

namespace zev::cli {

struct Color {
    double r, g, b;
};

constexpr Color gridColor{0.87, 0.87, 0.87};
constexpr Color textColor{0.10, 0.10, 0.10};

struct Range {
    double lo, hi;
};

// No grid has more lines than this across or up.
inline constexpr int mostGridLines = 200;

// A tick spacing of 1, 2 or 5 times a power of ten giving about `wanted` intervals over `span`.
double niceStep(double span, int wanted);
// `r` widened to whole steps.
Range expandToSteps(Range r, double step);

// Maps feet to device units inside the plot frame.
struct Frame {
    double left, top, right, bottom;  // device units
    Range x, y;                       // ft
    double px(double station) const
    {
        return left + (station - x.lo) / (x.hi - x.lo) * (right - left);
    }
    double py(double elev) const { return bottom - (elev - y.lo) / (y.hi - y.lo) * (bottom - top); }
};

struct Point {
    double station, elev;  // ft
};

enum class Align { left, center, right };

void setColor(cairo_t *cr, Color c);
// `s` with its baseline at y, placed at x by `align`; `size` in device units.
void text(cairo_t *cr, const std::string &s, double x, double y, Align align, double size,
          bool bold = false);
double textWidth(cairo_t *cr, const std::string &s, double size, bool bold = false);
// Adds the line through `pts` to the current path; a line of many more points than the frame has
// columns is thinned to the first, lowest, highest and last point of each column.
void polyline(cairo_t *cr, const Frame &f, const std::vector<Point> &pts);
// Strokes the current path.
void stroke(cairo_t *cr, Color c, double width, bool dashed = false);
// The grid values from `first` by `step` up to `last`, at most mostGridLines + 1 of them.
std::vector<double> gridValues(double first, double last, double step);
// Whether grid lines `step` apart tell the values of `r` apart: false for elevations so large
// (1e18 ft) that adding a step leaves them as they are, or a range of no width.
bool resolvable(Range r, double step);
// Grid lines at every step across the frame, with the values at the left and below.
void drawGrid(cairo_t *cr, const Frame &f, double xStep, double yStep, double fontSize);

}  // namespace zev::cli
