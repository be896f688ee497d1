#include "report/design_report.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "report/design_checks.hpp"
#include "report/intensity_plot.hpp"
#include "project/plan_data.hpp"
#include "report/plan_drawing.hpp"
#include "drawing/plan_layout.hpp"
#include "drawing/profile_path.hpp"
#include "drawing/profile_plot.hpp"
#include "results/sewer_quantities.hpp"
#include "project/tree_paths.hpp"

namespace zev::cli::reporting {

namespace {

constexpr double profileAspect = 16.0 / 9.0;
constexpr double intensityAspect = 2.0;
constexpr const char *notComputed = "–";

// Which analyses ran, and how far the one that refused got.
class AnalysesReached {
public:
    AnalysesReached(const DesignAttempt &a, const NetworkOrder &order) : attempt_(a), order_(order)
    {
    }

    bool refused() const { return attempt_.refusedBy.has_value(); }
    // The analysis of `stage` ran through for every element.
    bool complete(Stage stage) const { return rank(stage) < refusedRank(); }
    // Element i has the results of `stage`: its analysis ran through, or reached i and went on.
    bool reached(Stage stage, std::size_t i) const
    {
        if (complete(stage))
            return true;
        if (rank(stage) > refusedRank() || attempt_.stoppedAt == i)
            return false;
        // The walk that refused wrote its first field at every element it reached; the host's
        // mark of an unwritten field is a NaN, which the library never writes there.
        const ManholeSewer &r = attempt_.result.records[i];
        switch (stage) {
        case Stage::localContributions: return !std::isnan(r.localFlow);
        case Stage::sizing: return !std::isnan(r.designFlow) && order_.parent[i] != noParent;
        case Stage::backwater: return !std::isnan(r.lossHead);
        default: return false;
        }
    }

private:
    static int rank(Stage s)
    {
        switch (s) {
        case Stage::input: return -1;
        case Stage::localContributions: return 0;
        case Stage::sizing: return 1;
        case Stage::backwater: return 2;
        case Stage::excavation: return 3;
        }
        return 3;
    }
    int refusedRank() const
    {
        if (!attempt_.refusedBy)
            return 4;
        switch (*attempt_.refusedBy) {
        case LibraryCall::addElement: return 0;
        case LibraryCall::localContributions: return 0;
        case LibraryCall::sizing: return 1;
        case LibraryCall::backwater: return 2;
        case LibraryCall::excavation: return 3;
        }
        return 4;
    }
    const DesignAttempt &attempt_;
    const NetworkOrder &order_;
};

// The sewers in drainage order: each after every sewer that drains into it, as sizing takes them.
std::vector<std::size_t> drainageOrder(const NetworkOrder &order)
{
    std::vector<std::size_t> sewers;
    sewers.reserve(order.parentFirst.size());
    for (auto k = order.parentFirst.rbegin(); k != order.parentFirst.rend(); ++k)
        if (!order.isOutfall(*k))
            sewers.push_back(*k);
    return sewers;
}

std::string outfallName(const Project &project, std::size_t i, const NetworkOrder &order)
{
    const ElementInput &e = project.elements[i];
    if (order.isOutfall(i) && e.name.empty())
        return fmt::format("Outfall {}", std::int32_t{e.record.id});
    return elementName(e);
}

struct Context {
    const Project &project;
    const NetworkOrder &order;
    const DesignAttempt &attempt;
    const std::string &source;
    AnalysesReached progress;
    const Project &withStorms;
    const std::vector<storms::StormRun> &checks;
    std::vector<double> accumulated;
    std::vector<std::size_t> sewers;  // drainage order
};

Table sheetTable(const Context &c, const std::string &caption,
                 std::initializer_list<const SewerQuantity *> quantities)
{
    Table t;
    t.caption = caption;
    t.columns = {{"from", "", false}, {"to", "", false}};
    for (const SewerQuantity *q : quantities) {
        t.columns.push_back({std::string(q->heading), std::string(q->unit), q->value != nullptr});
        t.legend.emplace_back(std::string(q->heading),
                              q->unit.empty() ? std::string(q->meaning)
                                              : fmt::format("{}, {}", q->meaning, q->unit));
    }
    t.rows.reserve(c.sewers.size());
    const auto &records = c.attempt.result.records;
    for (const std::size_t i : c.sewers) {
        const SewerFacts f = sewerFacts(i, c.project, c.order, records, c.accumulated);
        std::vector<std::string> row{elementName(f.input),
                                     outfallName(c.project, c.order.parent[i], c.order)};
        for (const SewerQuantity *q : quantities)
            row.push_back(c.progress.reached(q->stage, i) ? shownText(*q, f) : notComputed);
        t.rows.push_back(std::move(row));
    }
    return t;
}

std::string libraryVersion()
{
    return fmt::format("{}.{}.{}", ZEV_VERSION_MAJOR, ZEV_VERSION_MINOR, ZEV_VERSION_PATCH);
}

std::string refusalText(const Context &c)
{
    return fmt::format(
        "The library refused this design: {}. Columns of the analyses that did not reach a sewer "
        "show {}.",
        refusalMessage(c.attempt, c.project, c.source), notComputed);
}

Section cover(const Context &c)
{
    Section s{"cover", "Design report", false, {}};
    const ProjectInfo &info = c.project.info;
    Facts facts;
    const auto add = [&](const std::string &label, const std::string &value) {
        if (!value.empty())
            facts.rows.emplace_back(label, value);
    };
    add("Title", c.project.title.empty() ? "Storm sewer design" : c.project.title);
    add("Project", info.project);
    add("Engineer", info.engineer);
    add("Date", info.date);
    add("Project file", c.source);
    const std::size_t outfalls = c.order.outfalls.size();
    if (outfalls == 1)
        add("Network", fmt::format("{} sewers, {} manholes, outfall {}",
                                   c.project.elements.size() - 1, c.project.elements.size(),
                                   outfallName(c.project, c.order.outfall, c.order)));
    else
        add("Network", fmt::format("{} sewers, {} manholes, {} outfalls (the first {}), each "
                                   "the end of a tree designed on its own",
                                   c.project.elements.size() - outfalls, c.project.elements.size(),
                                   outfalls, outfallName(c.project, c.order.outfall, c.order)));
    if (info.crs)
        add("Coordinates", fmt::format("EPSG:{}, ft", *info.crs));
    add("Calculations", fmt::format("zev library {}, through its C interface", libraryVersion()));
    if (!c.withStorms.storms.empty()) {
        std::string storms =
            fmt::format("designed for {} ({}-year)", c.withStorms.storms.front().name,
                        c.withStorms.storms.front().returnPeriod);
        for (std::size_t k = 1; k < c.withStorms.storms.size(); ++k)
            storms += fmt::format("{} {} ({}-year)", k == 1 ? "; checked for" : ",",
                                  c.withStorms.storms[k].name, c.withStorms.storms[k].returnPeriod);
        add("Storms", storms);
    }
    add("Design",
        c.progress.refused() ? "refused by the library: see below" : "designed without a refusal");
    s.blocks.emplace_back(std::move(facts));
    if (c.progress.refused())
        s.blocks.emplace_back(Paragraph{refusalText(c), true});
    return s;
}

std::string defaultNote(double value, double byDefault)
{
    return value == byDefault ? " (default)" : " (project)";
}

// The runoff coefficient each storm gave the elements given by soil group and imperviousness;
// none when no element is.
std::optional<Table> runoffCoefficientsByStorm(const Project &project)
{
    Table t;
    t.caption = "Runoff coefficients by storm, of the catchments given by soil group and "
                "imperviousness";
    t.columns = {{"element", "", false}, {"soil", "", false}, {"impervious", "%", true}};
    for (const Storm &storm : project.storms)
        t.columns.push_back({fmt::format("C {}", storm.name), "", true});
    for (const ElementInput &e : project.elements) {
        if (!e.soil)
            continue;
        std::vector<std::string> row{elementTag(e), e.soil->soilGroup,
                                     fmt::format("{:.1f}", e.soil->imperviousPercent)};
        for (const Storm &storm : project.storms) {
            const storms::RunoffCoefficient rc =
                storms::runoffCoefficient(*e.soil, storm.returnPeriod);
            row.push_back(fmt::format("{:.3f} ({:+.3f})", rc.coefficient, rc.correction));
        }
        t.rows.push_back(std::move(row));
    }
    if (t.rows.empty() || project.storms.empty())
        return std::nullopt;
    t.legend = {{"soil", "hydrologic soil group of the pervious part"},
                {"impervious", "impervious share of the catchment, %"},
                {"C", "runoff coefficient caFactor1 of each storm's return period, with the "
                      "return-period correction it holds in brackets"}};
    return t;
}

Section criteria(const Context &c)
{
    const SystemParam &p = c.project.system;
    Section s{"criteria", "Design criteria", false, {}};
    Facts f;
    if (p.useIdfTable != 0)
        f.rows.emplace_back(
            "Rainfall intensity",
            fmt::format(
                "table, in/hr at 5, 10, 20, 30, 40, 60, 120 min: {:g}, {:g}, {:g}, {:g}, {:g}, "
                "{:g}, {:g}; straight lines between the points, from 0 at 0 min to the 5 min "
                "value, the 120 min value beyond",
                double{p.idfTable[0]}, double{p.idfTable[1]}, double{p.idfTable[2]},
                double{p.idfTable[3]}, double{p.idfTable[4]}, double{p.idfTable[5]},
                double{p.idfTable[6]}));
    else
        f.rows.emplace_back("Rainfall intensity",
                            fmt::format("i = {:g} × {:g} / (t + {:g})^{:g}, i in in/hr, t in min",
                                        double{p.idfCoeff1}, double{p.idfCoeff2},
                                        double{p.idfTimeOffset}, double{p.idfExponent}));
    f.rows.emplace_back(
        "Time of concentration",
        fmt::format(
            "overland time plus gutter travel time; overland length at most {:g} ft for an "
            "urban catchment (runoff coefficient {:g} or more), {:g} ft for a rural one; {}; "
            "at least 5 min urban, 10 min rural",
            double{p.maxOverlandUrban}, double{p.urbanCoeffLimit}, double{p.maxOverlandRural},
            p.useRegionalTc == 1 ? "urban times capped at (length / 180 + 10) min"
                                 : "no regional cap"));
    f.rows.emplace_back(
        "Design flow",
        "rational method; flows from upstream arrive after their design duration plus "
        "the time in their sewer at the full-section velocity");
    f.rows.emplace_back(
        "Sizes",
        fmt::format("at least {:g} in; standard sizes in 3 in steps below 36 in, 6 in steps "
                    "from 36 in",
                    double{p.minPipeSize}));
    f.rows.emplace_back("Flat sewers", fmt::format("sized for a full-section velocity of {:g} ft/s",
                                                   double{p.pressureVelocity}));
    f.rows.emplace_back("Tailwater",
                        fmt::format("{:.2f} ft at the outfall{}", double{p.tailwaterElev},
                                    c.order.manyTrees() ? "s that give none of their own" : ""));
    f.rows.emplace_back(
        "Trench", fmt::format("bottom at least {:g} ft wide (outside width + 3 ft), sides {:g} "
                              "horizontal to 1 vertical from 1 ft above the conduit; wall 1 in per "
                              "ft of span + 1 in; bedding 4, 6 or 8 in",
                              double{p.minTrenchWidth}, double{p.trenchSideSlope}));
    const CheckLimits &l = c.project.checks;
    const CheckLimits d{};
    f.rows.emplace_back("Minimum cover", fmt::format("{:.2f} ft{}", l.minCover,
                                                     defaultNote(l.minCover, d.minCover)));
    f.rows.emplace_back("HGL freeboard", fmt::format("{:.2f} ft below the rim{}", l.hglFreeboard,
                                                     defaultNote(l.hglFreeboard, d.hglFreeboard)));
    f.rows.emplace_back(
        "Velocity of the design flow",
        fmt::format("at least {:.2f} ft/s{}, at most {:.2f} ft/s{}; at normal depth, or Q / full "
                    "area where the sewer flows full",
                    l.minVelocity, defaultNote(l.minVelocity, d.minVelocity), l.maxVelocity,
                    defaultNote(l.maxVelocity, d.maxVelocity)));
    if (!c.withStorms.storms.empty()) {
        std::vector<std::string> checkNames;
        for (std::size_t k = 1; k < c.withStorms.storms.size(); ++k)
            checkNames.push_back(fmt::format("{} ({}-year)", c.withStorms.storms[k].name,
                                             c.withStorms.storms[k].returnPeriod));
        const Storm &design = c.withStorms.storms.front();
        f.rows.emplace_back(
            "Storms",
            fmt::format("sized for {} ({}-year return period); checked without resizing for {}",
                        design.name, design.returnPeriod,
                        checkNames.empty() ? "no other storm"
                                           : fmt::format("{}", fmt::join(checkNames, ", "))));
    }
    s.blocks.emplace_back(std::move(f));
    if (std::optional<Table> t = runoffCoefficientsByStorm(c.withStorms))
        s.blocks.emplace_back(std::move(*t));

    std::vector<DesignPoint> points;
    if (c.progress.complete(Stage::sizing))
        for (const std::size_t i : c.sewers)
            points.push_back({c.attempt.result.records[i].designTc,
                              c.attempt.result.records[i].designIntensity});
    const SystemParam system = c.project.system;
    s.blocks.emplace_back(
        Figure{"intensity",
               "Intensity-duration curve in force; × marks the design duration and "
               "intensity of each sewer (a sewer with a given flow takes the intensity "
               "that flow implies, which may lie off the curve)",
               intensityAspect, [system, points](cairo_t *cr, double w, double h) {
                   drawIntensityCurve(cr, system, points, w, h);
               }});
    return s;
}

Section sheet(const Context &c)
{
    namespace q = quantity;
    Section s{"sheet", "Computation sheet", true, {}};
    s.blocks.emplace_back(
        Paragraph{"One row per sewer in drainage order: every sewer after all sewers that drain "
                  "into it. “From” is the sewer's upper manhole, “to” the one it drains to.",
                  false});
    if (c.progress.refused())
        s.blocks.emplace_back(Paragraph{refusalText(c), true});
    s.blocks.emplace_back(sheetTable(c, "Flows",
                                     {&q::length, &q::localCa, &q::accumulatedCa, &q::carriedCa,
                                      &q::localTc, &q::designDuration, &q::intensity, &q::localFlow,
                                      &q::designFlow, &q::timeInSewer}));
    s.blocks.emplace_back(sheetTable(c, "Sizes and flow states",
                                     {&q::givenSize, &q::computedSize, &q::sizeInUse, &q::slope,
                                      &q::capacity, &q::flowOverCapacity, &q::fullSectionVelocity,
                                      &q::normalVelocity, &q::capacityVelocity, &q::normalDepth,
                                      &q::criticalDepth, &q::normalFroude, &q::regime}));
    s.blocks.emplace_back(
        sheetTable(c, "Elevations, grades and losses",
                   {&q::upRim, &q::upInvert, &q::downInvert, &q::downRim, &q::upCover,
                    &q::downCover, &q::upHgl, &q::downHgl, &q::upEgl, &q::downEgl, &q::upFreeboard,
                    &q::manholeLoss, &q::junctionLoss, &q::eglRise, &q::fullLength}));
    s.blocks.emplace_back(
        sheetTable(c, "Trench",
                   {&q::wallThickness, &q::beddingDepth, &q::bottomWidth, &q::upTrenchDepth,
                    &q::downTrenchDepth, &q::upTopWidth, &q::downTopWidth, &q::excavation}));
    return s;
}

// The lowest invert at a manhole: its own sewer's, or the lower end of any sewer draining into it.
std::vector<double> lowestInverts(const Context &c)
{
    const auto &records = c.attempt.result.records;
    std::vector<double> lowest(records.size(), INFINITY);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (c.order.isOutfall(i))
            continue;
        lowest[i] = std::min(lowest[i], double{records[i].upInvert});
        const std::size_t p = c.order.parent[i];
        lowest[p] = std::min(lowest[p], downstreamInvert(records[i]));
    }
    return lowest;
}

Section manholes(const Context &c)
{
    Section s{"manholes", "Manholes", false, {}};
    Table t;
    t.caption = "Water and energy levels in each manhole";
    t.columns = {{"manhole", "", false}, {"rim", "ft", true}, {"invert", "ft", true},
                 {"HGL", "ft", true},    {"EGL", "ft", true}, {"freeboard", "ft", true}};
    t.legend = {
        {"rim", "ground at the manhole, ft"},
        {"invert", "lowest invert of the sewers meeting there, ft"},
        {"HGL",
         "hydraulic grade: the water level in the manhole (the tailwater at the outfall), ft"},
        {"EGL", "energy grade at the upper end of the manhole's own sewer, ft"},
        {"freeboard", "rim above the HGL, ft"}};
    for (const storms::StormRun &run : c.checks) {
        const std::string &name = c.withStorms.storms[run.storm].name;
        t.columns.push_back({fmt::format("HGL {}", name), "ft", true});
        t.columns.push_back({fmt::format("freeboard {}", name), "ft", true});
        t.legend.emplace_back(fmt::format("HGL {}", name),
                              fmt::format("the water level of the check storm {} in the network "
                                          "as designed, ft",
                                          name));
    }
    if (!c.checks.empty())
        t.caption += fmt::format(" for the design storm, {}, and the check storms",
                                 c.withStorms.storms.front().name);
    const std::vector<double> lowest = lowestInverts(c);
    const auto &records = c.attempt.result.records;
    const bool sized = c.progress.complete(Stage::sizing);
    std::vector<std::size_t> order = c.sewers;
    order.insert(order.end(), c.order.outfalls.begin(), c.order.outfalls.end());
    for (const std::size_t i : order) {
        const ManholeSewer &r = records[i];
        const bool graded = c.progress.reached(Stage::backwater, i) ||
                            (c.order.isOutfall(i) && c.progress.complete(Stage::backwater));
        const auto ft = [](double v) {
            return std::isfinite(v) ? fmt::format("{:.2f}", v) : std::string(notComputed);
        };
        t.rows.push_back({outfallName(c.project, i, c.order), ft(r.groundElev),
                          sized ? ft(lowest[i]) : notComputed, graded ? ft(r.upHgl) : notComputed,
                          graded ? ft(r.upEgl) : notComputed,
                          graded ? ft(r.groundElev - r.upHgl) : notComputed});
        for (const storms::StormRun &run : c.checks) {
            const bool reached = !run.attempt.refusedBy;
            const ManholeSewer &s = run.attempt.result.records[i];
            t.rows.back().push_back(reached ? ft(s.upHgl) : notComputed);
            t.rows.back().push_back(reached ? ft(s.groundElev - s.upHgl) : notComputed);
        }
    }
    s.blocks.emplace_back(std::move(t));
    return s;
}

Section plan(const Context &c)
{
    Section s{"plan", "Plan", true, {}};
    auto layout = std::make_shared<PlanLayout>(planLayout(c.project, c.order));
    const bool sized = c.progress.complete(Stage::sizing);
    // The figure is drawn when the document is written; it holds what it draws.
    auto project = std::make_shared<Project>(c.project);
    auto order = std::make_shared<NetworkOrder>(c.order);
    auto records = std::make_shared<std::vector<ManholeSewer>>(c.attempt.result.records);
    const PlanView view{*project, *order, *layout, *records, sized};
    s.blocks.emplace_back(Figure{
        "plan",
        layout->toScale ? "Plan to scale: sewers labelled with size, slope and design flow, "
                          "arrows pointing downstream"
                        : "Schematic plan (the project gives no coordinates): sewers labelled "
                          "with size, slope and design flow, arrows pointing downstream",
        planAspect(view),
        [layout, project, order, records, sized](cairo_t *cr, double w, double h) {
            drawPlan(cr, PlanView{*project, *order, *layout, *records, sized}, w, h);
        }});
    return s;
}

Section profiles(const Context &c)
{
    Section s{"profiles", "Profiles", true, {}};
    if (!c.progress.complete(Stage::backwater)) {
        s.blocks.emplace_back(Paragraph{
            "No profiles: the backwater analysis, which computes the grade lines, did not "
            "run through.",
            true});
        return s;
    }
    const std::vector<TreePath> paths = coveringPaths(c.project, c.order);
    s.blocks.emplace_back(
        Paragraph{fmt::format("{} profiles cover every sewer once: the trunk, the longest path to "
                              "the outfall, then each branch from its upper end to the manhole "
                              "where it joins.",
                              paths.size()),
                  false});
    const DesignResult &result = c.attempt.result;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::vector<std::size_t> &path = paths[k].elements;
        auto profile = std::make_shared<Profile>(
            profileBetween(path.front(), path.back(), c.project, c.order, result));
        if (!c.withStorms.storms.empty())
            storms::addStormGradeLines(*profile, c.withStorms, c.checks);
        const std::string what = k == 0 ? "Trunk" : fmt::format("Branch {}", k);
        s.blocks.emplace_back(Figure{
            fmt::format("profile-{}", k + 1),
            fmt::format("{}: {} to {}", what, outfallName(c.project, path.front(), c.order),
                        outfallName(c.project, path.back(), c.order)),
            profileAspect, [profile](cairo_t *cr, double w, double h) {
                drawProfile(cr, *profile, PlotSize{static_cast<int>(w), static_cast<int>(h)});
            }});
    }
    return s;
}

