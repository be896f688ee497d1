#include "results/sewer_quantities.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "results/conduit_size.hpp"

namespace zev::cli {

namespace {

constexpr double squareInchesPerSquareFoot = ZEV_INCHES_PER_FOOT * ZEV_INCHES_PER_FOOT;
constexpr double inchesPerFoot = ZEV_INCHES_PER_FOOT;
constexpr double secondsPerMinute = 60.0;
// Below this a length or a velocity is absent, as the library counts it.
constexpr double presenceThreshold = ZEV_PRESENCE_THRESHOLD;
// A grade that the library set to a depth's level agrees with it to rounding, ft.
constexpr double sameLevel = 1e-6;

double crownRiseFt(const ManholeSewer &r) { return r.rise / inchesPerFoot; }

// An intensity read back from the relation agrees with the one it came from to rounding,
// relative.
constexpr double sameIntensity = 1e-6;

double relationIntensity(const SystemParam &p, double t)
{
    if (p.useIdfTable != 0)
        return zev_calcIntensityTable(t, p.idfTable[0], p.idfTable[1], p.idfTable[2], p.idfTable[3],
                                      p.idfTable[4], p.idfTable[5], p.idfTable[6]);
    return zev_calcIntensity(p.idfCoeff1, t, p.idfCoeff2, p.idfTimeOffset, p.idfExponent);
}

// A duration below 0 is outside the relation whatever the formula gives there.
bool offTheRelation(const SystemParam &p, double t, double i)
{
    if (i < presenceThreshold)
        return false;
    return t < 0 || std::fabs(relationIntensity(p, t) - i) > sameIntensity * i;
}

}  // namespace

bool designTcGiven(const SystemParam &system, const ManholeSewer &r)
{
    return offTheRelation(system, r.designTc, r.designIntensity);
}

bool localTcGiven(const SystemParam &system, const ManholeSewer &r)
{
    return offTheRelation(system, r.localTc, r.localIntensity);
}

double capacity(const ManholeSewer &r)
{
    return r.capacityState.velocity * r.capacityState.area / squareInchesPerSquareFoot;
}

double timeInSewer(const ManholeSewer &r)
{
    if (r.fullState.velocity < presenceThreshold)
        return 0.0;
    return r.length / (secondsPerMinute * r.fullState.velocity);
}

double downstreamInvert(const ManholeSewer &r) { return r.upInvert - r.length * r.slope; }

double carriedRunoffArea(const ManholeSewer &r)
{
    return r.designIntensity < presenceThreshold ? 0.0 : r.designFlow / r.designIntensity;
}

std::string conduitSize(std::int32_t shape, double rise, double span)
{
    return conduitSizeText(shape, rise, span);
}

std::string flowRegime(const ManholeSewer &r)
{
    const bool fullAtDownstreamEnd = r.downHgl >= downstreamInvert(r) + crownRiseFt(r);
    const double fullLength = r.transitionDistance;
    if (fullLength > presenceThreshold && r.length - fullLength <= presenceThreshold)
        return "full";
    if (fullLength > presenceThreshold && fullAtDownstreamEnd)
        return "full then open";
    if (fullLength > presenceThreshold)
        return "open then full";  // the open-channel profile reached the crown upstream
    if (r.normalState.froude <= 1.0)
        return "open subcritical";
    const double criticalLevel = r.upInvert + r.criticalState.depth / inchesPerFoot;
    if (std::fabs(r.upHgl - criticalLevel) < sameLevel)
        return "critical at the upper end";
    return "supercritical";
}

std::vector<double> accumulatedRunoffAreas(const Project &project, const NetworkOrder &order)
{
    std::vector<double> total(project.elements.size(), 0.0);
    for (std::size_t i = 0; i < total.size(); ++i)
        total[i] = project.elements[i].record.caFactor1 * project.elements[i].record.caFactor2;
    // Upstream elements before their parents: the breadth-first addition order reversed.
    for (auto k = order.addition.rbegin(); k != order.addition.rend(); ++k)
        if (order.parent[*k] != noParent)
            total[order.parent[*k]] += total[*k];
    return total;
}

SewerFacts sewerFacts(std::size_t i, const Project &project, const NetworkOrder &order,
                      const std::vector<ManholeSewer> &records,
                      const std::vector<double> &accumulated)
{
    const std::size_t p = order.parent[i];
    return SewerFacts{project.system,      project.elements[i], records[i],
                      project.elements[p], records[p],          accumulated[i]};
}

std::string shownText(const SewerQuantity &q, const SewerFacts &f)
{
    if (q.instead != nullptr)
        if (const std::string_view words = q.instead(f); !words.empty())
            return std::string(words);
    if (q.value == nullptr)
        return q.words(f);
    const double v = q.value(f);
    if (!std::isfinite(v))
        return "–";
    // The correctly rounded digits, as fmt gives them, for a fraction of fmt's fixed-precision
    // cost: the results table shows twenty-one of these per sewer.
    char text[std::numeric_limits<double>::max_exponent10 + 32];
    const auto done =
        std::to_chars(text, text + sizeof text, v + 0.0, std::chars_format::fixed, q.decimals);
    if (done.ec != std::errc{})
        return fmt::format("{:.{}f}", v + 0.0, q.decimals);
    return std::string(text, done.ptr);
}

namespace quantity {

using F = const SewerFacts &;

const SewerQuantity length{"length",     "ft", "length of the sewer",
                           Stage::input, 0,    [](F f) { return f.r.length; },
                           nullptr};
const SewerQuantity runoffCoefficient{
    "C",          "", "runoff coefficient of the element's own catchment, caFactor1",
    Stage::input, 2,  [](F f) { return f.r.caFactor1; },
    nullptr};
const SewerQuantity area{"A",          "ac", "area of the element's own catchment, caFactor2",
                         Stage::input, 2,    [](F f) { return f.r.caFactor2; },
                         nullptr};
const SewerQuantity localCa{
    "C·A local",
    "ac",
    "equivalent runoff area of the element's own catchment, caFactor1 × caFactor2",
    Stage::input,
    2,
    [](F f) { return f.r.caFactor1 * f.r.caFactor2; },
    nullptr};
const SewerQuantity accumulatedCa{
    "ΣC·A",       "ac", "local C·A of this element and of every element upstream of it",
    Stage::input, 2,    [](F f) { return f.accumulatedCa; },
    nullptr};
const SewerQuantity carriedCa{
    "C·A carried", "ac", "equivalent runoff area the design flow carries: design flow / intensity",
    Stage::sizing, 2,    [](F f) { return carriedRunoffArea(f.r); },
    nullptr};
// "given": the flow was given and implies an intensity outside the relation (designTcGiven).
constexpr std::string_view givenWord = "given";

const SewerQuantity localTc{
    "Tc local",
    "min",
    "time of concentration of the local catchment; “given” where a given local flow implies an "
    "intensity outside the intensity relation",
    Stage::localContributions,
    1,
    [](F f) { return f.r.localTc; },
    nullptr,
    [](F f) { return localTcGiven(f.system, f.r) ? givenWord : std::string_view(); }};
const SewerQuantity designDuration{
    "duration",
    "min",
    "storm duration that governs the design flow; “given” where a given flow implies an "
    "intensity outside the intensity relation (the intensity shown is the implied one)",
    Stage::sizing,
    1,
    [](F f) { return f.r.designTc; },
    nullptr,
    [](F f) { return designTcGiven(f.system, f.r) ? givenWord : std::string_view(); }};
const SewerQuantity intensity{"i",           "in/hr", "rainfall intensity at the design duration",
                              Stage::sizing, 2,       [](F f) { return f.r.designIntensity; },
                              nullptr};
const SewerQuantity localFlow{"Q local",
                              "cfs",
                              "peak flow of the local catchment alone",
                              Stage::localContributions,
                              2,
                              [](F f) { return f.r.localFlow; },
                              nullptr};
const SewerQuantity designFlow{"Q design",    "cfs", "design flow of the sewer",
                               Stage::sizing, 2,     [](F f) { return f.r.designFlow; },
                               nullptr};
const SewerQuantity timeInSewer{
    "t sewer",
    "min",
    "time of flow through the sewer at V travel, the design flow over the full area",
    Stage::sizing,
    2,
    [](F f) { return cli::timeInSewer(f.r); },
    nullptr};
const SewerQuantity givenSize{"size given",
                              "in",
                              "size chosen by the engineer (rise x span for a box)",
                              Stage::input,
                              0,
                              nullptr,
                              [](F f) {
                                  return f.r.givenRise < presenceThreshold
                                             ? std::string("–")
                                             : conduitSize(f.r.shape, f.r.givenRise, f.r.givenSpan);
                              }};
const SewerQuantity computedSize{
    "size computed",
    "in",
    "smallest standard size that carries the design flow",
    Stage::sizing,
    0,
    nullptr,
    [](F f) { return conduitSize(f.r.shape, f.r.calcRise, f.r.calcSpan); }};
const SewerQuantity sizeInUse{
    "size", "in",    "size in use: the given size, else the computed one",          Stage::sizing,
    0,      nullptr, [](F f) { return conduitSize(f.r.shape, f.r.rise, f.r.span); }};
const SewerQuantity slope{"slope",      "ft/ft", "slope of the sewer",
                          Stage::input, 4,       [](F f) { return f.r.slope; },
                          nullptr};
const SewerQuantity manningN{"n",          "", "Manning's roughness coefficient of the sewer",
                             Stage::input, 3,  [](F f) { return f.r.manningN; },
                             nullptr};
const SewerQuantity capacity{"capacity",    "cfs", "Manning full-flow capacity of the sewer",
                             Stage::sizing, 2,     [](F f) { return cli::capacity(f.r); },
                             nullptr};
const SewerQuantity flowOverCapacity{"Q/cap",
                                     "",
                                     "design flow / capacity",
                                     Stage::sizing,
                                     2,
                                     [](F f) {
                                         const double c = cli::capacity(f.r);
                                         return c < presenceThreshold ? NAN : f.r.designFlow / c;
                                     },
                                     nullptr};
const SewerQuantity fullSectionVelocity{
    "V travel",
    "ft/s",
    "design flow / full area, Q/A_full: the velocity at which routing times the flow through "
    "the sewer (not the velocity at normal depth, not the capacity velocity)",
    Stage::sizing,
    2,
    [](F f) { return f.r.fullState.velocity; },
    nullptr};
const SewerQuantity normalVelocity{
    "V normal",
    "ft/s",
    "velocity of the design flow at normal depth (Q / full area where it flows full)",
    Stage::sizing,
    2,
    [](F f) { return f.r.normalState.velocity; },
    nullptr};
const SewerQuantity capacityVelocity{
    "V capacity",
    "ft/s",
    "Manning's velocity flowing full: the capacity / full area, whatever the design flow",
    Stage::sizing,
    2,
    [](F f) { return f.r.capacityState.velocity; },
    nullptr};
const SewerQuantity normalDepth{"y normal",    "in", "normal depth of the design flow",
                                Stage::sizing, 1,    [](F f) { return f.r.normalState.depth; },
                                nullptr};
const SewerQuantity criticalDepth{"y critical",  "in", "critical depth of the design flow",
                                  Stage::sizing, 1,    [](F f) { return f.r.criticalState.depth; },
                                  nullptr};
const SewerQuantity normalFroude{
    "F normal",    "", "Froude number at normal depth (0 where the sewer flows full)",
    Stage::sizing, 2,  [](F f) { return f.r.normalState.froude; },
    nullptr};
const SewerQuantity regime{"flow",
                           "",
                           "how the backwater analyses found the sewer flowing",
                           Stage::backwater,
                           0,
                           nullptr,
                           [](F f) { return flowRegime(f.r); }};
const SewerQuantity upInvert{"invert up",   "ft", "invert at the upper manhole",
                             Stage::sizing, 2,    [](F f) { return f.r.upInvert; },
                             nullptr};
const SewerQuantity downInvert{"invert down", "ft", "invert at the lower manhole",
                               Stage::sizing, 2,    [](F f) { return downstreamInvert(f.r); },
                               nullptr};
const SewerQuantity upRim{"rim up",     "ft", "ground at the upper manhole",
                          Stage::input, 2,    [](F f) { return f.r.groundElev; },
                          nullptr};
const SewerQuantity downRim{"rim down",   "ft", "ground at the lower manhole",
                            Stage::input, 2,    [](F f) { return f.down.groundElev; },
                            nullptr};
const SewerQuantity upCover{"cover up",
                            "ft",
                            "ground above the outside top of the sewer, upper end",
                            Stage::excavation,
                            2,
                            [](F f) { return f.r.upCover; },
                            nullptr};
const SewerQuantity downCover{"cover down",
                              "ft",
                              "ground above the outside top of the sewer, lower end",
                              Stage::excavation,
                              2,
                              [](F f) { return f.r.downCover; },
                              nullptr};
const SewerQuantity upHgl{
    "HGL up",         "ft", "hydraulic grade at the upper end: the level in the upper manhole",
    Stage::backwater, 2,    [](F f) { return f.r.upHgl; },
    nullptr};
const SewerQuantity downHgl{"HGL down",       "ft", "hydraulic grade at the lower end",
                            Stage::backwater, 2,    [](F f) { return f.r.downHgl; },
                            nullptr};
const SewerQuantity upEgl{"EGL up",         "ft", "energy grade at the upper end",
                          Stage::backwater, 2,    [](F f) { return f.r.upEgl; },
                          nullptr};
const SewerQuantity downEgl{"EGL down",       "ft", "energy grade at the lower end",
                            Stage::backwater, 2,    [](F f) { return f.r.downEgl; },
                            nullptr};
const SewerQuantity upFreeboard{
    "freeboard",      "ft", "rim of the upper manhole above its HGL",
    Stage::backwater, 2,    [](F f) { return f.r.groundElev - f.r.upHgl; },
    nullptr};
const SewerQuantity manholeLoss{"manhole loss",   "ft", "loss K·V²/2g at the lower manhole",
                                Stage::backwater, 3,    [](F f) { return f.r.lossHead; },
                                nullptr};
const SewerQuantity junctionLoss{"junction loss",  "ft", "junction loss at the lower manhole",
                                 Stage::backwater, 3,    [](F f) { return f.r.junctionHead; },
                                 nullptr};
const SewerQuantity eglRise{
    "EGL rise",
    "ft",
    "whole rise of the EGL along the sewer, EGL up − EGL down (friction and any "
    "change of flow state, not friction alone)",
    Stage::backwater,
    3,
    [](F f) { return f.r.frictionLoss; },
    nullptr};
const SewerQuantity fullLength{
    "full length",
    "ft",
    "length from the lower end over which the sewer flows full (the part below "
    "the crossing where the profile reached the crown upstream)",
    Stage::backwater,
    1,
    [](F f) { return f.r.transitionDistance; },
    nullptr};
const SewerQuantity upTrenchDepth{"trench up",
                                  "ft",
                                  "trench depth at the upper end",
                                  Stage::excavation,
                                  2,
                                  [](F f) { return f.r.upTrenchDepth; },
                                  nullptr};
const SewerQuantity downTrenchDepth{"trench down",
                                    "ft",
                                    "trench depth at the lower end",
                                    Stage::excavation,
                                    2,
                                    [](F f) { return f.r.downTrenchDepth; },
                                    nullptr};
const SewerQuantity upTopWidth{"top up",
                               "ft",
                               "trench top width at the upper end",
                               Stage::excavation,
                               2,
                               [](F f) { return f.r.upTopWidth; },
                               nullptr};
const SewerQuantity downTopWidth{"top down",
                                 "ft",
                                 "trench top width at the lower end",
                                 Stage::excavation,
                                 2,
                                 [](F f) { return f.r.downTopWidth; },
                                 nullptr};
const SewerQuantity bottomWidth{"bottom",
                                "ft",
                                "trench bottom width",
                                Stage::excavation,
                                2,
                                [](F f) { return f.r.trenchBottomWidth; },
                                nullptr};
const SewerQuantity wallThickness{"wall",
                                  "in",
                                  "wall thickness of the conduit",
                                  Stage::excavation,
                                  2,
                                  [](F f) { return f.r.wallThickness * inchesPerFoot; },
                                  nullptr};
const SewerQuantity beddingDepth{"bedding",
                                 "in",
                                 "bedding under the conduit",
                                 Stage::excavation,
                                 1,
                                 [](F f) { return f.r.beddingDepth * inchesPerFoot; },
                                 nullptr};
const SewerQuantity excavation{"excavation",
                               "cu ft",
                               "excavation of the sewer's trench",
                               Stage::excavation,
                               0,
                               [](F f) { return f.r.excavationVolume; },
                               nullptr};

}  // namespace quantity

}  // namespace zev::cli
