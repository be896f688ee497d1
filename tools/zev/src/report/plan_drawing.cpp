#include "report/plan_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

#include <cairo.h>
#include <fmt/format.h>

#include "project/plan_data.hpp"
#include "drawing/plot_canvas.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli::reporting {

namespace {

constexpr Color sewerColor{0.10, 0.35, 0.80};
constexpr Color manholeColor{0.0, 0.0, 0.0};
constexpr Color outfallColor{0.80, 0.15, 0.15};
constexpr Color frameColor{0.35, 0.35, 0.35};

constexpr std::size_t noOwner = static_cast<std::size_t>(-1);

struct Box {
    double left, top, right, bottom;  // device units
    std::size_t owner = noOwner;      // the sewer whose line this covers; a label may touch its own
    bool overlaps(const Box &b) const
    {
        return left < b.right && b.left < right && top < b.bottom && b.top < bottom;
    }
};

// Boxes already drawn, in buckets of a grid, so that a new label is tested against its
// neighbours only: the cost stays linear in the number of labels.
class Occupied {
public:
    explicit Occupied(double cell) : cell_(cell) {}
    bool free(const Box &b, std::size_t ownLine = noOwner) const
    {
        for (long gx = key(b.left); gx <= key(b.right); ++gx)
            for (long gy = key(b.top); gy <= key(b.bottom); ++gy)
                if (const auto it = cells_.find(pack(gx, gy)); it != cells_.end())
                    for (const Box &o : it->second)
                        if (o.overlaps(b) && (o.owner == noOwner || o.owner != ownLine))
                            return false;
        return true;
    }
    void add(const Box &b)
    {
        for (long gx = key(b.left); gx <= key(b.right); ++gx)
            for (long gy = key(b.top); gy <= key(b.bottom); ++gy)
                cells_[pack(gx, gy)].push_back(b);
    }

private:
    long key(double v) const { return static_cast<long>(std::floor(v / cell_)); }
    static long long pack(long x, long y)
    {
        return (static_cast<long long>(x) << 32) ^ (y & 0xffffffffLL);
    }
    double cell_;
    std::unordered_map<long long, std::vector<Box>> cells_;
};

struct Bounds {
    double xLo, xHi, yLo, yHi;  // ft
};

Bounds planBounds(const PlanLayout &layout)
{
    Bounds b{INFINITY, -INFINITY, INFINITY, -INFINITY};
    const auto take = [&](PlanPoint p) {
        b.xLo = std::min(b.xLo, p.x);
        b.xHi = std::max(b.xHi, p.x);
        b.yLo = std::min(b.yLo, p.y);
        b.yHi = std::max(b.yHi, p.y);
    };
    for (const PlanPoint &p : layout.at)
        take(p);
    // A plan of one point or one line still needs an extent.
    const double span = std::max({b.xHi - b.xLo, b.yHi - b.yLo, 1.0});
    b.xLo -= span * 0.04;
    b.xHi += span * 0.04;
    b.yLo -= span * 0.04;
    b.yHi += span * 0.04;
    return b;
}

// Maps plan feet to device units at one scale for both axes, north up.
struct PlanFrame {
    double left, top, unitsPerFoot;
    Bounds b;
    double px(double x) const { return left + (x - b.xLo) * unitsPerFoot; }
    double py(double y) const { return top + (b.yHi - y) * unitsPerFoot; }
};

constexpr double marginShare = 0.06;  // of the drawing's width, round the plan
constexpr double titleShare = 0.07;   // of the height, for the heading line

PlanFrame frameFor(const Bounds &b, double width, double height)
{
    const double margin = width * marginShare;
    const double top = height * titleShare + margin * 0.5;
    const double usableW = width - 2 * margin, usableH = height - top - margin * 1.6;
    const double scale = std::min(usableW / (b.xHi - b.xLo), usableH / (b.yHi - b.yLo));
    const double left = margin + (usableW - (b.xHi - b.xLo) * scale) / 2;
    return {left, top + (usableH - (b.yHi - b.yLo) * scale) / 2, scale, b};
}

// The sewer's line in plan: its manhole, its bend if it has one, the manhole it drains to.
std::vector<PlanPoint> sewerLine(const PlanView &v, std::size_t i)
{
    std::vector<PlanPoint> pts{v.layout.at[i]};
    if (v.layout.bend[i])
        pts.push_back(*v.layout.bend[i]);
    pts.push_back(v.layout.at[v.order.parent[i]]);
    return pts;
}

// Device units: thicker for larger sizes, so that the trunk reads as one.
double sewerLineWidth(const PlanView &v, std::size_t i)
{
    constexpr double widthPerInch = 1.6 / 24.0;
    const double rise = v.sized ? v.records[i].rise : 0.0;
    return std::clamp(rise * widthPerInch, 1.0, 4.0);
}

void arrowHead(cairo_t *cr, double x, double y, double angle, double size)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, size * 0.6, 0);
    cairo_line_to(cr, -size * 0.6, -size * 0.45);
    cairo_line_to(cr, -size * 0.6, size * 0.45);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A label along the longest piece of the sewer, above or below it, upright; false when no place
