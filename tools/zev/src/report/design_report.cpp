#include "report/design_report.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/printable.hpp"
#include "report/intensity_plot.hpp"
#include "report/method_section.hpp"
#include "project/plan_data.hpp"
#include "report/plan_drawing.hpp"
#include "drawing/plan_layout.hpp"
#include "drawing/profile_path.hpp"
#include "drawing/profile_plot.hpp"
#include "project/materials.hpp"
#include "results/cost_estimate.hpp"
#include "results/design_checks.hpp"
#include "results/sewer_quantities.hpp"
#include "project/tree_paths.hpp"
#include "rainfall/storm_import.hpp"

namespace zev::cli::reporting {

namespace {

// Taller than the plots' usual 16:9, for the band of stations and levels under the profile.
constexpr double profileAspect = 1.5;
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
    Section s{"cover", "Design report", false, false, {}};
    const ProjectInfo &info = c.project.info;
    Facts facts;
    const auto add = [&](const std::string &label, const std::string &value) {
        if (!value.empty())
            facts.rows.emplace_back(label, value);
    };
    add("Title", c.project.title.empty() ? "Storm sewer design" : printable(c.project.title));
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
    if (!info.revisions.empty()) {
        Table revisions;
        revisions.caption = "Revisions";
        revisions.columns = {{"no.", "", false}, {"date", "", false}, {"description", "", false}};
        for (const Revision &r : info.revisions)
            revisions.rows.push_back({r.number, r.date, r.description});
        s.blocks.emplace_back(std::move(revisions));
    }
    // A license or a firm makes the report one to sign; without them the cover has no block.
    if (!info.license.empty() || !info.firm.empty())
        s.blocks.emplace_back(Signature{info.engineer, info.license, info.firm, info.date});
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

// Where the storms read from NOAA Atlas 14 took their rainfall (each file once), and per storm how
// its intensities were taken from it.
void rainfallSources(const Project &project, Facts &f)
{
    std::vector<std::string> sources;
    for (const Storm &storm : project.storms)
        if (storm.rainfall) {
            std::string source = rainfall::sourceText(storm.rainfall->source);
            if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
                f.rows.emplace_back("Rainfall", source);
                sources.push_back(std::move(source));
            }
        }
    for (const Storm &storm : project.storms)
        if (storm.rainfall)
            f.rows.emplace_back(fmt::format("Intensities, {}", storm.name),
                                rainfall::methodText(storm, storm.rainfall->fit));
}

// The materials the sewers name, as the project's table gives them, with how much of each is laid.
std::optional<Table> materialsUsed(const Context &c)
{
    if (!anyMaterial(c.project))
        return std::nullopt;
    struct Laid {
        std::size_t sewers = 0;
        double length = 0;  // ft
    };
    std::map<std::string, Laid> laid;
    for (const std::size_t i : c.sewers)
        if (const ElementInput &e = c.project.elements[i]; !e.material.empty()) {
            ++laid[e.material].sewers;
            laid[e.material].length += e.record.length;
        }
    const std::span<const Material> table =
        c.project.materials.empty() ? shippedMaterials() : c.project.materials;
    Table t;
    t.caption = "Pipe materials";
    t.columns = {{"material", "", false},
                 {"n", "", true},
                 {"source", "", false},
                 {"sewers", "", true},
                 {"length", "ft", true}};
    for (const auto &[name, l] : laid) {
        const Material *m = findMaterial(table, name);
        t.rows.push_back({printable(name), m ? fmt::format("{:.3f}", m->manningN) : "",
                          m ? printable(m->source) : "", fmt::format("{}", l.sewers),
                          fmt::format("{:.0f}", l.length)});
    }
    t.legend = {{"n", "Manning's roughness of the material, which its sewers take"},
                {"sewers", "sewers of the material"},
                {"length", "their length, ft"}};
    return t;
}

Section criteria(const Context &c)
{
    const SystemParam &p = c.project.system;
    Section s{"criteria", "Design criteria", false, false, {}};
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
    const bool onHgl = l.freeboardOn == FreeboardLine::hgl;
    f.rows.emplace_back(
        "Freeboard",
        fmt::format("HGL {:.2f} ft{} and EGL {:.2f} ft{} below the rim; the {} governs{}, the "
                    "other is shown; the level in a manhole is the highest of its own sewer's "
                    "upper end and the outlets of the sewers entering it; the outfall's is the "
                    "tailwater, the boundary condition, and is not checked",
                    l.hglFreeboard, defaultNote(l.hglFreeboard, d.hglFreeboard), l.eglFreeboard,
                    defaultNote(l.eglFreeboard, d.eglFreeboard), onHgl ? "HGL" : "EGL",
                    l.freeboardOn == d.freeboardOn ? " (default)" : " (project)"));
    f.rows.emplace_back("Surcharge",
                        fmt::format("HGL at most {:.2f} ft{} above the crown at either end in "
                                    "the design storm",
                                    l.maxSurcharge, defaultNote(l.maxSurcharge, d.maxSurcharge)));
    f.rows.emplace_back(
        "Velocity at normal depth",
        fmt::format("at least {:.2f} ft/s{}, at most {:.2f} ft/s{}; Q / full area where the "
                    "sewer flows full",
                    l.minVelocity, defaultNote(l.minVelocity, d.minVelocity), l.maxVelocity,
                    defaultNote(l.maxVelocity, d.maxVelocity)));
    f.rows.emplace_back(
        "Velocity flowing full",
        fmt::format("at least {:.2f} ft/s{}, at most {:.2f} ft/s{}: the capacity velocity, "
                    "Manning's velocity of the full section",
                    l.minFullVelocity, defaultNote(l.minFullVelocity, d.minFullVelocity),
                    l.maxFullVelocity, defaultNote(l.maxFullVelocity, d.maxFullVelocity)));
    f.rows.emplace_back("Minimum slope", fmt::format("{:.4f} ft/ft{}", l.minSlope,
                                                     defaultNote(l.minSlope, d.minSlope)));
    f.rows.emplace_back(
        "Also checked",
        "a hydraulic jump, where a steep sewer's flow turns subcritical within it or at its "
        "outlet manhole; a sewer smaller in rise or span than one discharging into its manhole; "
        "a given size smaller than the computed one");
    f.rows.emplace_back(
        "Given flows",
        "a given design or local flow fixes the intensity as flow / runoff area; where that "
        "intensity lies outside the intensity relation (above its value at 0 min, or off the "
        "table's points), the duration read back from it is no storm duration, and the sheet "
        "shows “given” with the implied intensity");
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
        rainfallSources(c.withStorms, f);
    }
    s.blocks.emplace_back(std::move(f));
    if (std::optional<Table> t = runoffCoefficientsByStorm(c.withStorms))
        s.blocks.emplace_back(std::move(*t));
    if (std::optional<Table> t = materialsUsed(c))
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

// The short flags of the design checks, as the sheet's last column shows them, and what each
// means, for its legend: by the finding's kind and, where it tells them apart, where it lies.
struct CheckFlag {
    std::string_view check;  // Finding::check
    std::string_view where;  // Finding::where, empty: any
    std::string_view flag;
    std::string_view meaning;
};
constexpr CheckFlag checkFlags[] = {
    {"surcharge", "", "SUR", "HGL above the crown"},
    {"freeboard", "", "FB", "HGL or EGL within the freeboard or above the rim"},
    {"jump", "", "JUMP", "hydraulic jump in the sewer or at its outlet manhole"},
    {"size", "", "DN", "smaller than a sewer discharging into its manhole"},
    {"cover", "upper end", "CVu", "cover below the minimum at the upper end"},
    {"cover", "lower end", "CVd", "cover below the minimum at the lower end"},
    {"velocity", "", "V", "velocity outside its limits"},
    {"slope", "", "S<min", "slope below the minimum"},
    {"givenSize", "", "SIZE", "given size below the computed one"},
};

std::string flagOf(const Finding &f)
{
    for (const CheckFlag &c : checkFlags)
        if (f.check == c.check && (c.where.empty() || f.where == c.where))
            return std::string(c.flag);
    return f.check;
}

Reached reachedOf(const Context &c)
{
    return {[&c](std::size_t i) { return c.progress.reached(Stage::sizing, i); },
            [&c](std::size_t i) {
                return c.progress.reached(Stage::backwater, i) ||
                       (c.order.isOutfall(i) && c.progress.complete(Stage::backwater));
            },
            [&c](std::size_t i) {
                return c.progress.complete(Stage::excavation) && !c.order.isOutfall(i);
            }};
}

// Per element, the flags of the design storm's governing findings at its sewer and its upper
// manhole.
std::vector<std::string> sewerFlags(const Context &c)
{
    std::vector<std::string> flags(c.project.elements.size());
    for (const Finding &f : designChecks(c.project, c.order, c.attempt.result, c.project.checks,
                                         reachedOf(c))) {
        if (!f.governs)
            continue;
        std::string &to = flags[f.element];
        const std::string flag = flagOf(f);
        if (to.find(flag) == std::string::npos)
            to += to.empty() ? flag : " " + flag;
    }
    return flags;
}

Section sheet(const Context &c)
{
    namespace q = quantity;
    Section s{"sheet", "Computation sheet", true, true, {}};
    s.blocks.emplace_back(
        Paragraph{"One row per sewer in drainage order: every sewer after all sewers that drain "
                  "into it. “From” is the sewer's upper manhole, “to” the one it drains to; the "
                  "rim, cover and freeboard are the upper manhole's unless marked.",
                  false});
    if (c.progress.refused())
        s.blocks.emplace_back(Paragraph{refusalText(c), true});
    Table t = sheetTable(c, "Storm sewer computation sheet",
                         {&q::length,
                          &q::runoffCoefficient,
                          &q::area,
                          &q::localCa,
                          &q::accumulatedCa,
                          &q::designDuration,
                          &q::intensity,
                          &q::designFlow,
                          &q::sizeInUse,
                          &q::slope,
                          &q::manningN,
                          &q::capacity,
                          &q::flowOverCapacity,
                          &q::capacityVelocity,
                          &q::normalVelocity,
                          &q::normalDepth,
                          &q::criticalDepth,
                          &q::upHgl,
                          &q::downHgl,
                          &q::upEgl,
                          &q::downEgl,
                          &q::upRim,
                          &q::upCover,
                          &q::downCover,
                          &q::upFreeboard});
    if (anyMaterial(c.project)) {
        t.columns.insert(t.columns.begin() + 2, {"material", "", false});
        for (std::size_t k = 0; k < c.sewers.size(); ++k)
            t.rows[k].insert(t.rows[k].begin() + 2,
                             printable(c.project.elements[c.sewers[k]].material));
        t.legend.insert(
            t.legend.begin(),
            {"material", "the sewer's pipe material (Pipe materials, in the criteria)"});
    }
    t.columns.push_back({"checks", "", false});
    const std::vector<std::string> flags = sewerFlags(c);
    for (std::size_t k = 0; k < c.sewers.size(); ++k)
        t.rows[k].push_back(flags[c.sewers[k]]);
    std::string flagMeanings;
    for (const CheckFlag &f : checkFlags)
        flagMeanings +=
            fmt::format("{}{} {}", flagMeanings.empty() ? "" : "; ", f.flag, f.meaning);
    t.legend.emplace_back("checks",
                          fmt::format("findings of the design storm against the design criteria "
                                      "(the Checks section gives each value and limit): {}",
                                      flagMeanings));
    s.blocks.emplace_back(std::move(t));
    return s;
}

// What the sheet leaves out: the parts of each flow, the sizes given and computed, the flow
// states, the losses and the trench.
Section supporting(const Context &c)
{
    namespace q = quantity;
    Section s{"supporting", "Supporting calculations", true, false, {}};
    s.blocks.emplace_back(
        sheetTable(c, "Flows, sizes and losses",
                   {&q::carriedCa, &q::localTc, &q::localFlow, &q::timeInSewer, &q::givenSize,
                    &q::computedSize, &q::fullSectionVelocity, &q::normalFroude, &q::regime,
                    &q::upInvert, &q::downInvert, &q::downRim, &q::manholeLoss, &q::junctionLoss,
                    &q::eglRise, &q::fullLength}));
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

// The structure schedule: each manhole where it stands, its rim and sump, the inverts of the
// sewers meeting there by the name of the manhole at their other end, and its water and energy
// levels for each storm.
Section manholes(const Context &c)
{
    Section s{"manholes", "Structure schedule", true, false, {}};
    Table t;
    t.caption = "Structure schedule: water and energy levels in each manhole";
    t.columns = {{"structure", "", false},   {"x", "ft", true},     {"y", "ft", true},
                 {"rim", "ft", true},        {"sump", "ft", true},  {"depth", "ft", true},
                 {"invert out", "ft", true}, {"out to", "", false}, {"inverts in", "ft", false},
                 {"HGL", "ft", true},        {"EGL", "ft", true},   {"freeboard", "ft", true}};
    t.legend = {
        {"x, y", "plan coordinates of the manhole (easting, northing), ft"},
        {"rim", "ground at the manhole, ft"},
        {"sump", "lowest invert of the sewers meeting there, ft"},
        {"depth", "rim above the sump, ft"},
        {"invert out", "invert of the manhole's own sewer at its upper end, ft"},
        {"out to", "the manhole that sewer drains to"},
        {"inverts in", "the lower-end invert of each sewer entering, after the name of the "
                       "manhole it comes from, ft"},
        {"HGL",
         "hydraulic grade: the water level in the manhole (the tailwater at the outfall), ft"},
        {"EGL", "energy grade at the upper end of the manhole's own sewer, ft"},
        {"freeboard", "rim above the HGL, ft"}};
    for (const storms::StormRun &run : c.checks) {
        const std::string &name = c.withStorms.storms[run.storm].name;
        for (const char *level : {"HGL", "EGL", "freeboard"})
            t.columns.push_back({fmt::format("{} {}", level, name), "ft", true});
        t.legend.emplace_back(fmt::format("HGL, EGL, freeboard {}", name),
                              fmt::format("the levels of the check storm {} in the network "
                                          "as designed, ft",
                                          name));
    }
    if (!c.checks.empty())
        t.caption += fmt::format(" for the design storm, {}, and the check storms",
                                 c.withStorms.storms.front().name);
    const std::vector<double> lowest = lowestInverts(c);
    const auto &records = c.attempt.result.records;
    const bool sized = c.progress.complete(Stage::sizing);
    const auto ft = [](double v) {
        return std::isfinite(v) ? fmt::format("{:.2f}", v) : std::string(notComputed);
    };
    // The sewers entering each manhole, in drainage order.
    std::vector<std::vector<std::size_t>> entering(records.size());
    for (const std::size_t i : c.sewers)
        entering[c.order.parent[i]].push_back(i);
    std::vector<std::size_t> order = c.sewers;
    order.insert(order.end(), c.order.outfalls.begin(), c.order.outfalls.end());
    for (const std::size_t i : order) {
        const ManholeSewer &r = records[i];
        const ElementInput &e = c.project.elements[i];
        const bool outfall = c.order.isOutfall(i);
        const bool graded = c.progress.reached(Stage::backwater, i) ||
                            (outfall && c.progress.complete(Stage::backwater));
        std::string in;
        for (const std::size_t k : entering[i])
            in += fmt::format("{}{} {}", in.empty() ? "" : "; ", elementName(c.project.elements[k]),
                              sized ? ft(downstreamInvert(records[k])) : notComputed);
        t.rows.push_back({outfallName(c.project, i, c.order), e.at ? ft(e.at->x) : notComputed,
                          e.at ? ft(e.at->y) : notComputed, ft(r.groundElev),
                          sized ? ft(lowest[i]) : notComputed,
                          sized ? ft(r.groundElev - lowest[i]) : notComputed,
                          outfall ? "" : (sized ? ft(r.upInvert) : notComputed),
                          outfall ? "" : outfallName(c.project, c.order.parent[i], c.order),
                          in.empty() ? "–" : in, graded ? ft(r.upHgl) : notComputed,
                          graded ? ft(r.upEgl) : notComputed,
                          graded ? ft(r.groundElev - r.upHgl) : notComputed});
        for (const storms::StormRun &run : c.checks) {
            const bool reached = !run.attempt.refusedBy;
            const ManholeSewer &m = run.attempt.result.records[i];
            t.rows.back().push_back(reached ? ft(m.upHgl) : notComputed);
            t.rows.back().push_back(reached ? ft(m.upEgl) : notComputed);
            t.rows.back().push_back(reached ? ft(m.groundElev - m.upHgl) : notComputed);
        }
    }
    s.blocks.emplace_back(std::move(t));
    return s;
}

Section plan(const Context &c)
{
    Section s{"plan", "Plan", true, false, {}};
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
    Section s{"profiles", "Profiles", true, false, {}};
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
    Section s{"checks", "Checks", false, false, {}};
    std::vector<Finding> found =
        designChecks(c.project, c.order, c.attempt.result, c.project.checks, reachedOf(c));
    for (const storms::StormRun &run : c.checks) {
        if (run.attempt.refusedBy)
            continue;
        const std::vector<Finding> storm =
            stormChecks(c.project, c.order, run.attempt.result, c.project.checks,
                        c.withStorms.storms[run.storm].name);
        found.insert(found.end(), storm.begin(), storm.end());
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
    t.columns = {{"element", "", false}, {"check", "", false}, {"where", "", false},
                 {"value", "", true},    {"limit", "", true},  {"figures", "", false}};
    t.legend = {{"where", "the end of the sewer, the manhole, or the storm when it is not the "
                          "design storm"},
                {"value", "the quantity the check measures, in its unit"},
                {"limit", "the limit of the design criteria it is held against"},
                {"figures", "the levels and ratios behind the finding"}};
    for (const Finding &f : found)
        t.rows.push_back({outfallName(c.project, f.element, c.order), f.title,
                          f.storm.empty() ? f.where : fmt::format("{}, {}", f.where, f.storm),
                          fmt::format("{}: {}", f.quantity, valueText(f)), limitText(f), f.note});
    s.blocks.emplace_back(std::move(t));
    return s;
}

Section excavation(const Context &c)
{
    Section s{"excavation", "Excavation", false, false, {}};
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

// The estimate's quantities, priced where the project gives unit prices ("costs").
Section costs(const Context &c)
{
    Section s{"cost", "Cost estimate", false, false, {}};
    if (!c.progress.complete(Stage::excavation)) {
        s.blocks.emplace_back(Paragraph{
            "No estimate: the design was refused, so its quantities are not known.", true});
        return s;
    }
    using Json = nlohmann::ordered_json;
    const Json e = costEstimate(c.project, c.order, c.attempt.result.records);
    const bool priced = c.project.costs.has_value();
    Table t;
    t.caption = priced ? "Cost estimate" : "Quantities";
    t.columns = {{"item", "", false}, {"quantity", "", true}, {"unit", "", false}};
    if (priced)
        t.columns.insert(t.columns.end(), {{"unit price", "$", true}, {"amount", "$", true}});
    const auto line = [&](std::string item, std::string quantity, const char *unit, const Json &l,
                          const char *priceKey) {
        std::vector<std::string> row{std::move(item), std::move(quantity), unit};
        if (priced) {
            row.push_back(l.contains(priceKey) ? fmt::format("{:.2f}", l[priceKey].get<double>())
                                               : "no price");
            row.push_back(l.contains("amount") ? fmt::format("{:.2f}", l["amount"].get<double>())
                                               : notComputed);
        }
        t.rows.push_back(std::move(row));
    };
    for (const Json &p : e["pipe"]) {
        const std::string material = p["material"].get<std::string>();
        const std::string size = p["sizeIn"].get<std::string>();
        line(material.empty() ? fmt::format("Pipe, {} in", size)
                              : fmt::format("{} pipe, {} in", printable(material), size),
             fmt::format("{:.0f}", p["lengthFt"].get<double>()), "ft", p, "perFt");
    }
    line("Excavation", fmt::format("{:.1f}", e["excavation"]["cuYd"].get<double>()), "cu yd",
         e["excavation"], "perCuYd");
    for (const Json &m : e["manholes"])
        line(m["item"].get<std::string>(), fmt::format("{}", m["count"].get<std::size_t>()), "each",
             m, "each");
    if (priced) {
        const auto sum = [&](std::string item, const char *key) {
            t.rows.push_back(
                {std::move(item), "", "", "", fmt::format("{:.2f}", e[key].get<double>())});
        };
        sum("Subtotal", "subtotal");
        sum(fmt::format("Contingency, {:g} % of the subtotal",
                        e["contingencyPercent"].get<double>()),
            "contingency");
        sum("Total", "total");
    }
    s.blocks.emplace_back(Paragraph{
        priced ? "The quantities of the design at the project's unit prices; amounts to the cent."
               : "The quantities of the design; the project gives no unit prices (\"costs\").",
        false});
    if (priced && !e["complete"].get<bool>())
        s.blocks.emplace_back(
            Paragraph{"Some quantities have no unit price: the total leaves them out.", true});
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
    // The title is the one text of a project that may hold control characters: shown escaped, as
    // the terminal shows it, in the heading, the footers and the file's metadata alike.
    d.title = project.title.empty() ? "Storm sewer design" : printable(project.title);
    d.subject = "Storm sewer design report";
    d.sections = {cover(c),   criteria(c), methodSection(), sheet(c),    supporting(c),
                  manholes(c), plan(c),     profiles(c),     findings(c), excavation(c)};
    // Projects that name no material and give no prices keep the report they always had.
    if (project.costs || anyMaterial(project))
        d.sections.push_back(costs(c));
    return d;
}

}  // namespace zev::cli::reporting