Section findings(const Context &c)
{
    Section s{"checks", "Checks", false, {}};
    const Reached reached{
        [&](std::size_t i) { return c.progress.reached(Stage::sizing, i); },
        [&](std::size_t i) {
            return c.progress.reached(Stage::backwater, i) ||
                   (c.order.isOutfall(i) && c.progress.complete(Stage::backwater));
        },
        [&](std::size_t i) {
            return c.progress.complete(Stage::excavation) && !c.order.isOutfall(i);
        }};
    std::vector<Finding> found =
        designFindings(c.project, c.order, c.attempt.result.records, reached);
    for (const storms::StormRun &run : c.checks) {
        if (run.attempt.refusedBy)
            continue;
        const std::string where = fmt::format("manhole, {}", c.withStorms.storms[run.storm].name);
        for (auto k = c.order.parentFirst.rbegin(); k != c.order.parentFirst.rend(); ++k)
            checkFreeboard(*k, run.attempt.result.records[*k], c.project.checks, where, found);
    }
    if (c.progress.refused())
        s.blocks.emplace_back(
            Paragraph{"Only the results the analyses reached are checked.", true});
    if (found.empty()) {
        s.blocks.emplace_back(
            Paragraph{"No finding: every limit of the design criteria is met.", false});
        return s;
    }
    Table t;
    t.caption = fmt::format("{} findings against the limits of the design criteria", found.size());
    t.columns = {{"element", "", false},
                 {"check", "", false},
                 {"where", "", false},
                 {"value", "", false},
                 {"limit", "", false}};
    for (const Finding &f : found)
        t.rows.push_back(
            {outfallName(c.project, f.element, c.order), f.check, f.where, f.value, f.limit});
    s.blocks.emplace_back(std::move(t));
    return s;
}