// free of other labels was found.
bool labelSewer(cairo_t *cr, const PlanFrame &f, std::size_t sewer,
                const std::vector<PlanPoint> &pts, const std::string &line1,
                const std::string &line2, double fontSize, Occupied &occupied)
{
    std::size_t longest = 0;
    double longestLength = -1;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const double l =
            std::hypot(f.px(pts[k + 1].x) - f.px(pts[k].x), f.py(pts[k + 1].y) - f.py(pts[k].y));
        if (l > longestLength) {
            longestLength = l;
            longest = k;
        }
    }
    const double x0 = f.px(pts[longest].x), y0 = f.py(pts[longest].y);
    const double x1 = f.px(pts[longest + 1].x), y1 = f.py(pts[longest + 1].y);
    double angle = std::atan2(y1 - y0, x1 - x0);
    if (angle > std::numbers::pi / 2)
        angle -= std::numbers::pi;
    if (angle < -std::numbers::pi / 2)
        angle += std::numbers::pi;
    const double textW = std::max(textWidth(cr, line1, fontSize), textWidth(cr, line2, fontSize));
    // A label may overhang a short sewer as long as it clears every other label and manhole.
    constexpr double overhang = 2.2;
    if (textW > longestLength * overhang)
        return false;
    const double nx = -std::sin(angle), ny = std::cos(angle);  // normal, pointing below the text
    const double ux = std::cos(angle), uy = std::sin(angle);   // along the text
    const double height = fontSize * 2.4;
    // The label as a few boxes along its length: a tilted label claims its own strip, not the
    // whole square round it.
    const auto pieces = [&](double cx, double cy) {
        std::vector<Box> boxes;
        const int count = std::max(1, static_cast<int>(std::ceil(textW / height)));
        const double piece = textW / count;
        for (int k = 0; k < count; ++k) {
            const double along = -textW / 2 + piece * (k + 0.5);
            const double px = cx + ux * along, py = cy + uy * along;
            const double hw = (std::fabs(ux) * piece + std::fabs(uy) * height) / 2;
            const double hh = (std::fabs(uy) * piece + std::fabs(ux) * height) / 2;
            boxes.push_back({px - hw, py - hh, px + hw, py + hh});
        }
        return boxes;
    };
    for (const double t : {0.5, 0.3, 0.7})
        for (const double off : {-(height / 2 + fontSize * 0.4), height / 2 + fontSize * 0.4,
                                 -(height / 2 + fontSize * 1.6), height / 2 + fontSize * 1.6}) {
            // The label's centre, off the line by half its height and a little.
            const double cx = x0 + (x1 - x0) * t + nx * off, cy = y0 + (y1 - y0) * t + ny * off;
            const std::vector<Box> boxes = pieces(cx, cy);
            if (!std::all_of(boxes.begin(), boxes.end(),
                             [&](const Box &b) { return occupied.free(b, sewer); }))
                continue;
            for (const Box &b : boxes)
                occupied.add(b);
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, angle);
            setColor(cr, textColor);
            text(cr, line1, 0, -fontSize * 0.2, Align::center, fontSize);
            text(cr, line2, 0, fontSize * 1.0, Align::center, fontSize);
            cairo_restore(cr);
            return true;
        }
    return false;
}

