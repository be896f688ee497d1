#include "interchange/swmm_export.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "project/plan_data.hpp"
#include "base/units.hpp"

namespace zev::cli::swmm {

namespace {

// SWMM reads ';' as the start of a comment wherever it stands, '"' as a quote, and a line whose
// first word begins with '[' as a section header.
void checkSwmmName(const std::string &name, const ElementInput &e)
{
    if (name.find_first_of(";\"") != std::string::npos)
        throw InputError(fmt::format("{}: the name \"{}\" cannot be a SWMM name: SWMM reads ';' as "
                                     "the start of a comment and '\"' as a quote",
                                     e.label(), name));
    if (!name.empty() && name.front() == '[')
        throw InputError(fmt::format("{}: the name \"{}\" cannot be a SWMM name: a line that "
                                     "begins with '[' is a section header to SWMM",
                                     e.label(), name));
}

// The title as one line of [TITLE] that SWMM keeps as text: line ends and other control
// characters escaped as the terminal shows them, and the two characters SWMM acts on within a
// line, ';' anywhere (a comment) and '[' first (a section header), escaped the same way.
std::string titleLine(const std::string &title)
{
    std::string line;
    for (const char c : printable(title)) {
        const bool opensSection = c == '[' && line.find_first_not_of(" \t") == std::string::npos;
        if (c == ';' || opensSection)
            line += fmt::format("\\x{:02x}", static_cast<unsigned>(c));
        else
            line += c;
    }
    return line;
}

double downstreamInvert(const ManholeSewer &r) { return r.upInvert - r.length * r.slope; }

// The node names of an outfall: its own name when one sewer discharges into it, else one per
// sewer, "<outfall>-<sewer>". Appended to `out`, with the outfall as owner of each.
void addOutfallNodeNames(const std::vector<std::string> &names, const NetworkOrder &order,
                         std::size_t outfall, std::vector<std::string> &out,
                         std::vector<std::size_t> &owner)
{
    const auto &inflows = order.children[outfall];
    if (inflows.size() == 1) {
        out.push_back(names[outfall]);
        owner.push_back(outfall);
        return;
    }
    for (std::size_t c : inflows) {
        out.push_back(fmt::format("{}-{}", names[outfall], names[c]));
        owner.push_back(outfall);
    }
}

void checkUnique(const std::vector<std::string> &names, const std::vector<std::size_t> &owner,
                 const Project &project)
{
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto [it, added] = seen.emplace(names[k], owner[k]);
        if (!added)
            throw InputError(
                fmt::format("{}: its SWMM node name \"{}\" is also that of {}; rename one of them",
                            project.elements[owner[k]].label(), names[k],
                            project.elements[it->second].label()));
    }
}

// From a dry start the flow settles in about the time water takes from the farthest manhole to the
// outfall; the run waits three times that, at least an hour, before its report begins, so that
// the reported maxima are those of the steady flow, and then reports two hours of it.
RunLength runLength(const NetworkOrder &order, const std::vector<ManholeSewer> &records)
{
    constexpr double secondsPerHour = 3600.0;
    constexpr double settlingTimes = 3.0;
    std::vector<double> toOutfall(records.size(), 0.0);  // s, at the full-section velocity
    double longest = 0.0;
    for (std::size_t i : order.addition) {
        const std::size_t p = order.parent[i];
        if (p == noParent)
            continue;
        const double v = records[i].fullState.velocity;
        toOutfall[i] = toOutfall[p] + (v > ZEV_PRESENCE_THRESHOLD ? records[i].length / v : 0.0);
        longest = std::max(longest, toOutfall[i]);
    }
    RunLength run;
    run.spinUpHours =
        std::max(1, static_cast<int>(std::ceil(settlingTimes * longest / secondsPerHour)));
    run.reportedHours = 2;
    return run;
}

}  // namespace

std::vector<std::string> elementNodeNames(const Project &project)
{
    std::vector<std::string> names;
    names.reserve(project.elements.size());
    for (const ElementInput &e : project.elements) {
        checkSwmmName(e.name, e);
        names.push_back(swmmName(elementTag(e)));
    }
    return names;
}

