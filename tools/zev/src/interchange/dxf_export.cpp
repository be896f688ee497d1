#include "interchange/dxf_export.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "drawing/profile_path.hpp"
#include "interchange/dxf_writer.hpp"
#include "project/plan_data.hpp"
#include "project/tree_paths.hpp"
#include "results/conduit_size.hpp"

namespace zev::cli::dxf {

namespace {

// Sizes on the plan as fractions of its extent (the larger of its width and height), so that a
// plan of a street and one of a town read alike: the height of a text, the radius of a manhole's
// circle, the gap around the drawing.
constexpr double planTextFraction = 1.0 / 110.0;
constexpr double manholeRadiusFraction = 1.0 / 220.0;
constexpr double marginFraction = 1.0 / 12.0;
// A profile's text height as a fraction of its length along the path, and at least this fraction
// of the trunk's, so that a short branch keeps labels that can be read beside the trunk's; and at
// least this, ft.
constexpr double profileTextFraction = 1.0 / 110.0;
constexpr double branchTextFraction = 1.0 / 2.0;
constexpr double smallestProfileText = 2.0;
// The width of a character of the Standard style, as a fraction of the text height (for room).
constexpr double characterWidthFraction = 0.6;

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
constexpr double percentPerUnit = 100.0;

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The direction of a text along a line from a to b, degrees, turned so that it reads from left to
// right.
double readingAngle(Point a, Point b)
{
    double deg = std::atan2(b.y - a.y, b.x - a.x) * degreesPerRadian;
    if (deg > 90.0)
        deg -= 180.0;
    else if (deg <= -90.0)
        deg += 180.0;
    return deg;
}

// A point `offset` above the line at angle `deg`, as seen by a reader of its text.
Point above(Point at, double deg, double offset)
{
    const double r = (deg + 90.0) / degreesPerRadian;
    return {at.x + offset * std::cos(r), at.y + offset * std::sin(r)};
}

// "24 in", "36x48 in": the size in use.
std::string sizeText(std::int32_t shape, double riseIn, double spanIn)
{
    return fmt::format("{} in", conduitSizeText(shape, riseIn, spanIn));
}

// "24 in at 0.45%": size in use and slope, the label of a sewer in plan and the first line of
// its label in profile.
std::string sizeAndSlope(std::int32_t shape, double riseIn, double spanIn, double slope)
{
    return fmt::format("{} at {:.2f}%", sizeText(shape, riseIn, spanIn), slope * percentPerUnit);
}

// "320 ft, 12.3 cfs": the second line in profile.
std::string lengthAndFlow(double length, double designFlow)
{
    return fmt::format("{:.0f} ft, {:.1f} cfs", length, designFlow);
}

// A station as engineers write it, hundreds of feet + feet: 12+50.
std::string stationText(double ft)
{
    const long whole = std::lround(ft);
    return fmt::format("{}+{:02}", whole / 100, whole % 100);
}

// A step of 1, 2 or 5 times a power of ten that divides `range` into about `parts`.
double gridStep(double range, double parts)
{
    const double rough = std::max(range, 1e-9) / parts;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= rough)
            return m * power;
    return 10.0 * power;
}

struct Extent {
    Point min{HUGE_VAL, HUGE_VAL}, max{-HUGE_VAL, -HUGE_VAL};
    void add(Point p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    double size() const { return std::max({max.x - min.x, max.y - min.y, 1.0}); }
};

Point at(const PlanPoint &p) { return {p.x, p.y}; }

// The storms' layers and names in the order addStormGradeLines lists them.
struct StormLayers {
    std::vector<std::string> layers;
};

StormLayers checkStormLayers(const std::vector<storms::StormRun> &checks)
{
    StormLayers s;
    for (const storms::StormRun &run : checks)
        if (!run.attempt.refusedBy)
            s.layers.push_back(fmt::format("{}-{}", hglLayer, run.storm + 1));
    return s;
}

void addLayers(Drawing &d, const StormLayers &storms)
{
    d.addLayer(manholeLayer, Color::red);
    d.addLayer(sewerLayer, Color::blue);
    d.addLayer(labelLayer, Color::white);
    d.addLayer(northArrowLayer, Color::white);
    d.addLayer(groundLayer, Color::brown);
    d.addLayer(invertLayer, Color::white);
    d.addLayer(crownLayer, Color::gray);
    d.addLayer(hglLayer, Color::blue);
    d.addLayer(eglLayer, Color::red);
    d.addLayer(profileManholeLayer, Color::green);
    d.addLayer(profileLabelLayer, Color::white);
    d.addLayer(profileGridLayer, Color::gray);
    constexpr Color stormColors[] = {Color::magenta, Color::cyan, Color::orange};
    for (std::size_t k = 0; k < storms.layers.size(); ++k)
        d.addLayer(storms.layers[k], stormColors[k % std::size(stormColors)]);
}

Extent planExtent(const PlanLayout &plan)
{
    Extent e;
    for (const PlanPoint &p : plan.at)
        e.add(at(p));
    for (const auto &b : plan.bend)
        if (b)
            e.add(at(*b));
    return e;
}

void drawNorthArrow(Drawing &d, Point base, double h)
{
    const double length = 4 * h;
    const Point tip = base + Point{0, length};
    d.line(northArrowLayer, base, tip);
    d.polyline(
        northArrowLayer,
        {tip, base + Point{-0.6 * h, length - 1.6 * h}, base + Point{0.6 * h, length - 1.6 * h}},
        true);
    d.text(northArrowLayer, tip + Point{0, 0.5 * h}, 1.5 * h, "N", 0.0, Align::center);
}

// The plan; returns the lowest y it takes, labels included.
double drawPlan(Drawing &d, const Project &project, const NetworkOrder &order,
                const DesignResult &result, const PlanLayout &plan)
{
    const Extent e = planExtent(plan);
    const double size = e.size();
    const double h = size * planTextFraction;
    const double r = size * manholeRadiusFraction;
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        const Point p = at(plan.at[i]);
        d.circle(manholeLayer, p, r);
        d.text(labelLayer, p + Point{1.5 * r, 1.5 * r}, h, elementName(project.elements[i]));
        const std::size_t parent = order.parent[i];
        if (parent == noParent)
            continue;
        const Point down = at(plan.at[parent]);
        std::vector<Point> route{p};
        if (plan.bend[i])
            route.push_back(at(*plan.bend[i]));
        route.push_back(down);
        if (route.size() == 2)
            d.line(sewerLayer, p, down);
        else
            d.polyline(sewerLayer, route);
        // The label along the sewer's first leg, above its middle.
        const double deg = readingAngle(route[0], route[1]);
        const ManholeSewer &r = result.records[i];
        d.text(labelLayer, above(midpoint(route[0], route[1]), deg, 0.4 * h), 0.6 * h,
               sizeAndSlope(r.shape, r.rise, r.span, r.slope), deg, Align::center);
    }
    const double margin = size * marginFraction;
    drawNorthArrow(d, {e.max.x + margin, e.max.y - 4 * h}, h);
    const std::string kind =
        plan.toScale
            ? (project.info.crs ? fmt::format("Plan, coordinates in ft, EPSG:{}", *project.info.crs)
                                : std::string("Plan, coordinates in ft"))
            : std::string("Schematic plan, not to scale: the project gives no coordinates");
    d.text(labelLayer, {e.min.x, e.max.y + margin + 2.0 * h}, 2.0 * h,
           project.title.empty() ? std::string("Storm sewers") : printable(project.title));
    d.text(labelLayer, {e.min.x, e.max.y + margin}, h, kind);
    return e.min.y - margin;
}

// A profile sheet: its frame's lower left corner, its datum and its scales.
struct Sheet {
    Point origin;     // drawing units, at the lowest station and the datum
    double station0;  // ft, the lowest station of the path
    double datum;     // ft
    double h;         // text height
    Point at(double station, double elev) const
    {
        return {origin.x + (station - station0), origin.y + (elev - datum) * verticalExaggeration};
    }
};

std::vector<Point> hglPoints(const Profile &p, const Sheet &s)
{
    std::vector<Point> pts{s.at(p.manholes.front().station, p.lowerHgl)};
    for (const ProfileSewer &w : p.sewers) {
        pts.push_back(s.at(w.downStation, w.downHgl));
        // Where full flow meets open-channel flow, the water surface stands at the crown.
        if (w.hasTransition)
            pts.push_back(
                s.at(w.transitionStation,
                     w.downInvert + w.riseFt + (w.transitionStation - w.downStation) * w.slope));
        pts.push_back(s.at(w.upStation, w.upHgl));
    }
    return pts;
}

std::vector<Point> eglPoints(const Profile &p, const Sheet &s)
{
    std::vector<Point> pts{s.at(p.manholes.front().station, p.lowerEgl)};
    for (const ProfileSewer &w : p.sewers) {
        pts.push_back(s.at(w.downStation, w.downEgl));
        pts.push_back(s.at(w.upStation, w.upEgl));
    }
    return pts;
}

std::vector<Point> stormPoints(const Profile &p, const StormHgl &storm, const Sheet &s)
{
    std::vector<Point> pts{s.at(p.manholes.front().station, storm.lowerHgl)};
    for (std::size_t k = 0; k < p.sewers.size(); ++k) {
        pts.push_back(s.at(p.sewers[k].downStation, storm.downHgl[k]));
        pts.push_back(s.at(p.sewers[k].upStation, storm.upHgl[k]));
    }
    return pts;
}

struct ElevationRange {
    double low = HUGE_VAL, high = -HUGE_VAL;
    void add(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

ElevationRange profileRange(const Profile &p)
{
    ElevationRange r;
    r.add(p.lowerHgl);
    for (const ProfileManhole &m : p.manholes) {
        r.add(m.groundElev);
        r.add(m.lowestInvert);
    }
    for (const ProfileSewer &w : p.sewers)
        for (double v : {w.downInvert, w.upInvert, w.downHgl, w.upHgl, w.downEgl, w.upEgl,
                         w.upInvert + w.riseFt, w.downInvert + w.riseFt})
            r.add(v);
    for (const StormHgl &storm : p.checkStorms) {
        r.add(storm.lowerHgl);
        for (std::size_t k = 0; k < storm.upHgl.size(); ++k) {
            r.add(storm.upHgl[k]);
            r.add(storm.downHgl[k]);
        }
    }
    return r;
}

// Draws one profile sheet with its top at `top`; returns the lowest y it takes.
std::string manholeText(const ProfileManhole &m)
{
    return fmt::format("{}  rim {:.2f}  inv {:.2f}", m.label, m.groundElev, m.lowestInvert);
}

double textLength(const std::string &text, double height)
{
    return static_cast<double>(text.size()) * height * characterWidthFraction;
}

double drawProfileSheet(Drawing &d, const Profile &p, const std::string &title, double left,
                        double top, double trunkLength, const StormLayers &storms)
{
    const double station0 = p.manholes.front().station;
    const double length = std::max(p.manholes.back().station - station0, 1.0);
    const double h =
        std::max({length * profileTextFraction,
                  trunkLength * profileTextFraction * branchTextFraction, smallestProfileText});
    const ElevationRange range = profileRange(p);
    const double step = gridStep(range.high - range.low, 6.0);
    const double datum = std::floor(range.low / step) * step - step;
    // The frame's top clears the manholes' labels standing over the ground.
    double highest = range.high;
    for (const ProfileManhole &m : p.manholes)
        highest = std::max(highest, m.groundElev + (h + textLength(manholeText(m), 0.8 * h)) /
                                                       verticalExaggeration);
    const double roof = std::ceil(highest / step) * step;
    const double height = (roof - datum) * verticalExaggeration;
    // Title and scale above the frame, the manholes' names standing over the ground inside it.
    const double frameTop = top - 4.5 * h;
    const Sheet s{{left, frameTop - height}, station0, datum, h};

    d.text(profileLabelLayer, {left, top - 1.5 * h}, 1.5 * h, title);
    d.text(profileLabelLayer, {left, top - 3.2 * h}, 0.8 * h,
           fmt::format("Stations in ft from the outfall, drawn at full scale; elevations in ft, "
                       "vertical exaggeration {:g}x (1 ft of elevation drawn as {:g} ft), datum "
                       "{:.2f} ft at the foot of the frame",
                       verticalExaggeration, verticalExaggeration, datum));

    // Frame, elevation grid and station ticks.
    const Point lowLeft = s.at(station0, datum), highRight = s.at(station0 + length, roof);
    d.polyline(profileGridLayer,
               {lowLeft, {highRight.x, lowLeft.y}, highRight, {lowLeft.x, highRight.y}}, true);
    for (double elev = datum; elev <= roof + step / 2; elev += step) {
        const Point y = s.at(station0, elev);
        d.line(profileGridLayer, y, y + Point{-0.5 * h, 0});
        d.text(profileGridLayer, y + Point{-0.8 * h, -0.4 * h}, 0.8 * h,
               fmt::format("{:.2f}", elev), 0.0, Align::right);
    }
    const double stationStep = gridStep(length, 8.0);
    for (double st = std::ceil(station0 / stationStep) * stationStep; st <= station0 + length;
         st += stationStep) {
        const Point x = s.at(st, datum);
        d.line(profileGridLayer, x, x + Point{0, -0.5 * h});
        d.text(profileGridLayer, x + Point{0, -1.6 * h}, 0.8 * h, stationText(st), 0.0,
               Align::center);
    }

    std::vector<Point> ground;
    for (const ProfileManhole &m : p.manholes)
        ground.push_back(s.at(m.station, m.groundElev));
    d.polyline(groundLayer, ground);

    for (const ProfileSewer &w : p.sewers) {
        const Point down = s.at(w.downStation, w.downInvert), up = s.at(w.upStation, w.upInvert);
        d.line(invertLayer, down, up);
        d.line(crownLayer, s.at(w.downStation, w.downInvert + w.riseFt),
               s.at(w.upStation, w.upInvert + w.riseFt));
        const double deg = readingAngle(down, up);
        d.text(profileLabelLayer, above(midpoint(down, up), deg, -1.2 * h), 0.6 * h,
               sizeAndSlope(w.shape, w.riseIn, w.spanIn, w.slope), deg, Align::center);
        d.text(profileLabelLayer, above(midpoint(down, up), deg, -2.1 * h), 0.6 * h,
               lengthAndFlow(w.upStation - w.downStation, w.designFlow), deg, Align::center);
    }

    // The grade lines, each named outside the frame at the height where it ends, the names
    // moved apart where the lines end close together.
    struct EndLabel {
        std::string layer, text;
        double y;
    };
    std::vector<EndLabel> ends;
    const auto gradeLine = [&](std::string_view layer, const std::vector<Point> &pts,
                               std::string label) {
        d.polyline(layer, pts);
        ends.push_back({std::string(layer), std::move(label), pts.back().y - 0.3 * h});
    };
    gradeLine(hglLayer, hglPoints(p, s),
              p.stormName.empty() ? std::string("HGL") : fmt::format("HGL, {}", p.stormName));
    gradeLine(eglLayer, eglPoints(p, s), "EGL");
    for (std::size_t k = 0; k < p.checkStorms.size() && k < storms.layers.size(); ++k)
        gradeLine(storms.layers[k], stormPoints(p, p.checkStorms[k], s),
                  fmt::format("HGL, {}", p.checkStorms[k].name));
    std::sort(ends.begin(), ends.end(),
              [](const EndLabel &a, const EndLabel &b) { return a.y > b.y; });
    for (std::size_t k = 1; k < ends.size(); ++k)
        ends[k].y = std::min(ends[k].y, ends[k - 1].y - 1.2 * h);
    for (const EndLabel &e : ends)
        d.text(e.layer, {highRight.x + 0.5 * h, e.y}, 0.8 * h, e.text);

    const double halfWidth = 0.4 * h;
    for (const ProfileManhole &m : p.manholes) {
        const Point bottom = s.at(m.station, m.lowestInvert), rim = s.at(m.station, m.groundElev);
        d.polyline(profileManholeLayer,
                   {bottom + Point{-halfWidth, 0}, bottom + Point{halfWidth, 0},
                    rim + Point{halfWidth, 0}, rim + Point{-halfWidth, 0}},
                   true);
        d.text(profileLabelLayer, rim + Point{0.35 * h, 0.5 * h}, 0.8 * h, manholeText(m), 90.0);
    }
    return lowLeft.y - 3.0 * h;
}

std::string pathTitle(const Project &project, const std::vector<std::size_t> &path, std::size_t k)
{
    return fmt::format("{}: {} to {}", k == 0 ? std::string("Trunk") : fmt::format("Branch {}", k),
                       elementName(project.elements[path.front()]),
                       elementName(project.elements[path.back()]));
}

}  // namespace

std::string drawingText(const Project &project, const NetworkOrder &order,
                        const DesignResult &result, const PlanLayout &plan,
                        const std::vector<storms::StormRun> &checks)
{
    Drawing d;
    const StormLayers storms = checkStormLayers(checks);
    addLayers(d, storms);
    double y = drawPlan(d, project, order, result, plan);
    const double left = planExtent(plan).min.x;
    const std::vector<TreePath> paths = coveringPaths(project, order);
    const double trunkLength = stationsFromOutfall(project, order)[paths.front().elements.front()];
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::vector<std::size_t> &path = paths[k].elements;
        if (path.size() < 2)
            continue;  // the outfall alone: no sewer to draw
        Profile profile = profileBetween(path.front(), path.back(), project, order, result);
        storms::addStormGradeLines(profile, project, checks);
        y = drawProfileSheet(d, profile, pathTitle(project, path, k), left, y, trunkLength, storms);
    }
    return d.document();
}

void writeDxf(const std::filesystem::path &file, const Project &project, const NetworkOrder &order,
              const DesignResult &result, const PlanLayout &plan,
              const std::vector<storms::StormRun> &checks)
{
    const std::string text = drawingText(project, order, result, plan, checks);
    OutputFile out = OutputFile::create(file.string(), "--dxf");
    out.write(text);
    out.commit();
}

}  // namespace zev::cli::dxf