void drawNorthArrow(cairo_t *cr, double x, double y, double size)
{
    setColor(cr, textColor);
    cairo_move_to(cr, x, y - size);
    cairo_line_to(cr, x + size * 0.35, y);
    cairo_line_to(cr, x, y - size * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, x, y - size);
    cairo_line_to(cr, x - size * 0.35, y);
    cairo_line_to(cr, x, y - size * 0.3);
    cairo_close_path(cr);
    stroke(cr, textColor, 1.0);
    text(cr, "N", x, y - size * 1.15, Align::center, size * 0.45, true);
}

// A bar of a round number of feet about a fifth of the plan's width, in four parts.
void drawScaleBar(cairo_t *cr, const PlanFrame &f, double x, double y, double planWidthUnits,
                  double fontSize)
{
    const double feet = niceStep(planWidthUnits * 0.2 / f.unitsPerFoot * 4, 4);
    const double length = feet * f.unitsPerFoot;
    constexpr int parts = 4;
    for (int k = 0; k < parts; ++k) {
        cairo_rectangle(cr, x + length * k / parts, y, length / parts, fontSize * 0.45);
        if (k % 2 == 0) {
            setColor(cr, textColor);
            cairo_fill_preserve(cr);
        }
        stroke(cr, textColor, 0.8);
    }
    setColor(cr, textColor);
    text(cr, "0", x, y - fontSize * 0.35, Align::center, fontSize * 0.85);
    text(cr, fmt::format("{:g}", feet / 2), x + length / 2, y - fontSize * 0.35, Align::center,
         fontSize * 0.85);
    text(cr, fmt::format("{:g} ft", feet), x + length, y - fontSize * 0.35, Align::center,
         fontSize * 0.85);
}

// The drawing's page: its size in device units, the frame of the plan on it and the size of its
// text.
struct Sheet {
    cairo_t *cr;
    double width, height;
    double fontSize;
    PlanFrame f;
    // The right end and the lowest baseline of the notes in the bottom right corner.
    double notesRight() const { return width - width * marginShare * 0.5; }
    double notesBaseline() const { return height - width * marginShare * 0.9; }
};

// Sewers, thicker for larger sizes, each with an arrow downstream at the middle of its line.
void drawSewers(const Sheet &s, const PlanView &v)
{
    cairo_t *cr = s.cr;
    const PlanFrame &f = s.f;
    const std::size_t n = v.project.elements.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (v.order.isOutfall(i))
            continue;
        const std::vector<PlanPoint> pts = sewerLine(v, i);
        for (std::size_t k = 0; k < pts.size(); ++k)
            (k == 0 ? cairo_move_to : cairo_line_to)(cr, f.px(pts[k].x), f.py(pts[k].y));
        stroke(cr, sewerColor, sewerLineWidth(v, i));
        const PlanPoint a = pts[pts.size() - 2], b = pts.back();
        const double ax = f.px(a.x), ay = f.py(a.y), bx = f.px(b.x), by = f.py(b.y);
        if (std::hypot(bx - ax, by - ay) > s.fontSize * 2) {
            setColor(cr, sewerColor);
            arrowHead(cr, (ax + bx) / 2, (ay + by) / 2, std::atan2(by - ay, bx - ax),
                      s.fontSize * 0.9);
        }
    }
}

// Labels only where each manhole has room for its name and its sewer's label: in a plan too
// dense for them, trying to place them would cost more than linear time for nothing legible.
bool roomForLabels(const Sheet &s, std::size_t manholes)
{
    constexpr double labelAreaPerManhole = 40.0;  // in squares of the font size
    const PlanFrame &f = s.f;
    const double planArea =
        (f.b.xHi - f.b.xLo) * (f.b.yHi - f.b.yLo) * f.unitsPerFoot * f.unitsPerFoot;
    return planArea / static_cast<double>(manholes) >=
           labelAreaPerManhole * s.fontSize * s.fontSize;
}