Model modelOfDesign(const Project &project, const NetworkOrder &order, const DesignResult &result,
                    const PlanLayout &plan)
{
    const std::vector<PlanPoint> &places = plan.at;
    const std::vector<std::string> names = elementNodeNames(project);
    // Every outfall's nodes, outfall after outfall in project order.
    std::vector<std::string> outfallNames;
    std::vector<std::size_t> outfallOwner;
    for (std::size_t o : order.outfalls)
        addOutfallNodeNames(names, order, o, outfallNames, outfallOwner);
    const auto &records = result.records;

    // Every node name once: the manholes' and the outfall nodes'.
    {
        std::vector<std::string> all;
        std::vector<std::size_t> owner;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!order.isOutfall(i)) {
                all.push_back(names[i]);
                owner.push_back(i);
            }
        all.insert(all.end(), outfallNames.begin(), outfallNames.end());
        owner.insert(owner.end(), outfallOwner.begin(), outfallOwner.end());
        checkUnique(all, owner, project);
    }

    Model m;
    m.run = runLength(order, records);
    if (!project.title.empty())
        m.title.push_back(titleLine(project.title));
    m.title.push_back("Designed with zev: constant inflows that carry every sewer's design flow "
                      "once the flow is steady");
    m.flowUnits = "CFS";
    m.linkOffsets = "ELEVATION";
    m.mapUnits = plan.toScale ? "FEET" : "NONE";

    // The outfall node that each sewer into the outfall discharges to.
    std::vector<std::string> receivingNode(records.size());
    for (std::size_t k = 0, o = 0; o < order.outfalls.size(); ++o) {
        const auto &inflows = order.children[order.outfalls[o]];
        for (std::size_t c : inflows)
            receivingNode[c] = outfallNames[k++];
    }

    for (std::size_t i : order.addition) {
        const ManholeSewer &r = records[i];
        if (order.isOutfall(i))
            continue;
        double invert = r.upInvert;
        double inflow = r.designFlow;
        for (std::size_t c : order.children[i]) {
            invert = std::min(invert, downstreamInvert(records[c]));
            inflow -= records[c].designFlow;
        }
        if (r.groundElev < invert)
            throw InputError(fmt::format("{}: the rim (groundElev {:.2f} ft) lies below the lowest "
                                         "invert there ({:.2f} ft); "
                                         "a SWMM junction reaches from its invert up to the rim",
                                         project.elements[i].label(), double{r.groundElev},
                                         invert));
        m.junctions.push_back({names[i], invert, r.groundElev - invert,
                               nodeDescription(r.id, project.elements[i].name, std::nullopt), 0});
        m.coordinates.push_back({names[i], places[i].x, places[i].y});
        if (inflow != 0.0)
            m.inflows.push_back({names[i], inflow});

        const std::size_t p = order.parent[i];
        const bool intoOutfall = order.isOutfall(p);
        const std::string &to = intoOutfall ? receivingNode[i] : names[p];
        Conduit c;
        c.name = c.from = names[i];
        c.to = to;
        c.length = r.length;
        c.roughness = r.manningN;
        c.inOffset = r.upInvert;
        c.outOffset = downstreamInvert(r);
        c.initFlow = r.designFlow;
        if (!project.elements[i].material.empty())
            c.description = fmt::format("material {}", printable(project.elements[i].material));
        m.conduits.push_back(c);
        if (plan.bend[i])
            m.vertices.push_back({names[i], plan.bend[i]->x, plan.bend[i]->y});
        if (r.shape == ZEV_SHAPE_BOX)
            m.sections.push_back({names[i], std::string(rectClosedName), Shape::rectClosed,
                                  inchesToFeet(r.rise), inchesToFeet(r.span), 1, 0});
        else
            m.sections.push_back({names[i], std::string(circularName), Shape::circular,
                                  inchesToFeet((r.rise + r.span) / 2.0), 0.0, 1, 0});
        // The library applies no manhole loss where a sewer discharges into the outfall.
        if (!intoOutfall && r.lossCoeff != 0.0)
            m.losses.push_back({names[i], 0.0, r.lossCoeff, 0.0, 0});
        if (intoOutfall) {
            const ManholeSewer &o = records[p];
            // Fields of the packed records go by value: an optional would bind a reference.
            Outfall node{to,
                         downstreamInvert(r),
                         "FIXED",
                         outfallTailwater(project.elements[p], result.system.tailwaterElev),
                         nodeDescription(o.id, project.elements[p].name, double{o.groundElev}),
                         0};
            m.outfalls.push_back(node);
            m.coordinates.push_back({to, places[p].x, places[p].y});
        }
    }
    return m;
}

