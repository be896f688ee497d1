#include "results/design_checks.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "project/plan_data.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli {

namespace {

constexpr double presenceThreshold = ZEV_PRESENCE_THRESHOLD;
constexpr double inchesPerFoot = ZEV_INCHES_PER_FOOT;
constexpr std::int32_t boxShape = ZEV_SHAPE_BOX;
// Two levels the library set from one another agree to rounding; a grade must stand this far
// past a crown, a rim or a critical level before it counts as past it, ft.
constexpr double sameLevel = 1e-6;
// A supercritical flow has a Froude number above this at normal depth.
constexpr double criticalFroude = 1.0;

double crown(double invert, const ManholeSewer &r) { return invert + r.rise / inchesPerFoot; }

// The level of critical depth above an invert, ft.
double criticalLevel(double invert, const ManholeSewer &r)
{
    return invert + r.criticalState.depth / inchesPerFoot;
}

// Rise and span as the engineer compares them, in: a circle's diameter both ways.
std::pair<double, double> riseAndSpan(const ManholeSewer &r)
{
    if (r.shape == boxShape)
        return {double{r.rise}, double{r.span}};  // copies: the record is packed
    const double d = ZEV_CIRCLE_DIAMETER(double{r.rise}, double{r.span});
    return {d, d};
}

bool givenBelowComputed(const ManholeSewer &r)
{
    if (r.givenRise < presenceThreshold)
        return false;
    return r.givenRise < r.calcRise || (r.shape == boxShape && r.givenSpan < r.calcSpan);
}

std::string feet(double v) { return fmt::format("{:.2f} ft", v); }

class Checker {
public:
    Checker(const Project &project, const NetworkOrder &order, const DesignResult &result,
            const CheckLimits &limits, const Reached &reached, std::vector<Finding> &found)
        : project_(project),
          order_(order),
          records_(result.records),
          limits_(limits),
          reached_(reached),
          found_(found)
    {
    }

    void sewer(std::size_t i)
    {
        const ManholeSewer &r = records_[i];
        if (reached_.sized(i)) {
            velocities(i, r);
            if (r.slope < limits_.minSlope)
                add({i, "slope", "slope below the minimum", "sewer", "slope", r.slope,
                     limits_.minSlope, "ft/ft", 4});
            sizes(i, r);
            if (givenBelowComputed(r))
                add({i, "givenSize", "given size below the computed one", "sewer", "rise",
                     r.givenRise, r.calcRise, "in", 0,
                     fmt::format("{} in given, {} in computed",
                                 conduitSize(r.shape, r.givenRise, r.givenSpan),
                                 conduitSize(r.shape, r.calcRise, r.calcSpan))});
        }
        if (reached_.graded(i)) {
            surcharge(i, r);
            jump(i, r);
        }
        if (reached_.trenched(i))
            for (const auto &[where, cover] : {std::pair{"upper end", double{r.upCover}},
                                               std::pair{"lower end", double{r.downCover}}})
                if (cover < limits_.minCover)
                    add({i, "cover", "cover below the minimum", where, "cover", cover,
                         limits_.minCover, "ft", 2});
    }

    // The rim against the highest water and energy level in manhole `i`.
    void freeboard(std::size_t i, const std::string &storm)
    {
        if (order_.isOutfall(i) || !reached_.graded(i))
            return;
        const ManholeSewer &r = records_[i];
        double hgl = r.upHgl, egl = r.upEgl;
        std::string from = "its own sewer's upper end";
        for (const std::size_t k : order_.children[i]) {
            if (!reached_.graded(k))
                continue;
            if (records_[k].downHgl > hgl) {
                hgl = records_[k].downHgl;
                from = fmt::format("the outlet of the sewer from {}",
                                   elementName(project_.elements[k]));
            }
            egl = std::max(egl, double{records_[k].downEgl});
        }
        const bool onHgl = limits_.freeboardOn == FreeboardLine::hgl;
        const double hglFreeboard = r.groundElev - hgl, eglFreeboard = r.groundElev - egl;
        const std::string levels = fmt::format(
            "rim {}, HGL {} at {}, EGL {}; HGL freeboard {}, EGL freeboard {}", feet(r.groundElev),
            feet(hgl), from, feet(egl), feet(hglFreeboard), feet(eglFreeboard));
        const auto line = [&](const char *name, double freeboard, double limit, bool governs) {
            if (freeboard >= limit)
                return;
            Finding f{i,
                      "freeboard",
                      fmt::format("{} {}{}", name,
                                  freeboard < 0 ? "above the rim" : "within the freeboard",
                                  governs ? "" : " (shown; the other line governs)"),
                      "manhole",
                      fmt::format("{} freeboard", name),
                      freeboard,
                      limit,
                      "ft",
                      2,
                      levels};
            f.storm = storm;
            f.governs = governs;
            found_.push_back(std::move(f));
        };
        line("HGL", hglFreeboard, limits_.hglFreeboard, onHgl);
        line("EGL", eglFreeboard, limits_.eglFreeboard, !onHgl);
    }

private:
    void add(Finding f) { found_.push_back(std::move(f)); }