// Every sewer's line is claimed before any label, so that labels keep off the lines; a sewer's
// own label may touch its line.
void claimSewerLines(const Sheet &s, const PlanView &v, Occupied &occupied)
{
    const PlanFrame &f = s.f;
    const std::size_t n = v.project.elements.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (v.order.isOutfall(i))
            continue;
        const std::vector<PlanPoint> pts = sewerLine(v, i);
        const double pad = sewerLineWidth(v, i) / 2 + 1.0;
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            const double ax = f.px(pts[k].x), ay = f.py(pts[k].y);
            const double bx = f.px(pts[k + 1].x), by = f.py(pts[k + 1].y);
            const int steps =
                std::max(1, static_cast<int>(std::hypot(bx - ax, by - ay) / s.fontSize));
            for (int j = 0; j < steps; ++j) {
                const double x0 = ax + (bx - ax) * j / steps, y0 = ay + (by - ay) * j / steps;
                const double x1 = ax + (bx - ax) * (j + 1) / steps,
                             y1 = ay + (by - ay) * (j + 1) / steps;
                occupied.add({std::min(x0, x1) - pad, std::min(y0, y1) - pad,
                              std::max(x0, x1) + pad, std::max(y0, y1) + pad, i});
            }
        }
    }
}

// Device units: the radius of a manhole's circle; the outfall's is larger.
double manholeRadius(const Sheet &s) { return std::max(s.fontSize * 0.3, 2.0); }

void drawManholes(const Sheet &s, const PlanView &v, Occupied &occupied)
{
    cairo_t *cr = s.cr;
    const double radius = manholeRadius(s);
    for (std::size_t i = 0; i < v.project.elements.size(); ++i) {
        const double x = s.f.px(v.layout.at[i].x), y = s.f.py(v.layout.at[i].y);
        cairo_arc(cr, x, y, v.order.isOutfall(i) ? radius * 1.6 : radius, 0, 2 * std::numbers::pi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        stroke(cr, v.order.isOutfall(i) ? outfallColor : manholeColor, 1.2);
        occupied.add({x - radius, y - radius, x + radius, y + radius});
    }
}

// The places tried for the name of the manhole at (x, y), `w` wide, best first: up right, up
// left, down right, down left of the manhole, then beside it, and the same further out.
std::vector<Box> manholeNamePlaces(const Sheet &s, double x, double y, double w)
{
    const double fontSize = s.fontSize;
    const double radius = manholeRadius(s);
    const double rise = radius * 1.2 + 2.5;  // clear of the thickest line through it
    std::vector<Box> candidates;
    for (const double reach : {1.0, 2.2})
        for (const auto &[dx, dy] : {std::pair{1, -1}, std::pair{-1, -1}, std::pair{1, 1},
                                     std::pair{-1, 1}, std::pair{1, 0}, std::pair{-1, 0}}) {
            const double gap = radius * 1.2 * reach + (dy == 0 ? rise : 0.0);
            const double left = dx > 0 ? x + gap : x - gap - w;
            const double baseline = dy < 0   ? y - rise * reach
                                    : dy > 0 ? y + rise * reach + fontSize * 0.8
                                             : y + fontSize * 0.35;
            candidates.push_back({left, baseline - fontSize, left + w, baseline + fontSize * 0.25});
        }
    return candidates;
}

// Each manhole's name at the first free place round it; where none is free, up right all the
// same: a manhole is never left unnamed.
void nameManholes(const Sheet &s, const PlanView &v, Occupied &occupied)
{
    cairo_t *cr = s.cr;
    for (std::size_t i = 0; i < v.project.elements.size(); ++i) {
        const double x = s.f.px(v.layout.at[i].x), y = s.f.py(v.layout.at[i].y);
        const ElementInput &e = v.project.elements[i];
        const std::string name = v.order.isOutfall(i) && e.name.empty()
                                     ? fmt::format("Outfall {}", std::int32_t{e.record.id})
                                     : elementName(e);
        const std::vector<Box> candidates =
            manholeNamePlaces(s, x, y, textWidth(cr, name, s.fontSize));
        const auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                         [&](const Box &b) { return occupied.free(b); });
        const Box box = chosen == candidates.end() ? candidates.front() : *chosen;
        occupied.add(box);
        setColor(cr, v.order.isOutfall(i) ? outfallColor : textColor);
        text(cr, name, box.left, box.bottom - s.fontSize * 0.25, Align::left, s.fontSize, true);
    }
}