Section excavation(const Context &c)
{
    Section s{"excavation", "Excavation", false, {}};
    if (!c.progress.complete(Stage::excavation)) {
        s.blocks.emplace_back(Paragraph{
            "No excavation: the analysis did not run, since the design was refused.", true});
        return s;
    }
    struct BySize {
        std::size_t sewers = 0;
        double length = 0, volume = 0, deepest = 0;  // ft, cu ft, ft
    };
    std::map<std::pair<double, double>, BySize> sizes;
    const auto &records = c.attempt.result.records;
    for (const std::size_t i : c.sewers) {
        const ManholeSewer &r = records[i];
        BySize &b = sizes[{double{r.rise}, r.shape == ZEV_SHAPE_BOX ? double{r.span} : 0.0}];
        ++b.sewers;
        b.length += r.length;
        b.volume += r.excavationVolume;
        b.deepest = std::max({b.deepest, double{r.upTrenchDepth}, double{r.downTrenchDepth}});
    }
    Table t;
    t.caption = "Excavation by conduit size";
    t.columns = {{"size", "in", false},         {"sewers", "", true},
                 {"length", "ft", true},        {"excavation", "cu ft", true},
                 {"excavation", "cu yd", true}, {"deepest trench", "ft", true}};
    for (const auto &[size, b] : sizes)
        t.rows.push_back({size.second > 0 ? fmt::format("{:g}x{:g}", size.first, size.second)
                                          : fmt::format("{:g}", size.first),
                          fmt::format("{}", b.sewers), fmt::format("{:.0f}", b.length),
                          fmt::format("{:.0f}", b.volume),
                          fmt::format("{:.1f}", b.volume / cubicFeetPerCubicYard),
                          fmt::format("{:.2f}", b.deepest)});
    const double total = c.attempt.result.system.totalExcavation;
    double length = 0;
    for (const std::size_t i : c.sewers)
        length += records[i].length;
    t.rows.push_back({"total", fmt::format("{}", c.sewers.size()), fmt::format("{:.0f}", length),
                      fmt::format("{:.0f}", total),
                      fmt::format("{:.1f}", total / cubicFeetPerCubicYard), ""});
    s.blocks.emplace_back(
        Paragraph{fmt::format("Total excavation {:.0f} cu ft ({:.0f} cu yd), by the average end "
                              "areas of each sewer's trench.",
                              total, total / cubicFeetPerCubicYard),
                  false});
    s.blocks.emplace_back(std::move(t));
    return s;
}

}  // namespace

Document designReport(const Project &project, const NetworkOrder &order,
                      const DesignAttempt &attempt, const std::string &source,
                      const Project &withStorms, const std::vector<storms::StormRun> &checks)
{
    Context c{project,
              order,
              attempt,
              source,
              AnalysesReached(attempt, order),
              withStorms,
              checks,
              accumulatedRunoffAreas(project, order),
              drainageOrder(order)};
    Document d;
    d.title = project.title.empty() ? "Storm sewer design" : project.title;
    d.subject = "Storm sewer design report";
    d.sections = {cover(c), criteria(c), sheet(c),    manholes(c),
                  plan(c),  profiles(c), findings(c), excavation(c)};
    return d;
}

}  // namespace zev::cli::reporting