namespace {

// Elevations, lengths and section dimensions in ft to a ten-thousandth; flows in cfs likewise.
std::string ft(double v) { return fmt::format("{:.4f}", v); }
// Section dimensions in ft keep the inches of a size: 16 in is 1.333333 ft.
std::string sectionFt(double v) { return fmt::format("{:.6f}", v); }

constexpr const char *reportStep = "00:05:00";
constexpr const char *routingStepSeconds = "5";
constexpr const char *startDate = "01/01/2025";  // any date: the inflows are constant

struct Writer {
    std::string text;
    template <typename... Args> void line(fmt::format_string<Args...> f, Args &&...args)
    {
        std::string l = fmt::format(f, std::forward<Args>(args)...);
        l.erase(l.find_last_not_of(' ') + 1);
        text += l;
        text += '\n';
    }
    void section(std::string_view name)
    {
        const auto layout = std::find_if(writtenSections.begin(), writtenSections.end(),
                                         [&](const SectionLayout &s) { return s.name == name; });
        if (!text.empty())
            text += '\n';
        line("[{}]", name);
        if (!layout->columns.empty())
            line("{}", layout->columns);
        if (!layout->rule.empty())
            line("{}", layout->rule);
    }
    void description(const std::string &d)
    {
        if (!d.empty())
            line(";{}", d);
    }
};

// January 2025 from its first day, for the hours of a run up to some weeks.
std::string dateAfter(int hours) { return fmt::format("01/{:02}/2025", 1 + hours / 24); }
std::string timeAfter(int hours) { return fmt::format("{:02}:00:00", hours % 24); }

}  // namespace