// The sewers whose label found no room: each gets a number on its line and a line of the key.
struct Keyed {
    std::vector<std::string> lines;  // "3  MH 1-4 to MH 1-3: 42 in @ 0.50%, 69.7 cfs"
};

// A sewer's number in a small box near the middle of its longest piece, where it clears the other
// labels; on the line itself where nothing round it is free: every sewer is identifiable.
void tagSewer(const Sheet &s, std::size_t sewer, const std::vector<PlanPoint> &pts,
              const std::string &number, Occupied &occupied)
{
    cairo_t *cr = s.cr;
    const PlanFrame &f = s.f;
    std::size_t longest = 0;
    double longestLength = -1;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const double l =
            std::hypot(f.px(pts[k + 1].x) - f.px(pts[k].x), f.py(pts[k + 1].y) - f.py(pts[k].y));
        if (l > longestLength) {
            longestLength = l;
            longest = k;
        }
    }
    const double size = s.fontSize * 0.75;
    const double w = textWidth(cr, number, size) + size * 0.6, h = size * 1.4;
    const double x0 = f.px(pts[longest].x), y0 = f.py(pts[longest].y);
    const double x1 = f.px(pts[longest + 1].x), y1 = f.py(pts[longest + 1].y);
    std::optional<Box> chosen;
    for (const double t : {0.5, 0.35, 0.65, 0.2, 0.8}) {
        const double mx = x0 + (x1 - x0) * t, my = y0 + (y1 - y0) * t;
        for (const auto &[dx, dy] : {std::pair{0.0, -1.0}, std::pair{0.0, 1.0}, std::pair{1.0, 0.0},
                                     std::pair{-1.0, 0.0}}) {
            const double cx = mx + dx * (w / 2 + 2), cy = my + dy * (h / 2 + 2);
            const Box b{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
            if (occupied.free(b, sewer)) {
                chosen = b;
                break;
            }
        }
        if (chosen)
            break;
    }
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const Box box = chosen.value_or(Box{mx - w / 2, my - h / 2, mx + w / 2, my + h / 2});
    occupied.add(box);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    stroke(cr, sewerColor, 0.8);
    setColor(cr, textColor);
    text(cr, number, (box.left + box.right) / 2, box.bottom - h * 0.28, Align::center, size, true);
}

// Each sewer's size, slope and design flow beside its line, at a smaller size where the first
// finds no room; where neither fits, a number on the line and its line in the key.
Keyed labelSewers(const Sheet &s, const PlanView &v, Occupied &occupied)
{
    Keyed out;
    for (std::size_t i = 0; i < v.project.elements.size(); ++i) {
        if (v.order.isOutfall(i))
            continue;
        const ManholeSewer &r = v.records[i];
        const std::string line1 =
            fmt::format("{} in @ {:.2f}%", conduitSize(r.shape, r.rise, r.span), r.slope * 100);
        const std::string line2 = fmt::format("{:.1f} cfs", double{r.designFlow});
        bool placed = false;
        for (const double size : {s.fontSize * 0.85, s.fontSize * 0.7, s.fontSize * 0.6})
            if ((placed = labelSewer(s.cr, s.f, i, sewerLine(v, i), line1, line2, size, occupied)))
                break;
        if (placed)
            continue;
        const std::string number = std::to_string(out.lines.size() + 1);
        tagSewer(s, i, sewerLine(v, i), number, occupied);
        out.lines.push_back(
            fmt::format("{}  {} to {}: {}, {}", number, elementName(v.project.elements[i]),
                        elementName(v.project.elements[v.order.parent[i]]), line1, line2));
    }
    return out;
}

// Said in the bottom right corner of a plan too dense to label.
void tooDenseNote(const Sheet &s, std::size_t manholes)
{
    setColor(s.cr, textColor);
    text(s.cr,
         fmt::format("{} manholes: too many to label at this scale; the computation sheet and the "
                     "manhole table list every one",
                     manholes),
         s.notesRight(), s.notesBaseline(), Align::right, s.fontSize * 0.85);
}