    void velocities(std::size_t i, const ManholeSewer &r)
    {
        const double normal = r.normalState.velocity;  // Q / full area where it flows full
        const double full = r.capacityState.velocity;  // Manning, flowing full
        const auto against = [&](const char *quantity, const char *what, double v, double low,
                                 double high) {
            if (v < low)
                add({i, "velocity", fmt::format("{} below the minimum", what), "sewer", quantity, v,
                     low, "ft/s", 2});
            if (v > high)
                add({i, "velocity", fmt::format("{} above the maximum", what), "sewer", quantity, v,
                     high, "ft/s", 2});
        };
        against("velocity at normal depth", "velocity at normal depth", normal, limits_.minVelocity,
                limits_.maxVelocity);
        against("velocity flowing full", "velocity flowing full", full, limits_.minFullVelocity,
                limits_.maxFullVelocity);
    }

    // A sewer must not be smaller than one that discharges into its upper manhole.
    void sizes(std::size_t i, const ManholeSewer &r)
    {
        const auto [rise, span] = riseAndSpan(r);
        for (const std::size_t k : order_.children[i]) {
            if (!reached_.sized(k))
                continue;
            const ManholeSewer &u = records_[k];
            const auto [upRise, upSpan] = riseAndSpan(u);
            const bool byRise = rise < upRise;
            if (!byRise && !(span < upSpan))
                continue;
            add({i, "size", "smaller than a sewer discharging into its manhole", "upper end",
                 byRise ? "rise" : "span", byRise ? rise : span, byRise ? upRise : upSpan, "in", 0,
                 fmt::format("{} in here, {} in from {}", conduitSize(r.shape, r.rise, r.span),
                             conduitSize(u.shape, u.rise, u.span),
                             elementName(project_.elements[k]))});
        }
    }

    void surcharge(std::size_t i, const ManholeSewer &r)
    {
        const double c = capacity(r);
        const std::string ratio = c < presenceThreshold
                                      ? std::string("no capacity")
                                      : fmt::format("Q/capacity {:.2f}", r.designFlow / c);
        for (const auto &[where, hgl, crownLevel] :
             {std::tuple{"upper end", double{r.upHgl}, crown(r.upInvert, r)},
              std::tuple{"lower end", double{r.downHgl}, crown(downstreamInvert(r), r)}}) {
            const double above = hgl - crownLevel;
            if (above > limits_.maxSurcharge + sameLevel)
                add({i, "surcharge", "HGL above the crown", where, "HGL above the crown", above,
                     limits_.maxSurcharge, "ft", 2,
                     fmt::format("HGL {}, crown {}; {}", feet(hgl), feet(crownLevel), ratio)});
        }
    }

    void jump(std::size_t i, const ManholeSewer &r)
    {
        if (!(r.normalState.froude > criticalFroude))
            return;
        const double down = downstreamInvert(r);
        const double yc = r.criticalState.depth;
        const double lowerDepth = (r.downHgl - down) * inchesPerFoot;  // in
        const bool lowerSubcritical = r.downHgl > criticalLevel(down, r) + sameLevel;
        const bool upperSupercritical = r.upHgl <= criticalLevel(r.upInvert, r) + sameLevel;
        const std::string froude =
            fmt::format("Froude number at normal depth {:.2f}, normal "
                        "depth {:.1f} in, critical depth {:.1f} in",
                        double{r.normalState.froude}, double{r.normalState.depth}, yc);
        if (upperSupercritical && lowerSubcritical) {
            add({i, "jump", "hydraulic jump within the sewer", "sewer", "depth at the lower end",
                 lowerDepth, yc, "in", 1,
                 fmt::format("{}; supercritical at the upper end, subcritical at the lower",
                             froude)});
            return;
        }
        const std::size_t p = order_.parent[i];
        if (lowerSubcritical || order_.isOutfall(p) || !reached_.graded(p))
            return;
        // It arrives supercritical; the sewer leaving the manhole starts subcritical.
        const ManholeSewer &next = records_[p];
        if (next.upHgl > criticalLevel(next.upInvert, next) + sameLevel)
            add({i, "jump", "hydraulic jump at the outlet manhole", "outlet manhole",
                 "depth at the lower end", lowerDepth, yc, "in", 1,
                 fmt::format("{}; the sewer from {} leaves the manhole subcritical", froude,
                             elementName(project_.elements[p]))});
    }

