#include "drawing/profile_plot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <exception>
#include <utility>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <cairo-svg.h>
#include <cairo.h>
#include <fmt/format.h>

#include "results/conduit_size.hpp"
#include "base/errors.hpp"
#include "drawing/plot_canvas.hpp"

namespace zev::cli {

namespace {

// A palette that survives printing in grey: the lines differ in weight and dash as well.
constexpr Color groundColor{0.45, 0.30, 0.15};
constexpr Color soilColor{0.96, 0.93, 0.86};
constexpr Color pipeFill{0.80, 0.80, 0.80};
constexpr Color invertColor{0.0, 0.0, 0.0};
constexpr Color crownColor{0.35, 0.35, 0.35};
constexpr Color hglColor{0.10, 0.35, 0.80};
constexpr Color eglColor{0.80, 0.15, 0.15};
// The check storms' water levels, after the design storm's blue.
constexpr Color checkStormColors[] = {{0.55, 0.20, 0.70}, {0.0, 0.55, 0.55}, {0.85, 0.45, 0.0}};

Color checkStormColor(std::size_t k) { return checkStormColors[k % std::size(checkStormColors)]; }

std::vector<Point> groundLine(const Profile &p)
{
    std::vector<Point> pts;
    for (const ProfileManhole &m : p.manholes)
        pts.push_back({m.station, m.groundElev});
    return pts;
}

// The grade lines along the path, from the outfall upstream; a step at each manhole shows its
// losses.
std::vector<Point> hglLine(const Profile &p)
{
    std::vector<Point> pts{{p.manholes.front().station, p.lowerHgl}};
    for (const ProfileSewer &s : p.sewers) {
        pts.push_back({s.downStation, s.downHgl});
        if (s.hasTransition) {
            const double crownThere =
                s.downInvert + s.riseFt + (s.transitionStation - s.downStation) * s.slope;
            pts.push_back({s.transitionStation, crownThere});
        }
        pts.push_back({s.upStation, s.upHgl});
    }
    return pts;
}

std::vector<Point> stormHglLine(const Profile &p, const StormHgl &storm)
{
    std::vector<Point> pts{{p.manholes.front().station, storm.lowerHgl}};
    for (std::size_t i = 0; i < p.sewers.size(); ++i) {
        pts.push_back({p.sewers[i].downStation, storm.downHgl[i]});
        pts.push_back({p.sewers[i].upStation, storm.upHgl[i]});
    }
    return pts;
}

std::vector<Point> eglLine(const Profile &p)
{
    std::vector<Point> pts{{p.manholes.front().station, p.lowerEgl}};
    for (const ProfileSewer &s : p.sewers) {
        pts.push_back({s.downStation, s.downEgl});
        pts.push_back({s.upStation, s.upEgl});
    }
    return pts;
}

Range elevationRange(const Profile &p)
{
    Range r{p.lowerHgl, p.lowerHgl};
    const auto take = [&](double v) {
        if (std::isfinite(v)) {
            r.lo = std::min(r.lo, v);
            r.hi = std::max(r.hi, v);
        }
    };
    for (const ProfileManhole &m : p.manholes) {
        take(m.groundElev);
        take(m.lowestInvert);
    }
    for (const ProfileSewer &s : p.sewers)
        for (double v : {s.downInvert, s.upInvert, s.downHgl, s.upHgl, s.downEgl, s.upEgl})
            take(v);
    for (const StormHgl &storm : p.checkStorms)
        for (const std::vector<double> *levels : {&storm.downHgl, &storm.upHgl})
            for (double v : *levels)
                take(v);
    return r;
}

void drawSoil(cairo_t *cr, const Frame &f, const Profile &p)
{
    const std::vector<Point> ground = groundLine(p);
    polyline(cr, f, ground);
    cairo_line_to(cr, f.px(ground.back().station), f.bottom);
    cairo_line_to(cr, f.px(ground.front().station), f.bottom);
    cairo_close_path(cr);
    setColor(cr, soilColor);
    cairo_fill(cr);
}

// Below this many device units a sewer apiece, the sewers are drawn as one body with one invert
// and one crown line, thinned to the frame's columns: a path of a million sewers then costs the
// surface a few thousand points.
constexpr double narrowestSewer = 3.0;

void drawSewersAsOneBody(cairo_t *cr, const Frame &f, const Profile &p)
{
    std::vector<Point> inverts, crowns;
    inverts.reserve(2 * p.sewers.size());
    crowns.reserve(2 * p.sewers.size());
    for (const ProfileSewer &s : p.sewers) {
        inverts.push_back({s.downStation, s.downInvert});
        inverts.push_back({s.upStation, s.upInvert});
        crowns.push_back({s.downStation, s.downInvert + s.riseFt});
        crowns.push_back({s.upStation, s.upInvert + s.riseFt});
    }
    std::vector<Point> body = inverts;
    body.insert(body.end(), crowns.rbegin(), crowns.rend());
    polyline(cr, f, body);
    cairo_close_path(cr);
    setColor(cr, pipeFill);
    cairo_fill(cr);
    polyline(cr, f, inverts);
    stroke(cr, invertColor, 2.0);
    polyline(cr, f, crowns);
    stroke(cr, crownColor, 1.2);
}

void drawSewers(cairo_t *cr, const Frame &f, const Profile &p, double fontSize)
{
    if (static_cast<double>(p.sewers.size()) * narrowestSewer > f.right - f.left)
        return drawSewersAsOneBody(cr, f, p);
    for (const ProfileSewer &s : p.sewers) {
        const std::vector<Point> body{{s.downStation, s.downInvert},
                                      {s.upStation, s.upInvert},
                                      {s.upStation, s.upInvert + s.riseFt},
                                      {s.downStation, s.downInvert + s.riseFt}};
        polyline(cr, f, body);
        cairo_close_path(cr);
        setColor(cr, pipeFill);
        cairo_fill(cr);
        polyline(cr, f, {{s.downStation, s.downInvert}, {s.upStation, s.upInvert}});
        stroke(cr, invertColor, 2.0);
        polyline(cr, f,
                 {{s.downStation, s.downInvert + s.riseFt}, {s.upStation, s.upInvert + s.riseFt}});
        stroke(cr, crownColor, 1.2);
    }
    // Size, slope and flow under each sewer, where there is room for them.
    setColor(cr, textColor);
    for (const ProfileSewer &s : p.sewers) {
        const std::string size = conduitSizeText(s.shape, s.riseIn, s.spanIn) +
                                 (s.shape == ZEV_SHAPE_BOX ? " in box" : " in");
        const std::string line1 = fmt::format("{} @ {:.2f}%", size, s.slope * 100.0);
        const std::string line2 = fmt::format("Q {:.1f} cfs", s.designFlow);
        const double room = f.px(s.upStation) - f.px(s.downStation);
        const double small = fontSize * 0.85;
        // Neither line is shorter than this: the text is not measured where it cannot fit.
        if (room < small * 4)
            continue;
        if (std::max(textWidth(cr, line1, small), textWidth(cr, line2, small)) > room * 0.92)
            continue;
        const double mid = (s.downStation + s.upStation) / 2;
        // Below the invert wherever the text lies over the sewer: on a steep sewer the invert
        // under the text's low end is well below the one at mid-span.
        const double halfText =
            std::max(textWidth(cr, line1, small), textWidth(cr, line2, small)) / 2;
        const double feetPerUnit = (f.x.hi - f.x.lo) / (f.right - f.left);
        const auto invertAt = [&](double station) {
            const double t =
                std::clamp((station - s.downStation) / (s.upStation - s.downStation), 0.0, 1.0);
            return s.downInvert + t * (s.upInvert - s.downInvert);
        };
        const double lowest = std::min(invertAt(mid - halfText * feetPerUnit),
                                       invertAt(mid + halfText * feetPerUnit));
        text(cr, line1, f.px(mid), f.py(lowest) + small * 1.5, Align::center, small);
        text(cr, line2, f.px(mid), f.py(lowest) + small * 2.7, Align::center, small);
    }
}

void drawManholes(cairo_t *cr, const Frame &f, const Profile &p)
{
    const double halfWidth = 3.5;  // device units: a manhole is a few feet wide, invisible to scale
    // Manholes closer than this to the last one drawn are left out: they would overlap it.
    const double spacing = 4 * halfWidth;
    double lastDrawn = -spacing;
    for (std::size_t k = 0; k < p.manholes.size(); ++k) {
        const ProfileManhole &m = p.manholes[k];
        const double x = f.px(m.station);
        if (x - lastDrawn < spacing && k + 1 != p.manholes.size())
            continue;
        lastDrawn = x;
        const double top = f.py(m.groundElev);
        const double bottom = f.py(m.lowestInvert);
        cairo_rectangle(cr, x - halfWidth, top, 2 * halfWidth, bottom - top);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        stroke(cr, invertColor, 1.2);
    }
}

// Name and rim elevation above each manhole; drawn unclipped, so that a label near the frame
// shows. A label that would overlap one already drawn is raised a row, up to labelRows rows, on a
// leader line down to its manhole; only where every row is taken is it left out.
constexpr int labelRows = 3;
double labelRowHeight(double fontSize) { return fontSize * 2.2; }

void labelManholes(cairo_t *cr, const Frame &f, const Profile &p, double fontSize)
{
    std::vector<double> lastRight(labelRows, -std::numeric_limits<double>::infinity());
    for (std::size_t k = 0; k < p.manholes.size(); ++k) {
        const ProfileManhole &m = p.manholes[k];
        const double x = f.px(m.station);
        const double top = f.py(m.groundElev);
        const double half = textWidth(cr, m.label, fontSize) / 2;
        int row = 0;
        while (row + 1 < labelRows && x - half < lastRight[row])
            ++row;
        // Every row taken here: the manholes are closer than labelRows names side by side, as on
        // a profile of thousands of sewers, and the name would only cover another.
        if (x - half < lastRight[row])
            continue;
        lastRight[row] = x + half + fontSize * 0.5;
        const double raise = row * labelRowHeight(fontSize);
        setColor(cr, textColor);
        if (row > 0) {
            cairo_move_to(cr, x, top - fontSize * 0.2);
            cairo_line_to(cr, x, top - raise - fontSize * 0.3);
            stroke(cr, crownColor, 0.6);
            setColor(cr, textColor);
        }
        text(cr, m.label, x, top - raise - fontSize * 1.6, Align::center, fontSize, true);
        text(cr, fmt::format("{:.2f}", m.groundElev), x, top - raise - fontSize * 0.5,
             Align::center, fontSize * 0.75);
    }
}

// A station in the surveyor's form, hundreds of feet before the plus: 1234.5 ft is "12+34.50".
std::string stationText(double ft)
{
    const double hundreds = std::floor(ft / 100.0 + 1e-9);
    return fmt::format("{:.0f}+{:05.2f}", hundreds, std::max(ft - hundreds * 100.0, 0.0));
}

// The band under the distance axis: each manhole's station, lowest invert and HGL, and each
// sewer's length at mid-span, set upright so that manholes a few feet apart keep their numbers.
constexpr int bandRows = 4;
double bandTextSize(double fontSize) { return fontSize * 0.65; }
double bandRowHeight(double fontSize) { return bandTextSize(fontSize) * 5.0; }
double bandHeight(double fontSize) { return bandRows * bandRowHeight(fontSize) + fontSize * 0.6; }

void drawStationBand(cairo_t *cr, const Frame &f, const Profile &p, double fontSize, double top)
{
    const double size = bandTextSize(fontSize);
    const char *names[bandRows] = {"Station", "Length (ft)", "Invert (ft)", "HGL (ft)"};
    setColor(cr, textColor);
    for (int r = 0; r < bandRows; ++r) {
        const double y = top + r * bandRowHeight(fontSize);
        text(cr, names[r], f.left - fontSize * 0.5, y + bandRowHeight(fontSize) * 0.6, Align::right,
             size, true);
        cairo_move_to(cr, f.left, y);
        cairo_line_to(cr, f.right, y);
    }
    stroke(cr, crownColor, 0.5);
    setColor(cr, textColor);
    // The HGL in a manhole: that at the upper end of the sewer leaving it, the lowest manhole's
    // its own level.
    std::vector<double> hgl(p.manholes.size(), p.lowerHgl);
    for (std::size_t k = 0; k < p.sewers.size() && k + 1 < hgl.size(); ++k)
        hgl[k + 1] = p.sewers[k].upHgl;
    // A value closer to the last of its row than the text's height would cover it: left out,
    // which only a profile of many more manholes than the band has room for comes to.
    std::vector<double> lastX(bandRows, -std::numeric_limits<double>::infinity());
    const auto upright = [&](const std::string &value, double x, int row) {
        if (x - lastX[row] < size * 1.2)
            return;
        lastX[row] = x;
        cairo_save(cr);
        cairo_translate(cr, x + size * 0.35,
                        top + (row + 1) * bandRowHeight(fontSize) - size * 0.5);
        cairo_rotate(cr, -std::numbers::pi / 2);
        text(cr, value, 0, 0, Align::left, size);
        cairo_restore(cr);
    };
    for (std::size_t k = 0; k < p.manholes.size(); ++k) {
        const ProfileManhole &m = p.manholes[k];
        const double x = f.px(m.station);
        upright(stationText(m.station), x, 0);
        upright(fmt::format("{:.2f}", m.lowestInvert), x, 2);
        upright(fmt::format("{:.2f}", hgl[k]), x, 3);
    }
    for (const ProfileSewer &s : p.sewers)
        upright(fmt::format("{:.0f}", s.upStation - s.downStation),
                f.px((s.downStation + s.upStation) / 2), 1);
}

void drawTailwater(cairo_t *cr, const Frame &f, const Profile &p, double fontSize)
{
    const double x = f.px(p.manholes.front().station) + 10;
    const double y = f.py(p.tailwaterElev);
    const double s = fontSize * 0.5;
    cairo_move_to(cr, x - s, y - s * 1.6);
    cairo_line_to(cr, x + s, y - s * 1.6);
    cairo_line_to(cr, x, y);
    cairo_close_path(cr);
    setColor(cr, hglColor);
    cairo_fill(cr);
    const std::string label = fmt::format("TW {:.2f}", p.tailwaterElev);
    const double size = fontSize * 0.85;
    const double left = x + s * 1.5;
    const double baseline = y - s * 2.2;
    cairo_rectangle(cr, left - 2, baseline - size, textWidth(cr, label, size) + 4, size * 1.3);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    setColor(cr, hglColor);
    text(cr, label, left, baseline, Align::left, size);
    // Each check storm's tailwater under the design storm's, in its colour.
    for (std::size_t k = 0; k < p.checkStorms.size(); ++k) {
        const std::string storm =
            fmt::format("TW {} {:.2f}", p.checkStorms[k].name, p.checkStorms[k].lowerHgl);
        const double line = baseline + (k + 1) * size * 1.3;
        cairo_rectangle(cr, left - 2, line - size, textWidth(cr, storm, size) + 4, size * 1.3);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        setColor(cr, checkStormColor(k));
        text(cr, storm, left, line, Align::left, size);
    }
}

struct Box {
    double left, top, width, height;  // device units
};

// The highest point, in device units (the smallest y), of the lines and the manhole labels over
// the stations from `left` to `right` (device units).
double highestDrawnPoint(const Frame &f, const Profile &p, double left, double right,
                         double labelHeight)
{
    double highest = f.bottom;
    std::vector<std::vector<Point>> lines{groundLine(p), hglLine(p), eglLine(p)};
    for (const StormHgl &storm : p.checkStorms)
        lines.push_back(stormHglLine(p, storm));
    for (const std::vector<Point> &line : lines)
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const double x0 = f.px(line[i].station), x1 = f.px(line[i + 1].station);
            if (std::max(x0, x1) < left || std::min(x0, x1) > right)
                continue;
            highest = std::min({highest, f.py(line[i].elev), f.py(line[i + 1].elev)});
        }
    for (const ProfileManhole &m : p.manholes)
        if (f.px(m.station) >= left - labelHeight * 3 && f.px(m.station) <= right + labelHeight * 3)
            highest = std::min(highest, f.py(m.groundElev) - labelHeight);
    return highest;
}

// The upper corner where the legend covers nothing, the left one first (profiles usually rise
// away from the outfall); the upper left when neither is clear.
std::optional<Box> clearLegendBox(const Frame &f, const Profile &p, double width, double height,
                                  double fontSize)
{
    const double margin = fontSize;
    const Box left{f.left + margin, f.top + margin, width, height};
    const Box right{f.right - margin - width, f.top + margin, width, height};
    for (const Box &b : {left, right})
        if (highestDrawnPoint(f, p, b.left, b.left + b.width, fontSize * 2.2) >
            b.top + b.height + margin / 2)
            return b;
    return std::nullopt;
}

Box legendBox(const Frame &f, const Profile &p, double width, double height, double fontSize)
{
    const double margin = fontSize;
    return clearLegendBox(f, p, width, height, fontSize)
        .value_or(Box{f.left + margin, f.top + margin, width, height});
}

// The legend's size in device units: five lines, one more per check storm, and the manhole; as
// wide as its longest name (about 0.6 em a character).
std::string hglName(const Profile &p) { return p.stormName.empty() ? "HGL" : "HGL " + p.stormName; }

std::size_t longestLegendName(const Profile &p)
{
    std::size_t longest = std::string("Manhole").size();
    longest = std::max(longest, hglName(p).size());
    for (const StormHgl &storm : p.checkStorms)
        longest = std::max(longest, storm.name.size() + 4);
    return longest;
}

std::size_t legendRows(const Profile &p) { return 6 + p.checkStorms.size(); }
double legendWidth(const Profile &p, double fontSize)
{
    return fontSize * 3 + fontSize * (1.5 + 0.6 * static_cast<double>(longestLegendName(p)));
}
double legendHeight(const Profile &p, double fontSize)
{
    return fontSize * 1.5 * static_cast<double>(legendRows(p)) + fontSize * 0.5;
}

void drawLegend(cairo_t *cr, const Frame &f, const Profile &p, double fontSize)
{
    struct Entry {
        std::string name;
        Color color;
        double width;
        bool dashed;
    };
    std::vector<Entry> entries{{"Ground", groundColor, 2.5, false},
                               {"Crown", crownColor, 1.2, false},
                               {"Invert", invertColor, 2.0, false},
                               {hglName(p), hglColor, 2.2, false}};
    for (std::size_t k = 0; k < p.checkStorms.size(); ++k)
        entries.push_back({"HGL " + p.checkStorms[k].name, checkStormColor(k), 1.8, false});
    entries.push_back({p.stormName.empty() ? "EGL" : "EGL " + p.stormName, eglColor, 1.8, true});
    const double lineLength = fontSize * 3;
    const double rowHeight = fontSize * 1.5;
    const Box box = legendBox(f, p, legendWidth(p, fontSize), legendHeight(p, fontSize), fontSize);
    cairo_rectangle(cr, box.left, box.top, box.width, box.height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    stroke(cr, crownColor, 1.0);
    const double sampleLeft = box.left + fontSize * 0.8;
    const double textLeft = sampleLeft + lineLength + fontSize * 0.7;
    double baseline = box.top + rowHeight;
    for (const Entry &e : entries) {
        cairo_move_to(cr, sampleLeft, baseline - fontSize * 0.35);
        cairo_line_to(cr, sampleLeft + lineLength, baseline - fontSize * 0.35);
        stroke(cr, e.color, e.width, e.dashed);
        setColor(cr, textColor);
        text(cr, e.name, textLeft, baseline, Align::left, fontSize);
        baseline += rowHeight;
    }
    // A manhole sample closes the legend, as tall as a capital letter.
    cairo_rectangle(cr, sampleLeft + lineLength / 2 - 3.5, baseline - fontSize * 0.95, 7,
                    fontSize * 1.1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    stroke(cr, invertColor, 1.2);
    setColor(cr, textColor);
    text(cr, "Manhole", textLeft, baseline, Align::left, fontSize);
}

}  // namespace

void drawProfile(cairo_t *cr, const Profile &p, PlotSize size)
{
    const double fontSize = std::clamp(size.height / 55.0, 9.0, 18.0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const double stationLo = p.manholes.front().station;
    const double stationHi = p.manholes.back().station;
    const double length = std::max(stationHi - stationLo, 1.0);
    const double xStep = niceStep(length, 12);
    const Range elevations = elevationRange(p);
    // Room above the highest line for the manhole labels, below the lowest for the sewer labels.
    const double span = std::max(elevations.hi - elevations.lo, 1.0);
    const double yStep = niceStep(span * 1.3, 8);
    // A little room beyond both end manholes for their labels.
    const double xPad = length * 0.03;
    // Room above the ground for raised manhole labels.
    const double labelRoom = span * 0.08 * labelRows;
    Frame f{fontSize * 6.5,
            fontSize * 4.5,
            size.width - fontSize * 2.0,
            size.height - fontSize * 4.5 - bandHeight(fontSize),
            {stationLo - xPad, stationHi + xPad},
            expandToSteps({elevations.lo - span * 0.12, elevations.hi + labelRoom}, yStep)};
    if (!resolvable(f.x, xStep) || !resolvable(f.y, yStep))
        throw InputError(fmt::format(
            "the profile cannot be drawn: with stations of {:.6g} to {:.6g} ft and elevations of "
            "{:.6g} to {:.6g} ft, grid lines {:g} ft and {:g} ft apart are not told apart; look "
            "for a length or elevation far out of range",
            stationLo, stationHi, elevations.lo, elevations.hi, xStep, yStep));
    // Where the lines fill both upper corners, more sky above them makes room for the legend.
    constexpr int mostRaises = 8;
    for (int k = 0; k < mostRaises && !clearLegendBox(f, p, legendWidth(p, fontSize),
                                                      legendHeight(p, fontSize), fontSize);
         ++k)
        f.y.hi += yStep;

    drawGrid(cr, f, xStep, yStep, fontSize);
    cairo_save(cr);
    cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
    cairo_clip(cr);
    drawSoil(cr, f, p);
    drawSewers(cr, f, p, fontSize);
    polyline(cr, f, groundLine(p));
    stroke(cr, groundColor, 2.5);
    polyline(cr, f, eglLine(p));
    stroke(cr, eglColor, 1.8, true);
    for (std::size_t k = p.checkStorms.size(); k-- > 0;) {
        polyline(cr, f, stormHglLine(p, p.checkStorms[k]));
        stroke(cr, checkStormColor(k), 1.8);
    }
    polyline(cr, f, hglLine(p));
    stroke(cr, hglColor, 2.2);
    drawManholes(cr, f, p);
    if (p.endsAtOutfall)
        drawTailwater(cr, f, p, fontSize);
    cairo_restore(cr);

    cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
    stroke(cr, crownColor, 1.0);
    labelManholes(cr, f, p, fontSize);
    drawLegend(cr, f, p, fontSize);
    drawStationBand(cr, f, p, fontSize, f.bottom + fontSize * 2.0);

    setColor(cr, textColor);
    const ProfileManhole &top = p.manholes.back();
    const std::string title =
        fmt::format("Hydraulic profile, {} to {}", top.label, p.manholes.front().label);
    // Set smaller where it is wider than the picture, so that neither end is cut off.
    const std::string heading =
        p.projectTitle.empty() ? title : fmt::format("{}: {}", p.projectTitle, title);
    const double room = size.width - 2 * fontSize;
    const double headingSize = std::min(
        fontSize * 1.35, fontSize * 1.35 * room / textWidth(cr, heading, fontSize * 1.35, true));
    text(cr, heading, size.width / 2.0, fontSize * 2.0, Align::center, headingSize, true);
    text(cr, "Distance from outfall (ft)", (f.left + f.right) / 2, size.height - fontSize * 1.2,
         Align::center, fontSize);
    cairo_save(cr);
    cairo_translate(cr, fontSize * 1.4, (f.top + f.bottom) / 2);
    cairo_rotate(cr, -std::numbers::pi / 2);
    text(cr, "Elevation (ft)", 0, 0, Align::center, fontSize);
    cairo_restore(cr);
}

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void draw(cairo_surface_t *surface, const Profile &p, PlotSize size)
{
    ContextPtr cr(cairo_create(surface), cairo_destroy);
    drawProfile(cr.get(), p, size);
}

void checkDrawable(const Profile &p, PlotSize size)
{
    if (size.width < 1 || size.height < 1)
        throw OutputError(
            fmt::format("a plot of {} x {} cannot be drawn", size.width, size.height));
    if (p.manholes.empty())
        throw OutputError("the profile has no manholes");
}

// cairo writes through this; an OutputError it cannot pass on is kept for checkWritten.
thread_local std::exception_ptr streamFailure;

cairo_status_t writeToOutput(void *closure, const unsigned char *data, unsigned int length)
{
    if (streamFailure)
        return CAIRO_STATUS_WRITE_ERROR;
    try {
        static_cast<OutputFile *>(closure)->write({reinterpret_cast<const char *>(data), length});
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        streamFailure = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

void checkWritten(cairo_status_t status, const OutputFile &out)
{
    if (streamFailure)
        std::rethrow_exception(std::exchange(streamFailure, nullptr));
    if (status != CAIRO_STATUS_SUCCESS)
        throw OutputError(fmt::format("{}: cannot be drawn ({})", out.shownName(),
                                      cairo_status_to_string(status)));
}

}  // namespace

void writeProfileSvg(const Profile &profile, OutputFile &out, PlotSize size)
{
    checkDrawable(profile, size);
    SurfacePtr surface(
        cairo_svg_surface_create_for_stream(writeToOutput, &out, size.width, size.height),
        cairo_surface_destroy);
    draw(surface.get(), profile, size);
    cairo_surface_finish(surface.get());
    checkWritten(cairo_surface_status(surface.get()), out);
}

void writeProfilePng(const Profile &profile, OutputFile &out, PlotSize size)
{
    checkDrawable(profile, size);
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height),
                       cairo_surface_destroy);
    draw(surface.get(), profile, size);
    checkWritten(cairo_surface_write_to_png_stream(surface.get(), writeToOutput, &out), out);
}

}  // namespace zev::cli