// The key of the numbered sewers, bottom right, on a white ground over whatever lies there. A
// key longer than a third of the sheet's height goes on in columns to the left.
void drawKey(const Sheet &s, const Keyed &k)
{
    cairo_t *cr = s.cr;
    const double size = s.fontSize * 0.75, step = size * 1.25;
    const std::string heading = "Sewers numbered on the plan (no room for their labels):";
    const std::size_t perColumn =
        std::max<std::size_t>(1, static_cast<std::size_t>(s.height / 3 / step));
    const std::size_t columns = (k.lines.size() + perColumn - 1) / perColumn;
    const std::size_t rows = std::min(perColumn, k.lines.size());
    double widest = 0;
    for (const std::string &line : k.lines)
        widest = std::max(widest, textWidth(cr, line, size));
    const double columnW = widest + size * 1.5;
    const double totalW =
        std::max(columnW * static_cast<double>(columns), textWidth(cr, heading, size, true) + size);
    const double right = s.notesRight(), bottom = s.notesBaseline() + size * 0.4;
    const double top = bottom - step * (rows + 1) - size * 0.4;
    cairo_rectangle(cr, right - totalW - size * 0.5, top - size * 0.2, totalW + size * 0.5,
                    bottom - top + size * 0.2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    stroke(cr, frameColor, 0.6);
    setColor(cr, textColor);
    const double left = right - totalW;
    text(cr, heading, left, top + step * 0.9, Align::left, size, true);
    for (std::size_t n = 0; n < k.lines.size(); ++n)
        text(cr, k.lines[n], left + columnW * static_cast<double>(n / perColumn),
             top + step * (1.9 + static_cast<double>(n % perColumn)), Align::left, size);
}

// The heading, and the plan's north arrow and scale, or the word that it has none and how the
// schematic is laid out; a frame round the drawing.
void drawHeadingAndFrame(const Sheet &s, const PlanView &v)
{
    cairo_t *cr = s.cr;
    const double width = s.width, height = s.height, fontSize = s.fontSize;
    setColor(cr, textColor);
    const double headingBaseline = height * titleShare * 0.7;
    if (v.layout.toScale) {
        const std::string crs =
            v.project.info.crs ? fmt::format(", coordinates in EPSG:{}", *v.project.info.crs) : "";
        text(cr, fmt::format("Plan, north up, to scale{}", crs), width * marginShare,
             headingBaseline, Align::left, fontSize * 1.2, true);
        drawNorthArrow(cr, width - width * marginShare, height * titleShare + fontSize * 3.5,
                       fontSize * 3);
        drawScaleBar(cr, s.f, width * marginShare, s.notesBaseline(), width, fontSize);
    } else {
        text(cr, "SCHEMATIC plan, not to scale: no coordinates in the project", width * marginShare,
             headingBaseline, Align::left, fontSize * 1.2, true);
        text(cr,
             "Each manhole at its distance from the outfall along the sewers; the trunk along the "
             "middle, each branch off the manhole it joins, to one side or the other.",
             width * marginShare, height - width * marginShare * 0.6, Align::left, fontSize * 0.85);
    }
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    stroke(cr, frameColor, 1.0);
}

}  // namespace

double planAspect(const PlanView &view)
{
    const Bounds b = planBounds(view.layout);
    const double aspect = (b.xHi - b.xLo) / (b.yHi - b.yLo);
    // A page is wider than tall: a tall plan gets the page's full height, a long one its width.
    return std::clamp(aspect, 1.0, 3.0);
}

void drawPlan(cairo_t *cr, const PlanView &v, double width, double height)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double fontSize = std::clamp(std::min(height / 40.0, width / 90.0), 7.0, 14.0);
    const Sheet s{cr, width, height, fontSize, frameFor(planBounds(v.layout), width, height)};
    Occupied occupied(fontSize * 6);
    const std::size_t n = v.project.elements.size();
    const bool labelled = roomForLabels(s, n);

    drawSewers(s, v);
    if (labelled)
        claimSewerLines(s, v, occupied);
    drawManholes(s, v, occupied);
    if (labelled)
        nameManholes(s, v, occupied);
    const Keyed keyed = v.sized && labelled ? labelSewers(s, v, occupied) : Keyed{};
    if (!labelled)
        tooDenseNote(s, n);
    if (!keyed.lines.empty())
        drawKey(s, keyed);
    drawHeadingAndFrame(s, v);
}

}  // namespace zev::cli::reporting