std::string inpText(const Model &m)
{
    Writer w;
    w.section("TITLE");
    for (const std::string &t : m.title)
        w.line("{}", t);

    w.section("OPTIONS");
    const std::pair<const char *, std::string> options[] = {
        {"FLOW_UNITS", m.flowUnits},
        {"INFILTRATION", "HORTON"},
        {"FLOW_ROUTING", "DYNWAVE"},
        {"LINK_OFFSETS", m.linkOffsets},
        {"MIN_SLOPE", "0"},
        {"ALLOW_PONDING", "NO"},
        {"SKIP_STEADY_STATE", "NO"},
        {"START_DATE", startDate},
        {"START_TIME", "00:00:00"},
        {"REPORT_START_DATE", dateAfter(m.run.spinUpHours)},
        {"REPORT_START_TIME", timeAfter(m.run.spinUpHours)},
        {"END_DATE", dateAfter(m.run.spinUpHours + m.run.reportedHours)},
        {"END_TIME", timeAfter(m.run.spinUpHours + m.run.reportedHours)},
        {"SWEEP_START", "01/01"},
        {"SWEEP_END", "12/31"},
        {"DRY_DAYS", "0"},
        {"REPORT_STEP", reportStep},
        {"WET_STEP", "00:05:00"},
        {"DRY_STEP", "01:00:00"},
        {"ROUTING_STEP", routingStepSeconds},
        {"RULE_STEP", "00:00:00"},
        {"INERTIAL_DAMPING", "PARTIAL"},
        {"NORMAL_FLOW_LIMITED", "BOTH"},
        {"FORCE_MAIN_EQUATION", "H-W"},
        {"VARIABLE_STEP", "0.75"},
        {"LENGTHENING_STEP", "0"},
        {"MIN_SURFAREA", "12.566"},
        {"MAX_TRIALS", "8"},
        {"HEAD_TOLERANCE", "0.005"},
        {"SYS_FLOW_TOL", "5"},
        {"LAT_FLOW_TOL", "5"},
        {"MINIMUM_STEP", "0.5"},
        {"THREADS", "1"},
    };
    for (const auto &[key, value] : options)
        w.line("{:<20} {}", key, value);

    w.section("EVAPORATION");
    w.line("{:<16} {}", "CONSTANT", "0.0");
    w.line("{:<16} {}", "DRY_ONLY", "NO");

    w.section("JUNCTIONS");
    for (const Junction &j : m.junctions) {
        w.description(j.description);
        w.line("{:<16} {:<10} {:<10} {:<10} {:<10} {:<10}", j.name, ft(j.invert), ft(j.maxDepth), 0,
               0, 0);
    }

    w.section("OUTFALLS");
    for (const Outfall &o : m.outfalls) {
        w.description(o.description);
        w.line("{:<16} {:<10} {:<10} {:<16} {:<8}", o.name, ft(o.invert), o.type,
               o.fixedStage ? ft(*o.fixedStage) : std::string(), "NO");
    }

    w.section("CONDUITS");
    for (const Conduit &c : m.conduits) {
        w.description(c.description);
        w.line("{:<16} {:<16} {:<16} {:<10} {:<10} {:<10} {:<10} {:<10} {:<10}", c.name, c.from,
               c.to, ft(c.length), c.roughness, ft(c.inOffset), ft(c.outOffset), ft(c.initFlow), 0);
    }

    w.section("XSECTIONS");
    for (const CrossSection &x : m.sections)
        w.line("{:<16} {:<12} {:<16} {:<10} {:<10} {:<10} {:<10} {}", x.link, x.shapeName,
               sectionFt(x.geom1), sectionFt(x.geom2), 0, 0, x.barrels, "");

    w.section("LOSSES");
    for (const Losses &l : m.losses)
        w.line("{:<16} {:<10} {:<10} {:<10} {:<10} {:<10}", l.link, l.entry, l.exit, l.average,
               "NO", 0);

    w.section("INFLOWS");
    for (const Inflow &f : m.inflows)
        w.line("{:<16} {:<16} {:<16} {:<8} {:<8} {:<8} {:<8} {}", f.node, "FLOW", "\"\"", "FLOW",
               "1.0", "1.0", ft(f.baseline), "");

    w.section("REPORT");
    w.line("{:<15} {}", "SUBCATCHMENTS", "ALL");
    w.line("{:<15} {}", "NODES", "ALL");
    w.line("{:<15} {}", "LINKS", "ALL");

    // The map's extent, with a margin of a twentieth of its size.
    double x1 = std::numeric_limits<double>::max(), y1 = x1, x2 = -x1, y2 = -x1;
    for (const Coordinate &c : m.coordinates) {
        x1 = std::min(x1, c.x), y1 = std::min(y1, c.y);
        x2 = std::max(x2, c.x), y2 = std::max(y2, c.y);
    }
    if (m.coordinates.empty())
        x1 = y1 = 0.0, x2 = y2 = 1.0;
    const double margin = std::max({x2 - x1, y2 - y1, 1.0}) / 20.0;
    w.section("MAP");
    w.line("DIMENSIONS {:.3f} {:.3f} {:.3f} {:.3f}", x1 - margin, y1 - margin, x2 + margin,
           y2 + margin);
    w.line("Units      {}", m.mapUnits == "FEET" ? "Feet" : "None");

    w.section("COORDINATES");
    for (const Coordinate &c : m.coordinates)
        w.line("{:<16} {:<18.3f} {:<18.3f}", c.node, c.x, c.y);

    w.section("VERTICES");
    for (const Coordinate &v : m.vertices)
        w.line("{:<16} {:<18.3f} {:<18.3f}", v.node, v.x, v.y);
    return w.text;
}

void writeSwmmInput(const std::filesystem::path &file, const Project &project,
                    const NetworkOrder &order, const DesignResult &result, const PlanLayout &plan)
{
    const std::string text = inpText(modelOfDesign(project, order, result, plan));
    OutputFile out = OutputFile::create(file.string(), "--swmm");
    out.write(text);
    out.commit();
}

}  // namespace zev::cli::swmm