    const Project &project_;
    const NetworkOrder &order_;
    const std::vector<ManholeSewer> &records_;
    const CheckLimits &limits_;
    const Reached &reached_;
    std::vector<Finding> &found_;
};

Reached everything()
{
    const auto yes = [](std::size_t) { return true; };
    return {yes, yes, yes};
}

std::string number(double v, int decimals) { return fmt::format("{:.{}f}", v + 0.0, decimals); }

}  // namespace

std::vector<Finding> designChecks(const Project &project, const NetworkOrder &order,
                                  const DesignResult &result, const CheckLimits &limits,
                                  const Reached &reached)
{
    std::vector<Finding> found;
    Checker checker(project, order, result, limits, reached, found);
    for (auto k = order.parentFirst.rbegin(); k != order.parentFirst.rend(); ++k) {
        checker.freeboard(*k, {});
        if (!order.isOutfall(*k))
            checker.sewer(*k);
    }
    return found;
}

std::vector<Finding> designChecks(const Project &project, const NetworkOrder &order,
                                  const DesignResult &result, const CheckLimits &limits)
{
    return designChecks(project, order, result, limits, everything());
}

std::vector<Finding> stormChecks(const Project &project, const NetworkOrder &order,
                                 const DesignResult &result, const CheckLimits &limits,
                                 const std::string &storm)
{
    std::vector<Finding> found;
    const Reached all = everything();
    Checker checker(project, order, result, limits, all, found);
    for (auto k = order.parentFirst.rbegin(); k != order.parentFirst.rend(); ++k)
        checker.freeboard(*k, storm);
    return found;
}

std::string valueText(const Finding &f)
{
    return f.unit.empty() ? number(f.value, f.decimals)
                          : fmt::format("{} {}", number(f.value, f.decimals), f.unit);
}

std::string limitText(const Finding &f)
{
    return f.unit.empty() ? number(f.limit, f.decimals)
                          : fmt::format("{} {}", number(f.limit, f.decimals), f.unit);
}

std::string findingsJson(const Project &project, const std::vector<Finding> &findings, int indent)
{
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const Finding &f : findings) {
        const ElementInput &e = project.elements[f.element];
        nlohmann::ordered_json j;
        j["id"] = std::int32_t{e.record.id};
        if (!e.name.empty())
            j["name"] = e.name;
        j["check"] = f.check;
        j["title"] = f.title;
        j["where"] = f.where;
        j["quantity"] = f.quantity;
        j["value"] = f.value;
        j["limit"] = f.limit;
        j["unit"] = f.unit;
        j["note"] = f.note;
        if (!f.storm.empty())
            j["storm"] = f.storm;
        if (f.check == "freeboard")
            j["governs"] = f.governs;
        all.push_back(std::move(j));
    }
    // Nested at `indent` spaces: every line after the first moves in by as much.
    const std::string text = all.dump(2);
    std::string nested;
    for (const char ch : text) {
        nested += ch;
        if (ch == '\n')
            nested.append(static_cast<std::size_t>(indent), ' ');
    }
    return nested;
}

std::string findingsText(const Project &project, const std::vector<Finding> &findings)
{
    if (findings.empty())
        return "\nChecks: no finding; every limit of the project's checks is met\n";
    std::string text = fmt::format("\nChecks: {} findings\n", findings.size());
    for (const Finding &f : findings)
        text += fmt::format(
            "  {}, {}{}: {}: {} (limit {}){}\n", elementName(project.elements[f.element]), f.where,
            f.storm.empty() ? "" : fmt::format(", {}", f.storm), f.title, valueText(f),
            limitText(f), f.note.empty() ? "" : fmt::format("; {}", f.note));
    return text;
}

}  // namespace zev::cli
