#include "interchange/swmm_import.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "interchange/imported_project.hpp"
#include "interchange/swmm_import_levels.hpp"
#include "interchange/swmm_import_names.hpp"
#include "interchange/swmm_import_tree.hpp"
#include "project/plan_data.hpp"

namespace zev::cli::swmm {

namespace {

std::vector<std::string> outfallNames(const SewerTree &t)
{
    std::vector<std::string> names;
    for (std::size_t n : t.outfallNodes)
        names.push_back(t.nodes[n].name);
    return names;
}

// The tree's nodes as elements: the outfall first, then the junctions in the order the model
// lists them, each with the sewer that drains it.
class ElementMaker {
public:
    ElementMaker(const Model &m, const SewerTree &t, const TreeLevels &levels,
                 const NodePlaces &places, const std::string &file, ImportedProject &out)
        : m_(m),
          t_(t),
          levels_(levels),
          places_(places),
          file_(file),
          ids_(elementIds(t)),
          out_(out)
    {
    }

    void make()
    {
        std::vector<ElementInput> &elements = out_.project.elements;
        std::unordered_map<std::size_t, std::size_t> elementOfNode;
        for (std::size_t n : t_.outfallNodes)
            elementOfNode[n] = 0;
        elements.push_back(outfallElement());
        std::vector<std::size_t> nodeOfElement;  // per junction element, its node
        for (std::size_t n = 0; n < t_.nodes.size(); ++n)
            if (!t_.nodes[n].outfall) {
                elementOfNode[n] = elements.size();
                nodeOfElement.push_back(n);
                elements.push_back(junctionElement(n));
            }
        for (std::size_t i = 1; i < elements.size(); ++i) {
            const std::size_t conduit = *t_.nodes[nodeOfElement[i - 1]].leaving;
            elements[i].parent = elements[elementOfNode.at(t_.to[conduit])].record.id;
        }
    }

    // The junctions whose ground is the highest crown there, for want of a maximum depth.
    const std::vector<std::string> &noRim() const { return noRim_; }
    // The nodes whose names are too long for a zev name: their elements go by their ids.
    const std::vector<std::string> &unnamed() const { return unnamed_; }

private:
    ElementInput outfallElement()
    {
        ElementInput e{};
        const std::size_t n0 = t_.outfallNodes.front();
        e.record.id = ids_[n0];
        e.name = checkedName(outfallName(m_, t_, e.record.id), t_.nodes[n0]);
        e.at = places_.of(t_.nodes[n0].name);
        std::optional<double> ground;
        for (std::size_t n : t_.outfallNodes)
            if (const auto d = describedElement(t_.nodes[n].description); d.groundElev)
                ground = d.groundElev;
        if (ground)
            e.record.groundElev = *ground;
        else {
            double highestCrown = t_.nodes[n0].invert;
            for (std::size_t n : t_.outfallNodes)
                highestCrown = std::max(highestCrown, levels_.highestIncomingCrown(n));
            e.record.groundElev = highestCrown;
            out_.placeholders.push_back(fmt::format(
                "element {} (the outfall): groundElev {:.2f} ft, the highest crown there: "
                "SWMM gives an outfall no ground; it sets the cover of the sewers into it",
                std::int32_t{e.record.id}, highestCrown));
        }
        return e;
    }

    ElementInput junctionElement(std::size_t n)
    {
        const Node &node = t_.nodes[n];
        ElementInput e{};
        e.record = levels_.sewerOf(n);
        e.record.id = ids_[n];
        e.name = checkedName(junctionName(node, e.record.id), node);
        e.at = places_.of(node.name);
        if (const auto rim = levels_.rimElevation(n))
            e.record.groundElev = *rim;
        else {
            // SWMM takes a maximum depth of 0 as reaching the highest crown at the junction.
            e.record.groundElev = levels_.highestCrown(n);
            noRim_.push_back(node.name);
        }
        return e;
    }

    // A name as a zev name: one with a control character is refused at its node's line (a
    // model holding one is damaged or hostile); one over zev's length is left out, the element
    // keeping its id, and the summary names it.
    std::string checkedName(const std::string &name, const Node &node)
    {
        if (name.empty())
            return name;
        const std::string place =
            fmt::format("{}:{}: {} {}", file_, node.line, node.outfall ? "outfall" : "junction",
                        quotedExcerpt(name));
        try {
            return checkedElementName(name, place);
        } catch (const InputError &) {
            if (holdsUnprintable(name) || name.find_first_not_of(' ') == std::string::npos)
                throw InputError(fmt::format("{}: the name holds a control character (or is "
                                             "blank); zev's names are printable text: rename "
                                             "the node",
                                             place),
                                 partsIn(file_, static_cast<std::uint32_t>(node.line)));
            unnamed_.push_back(quotedExcerpt(name));
            return {};
        }
    }

    const Model &m_;
    const SewerTree &t_;
    const TreeLevels &levels_;
    const NodePlaces &places_;
    const std::string &file_;
    std::vector<std::int32_t> ids_;  // per node
    ImportedProject &out_;
    std::vector<std::string> noRim_;
    std::vector<std::string> unnamed_;
};

// A plan needs every manhole's place or none: coordinates on only some nodes are left out, and
// the summary names the nodes without them.
void keepCoordinatesOfAllOrNone(const SewerTree &t, const NodePlaces &places, ImportedProject &out)
{
    std::vector<std::string> missing;
    bool any = false;
    for (const Node &n : t.nodes) {
        if (places.of(n.name))
            any = true;
        else
            missing.push_back(printable(n.name, excerptLength));
    }
    if (!any || missing.empty())
        return;
    for (ElementInput &e : out.project.elements)
        e.at.reset();
    out.notes.push_back(fmt::format("plan coordinates left out: [COORDINATES] gives none for {} "
                                    "(a zev plan takes every manhole's place or none; a schematic "
                                    "plan is drawn)",
                                    listedNames(missing)));
}

// The placeholder settings of every import, keeping the tailwater this import sets; returns the
// placeholder line that says so.
std::string setPlaceholderSettings(SystemParam &s)
{
    const double tailwater = s.tailwaterElev;
    s = placeholderSystem();
    s.tailwaterElev = tailwater;
    return placeholderSystemText();
}

// The tailwater, ft: the fixed stage the outfall's nodes share; else a placeholder, the highest
// of their fixed stages or, with none, the lowest of their inverts.
void setTailwater(const Model &m, const SewerTree &t, double lengthScale, ImportedProject &out)
{
    SystemParam &s = out.project.system;
    const Outfall &first = m.outfalls[t.nodes[t.outfallNodes.front()].junction];
    std::optional<double> stage;
    bool sameStage = true;
    for (std::size_t n : t.outfallNodes) {
        const Outfall &o = m.outfalls[t.nodes[n].junction];
        if (o.fixedStage && stage && *stage != *o.fixedStage)
            sameStage = false;
        if (o.fixedStage && !stage)
            stage = o.fixedStage;
    }
    if (stage && sameStage)
        s.tailwaterElev = *stage * lengthScale;
    else {
        double lowest = t.nodes[t.outfallNodes.front()].invert;
        for (std::size_t n : t.outfallNodes)
            lowest = std::min(lowest, t.nodes[n].invert);
        s.tailwaterElev = stage ? *stage * lengthScale : lowest;
        out.placeholders.push_back(fmt::format(
            "system: tailwaterElev {:.2f} ft, {} (the outfall is {} in SWMM)",
            double{s.tailwaterElev},
            stage ? "the highest of its fixed stages" : "the outfall's invert", first.type));
    }
}

}  // namespace

ImportedProject projectOfModel(const ReadModel &read, const std::string &file)
{
    const Model &m = read.model;
    const double lengthScale = lengthScaleOf(m);
    const NodePlaces places(m);
    const SewerTree tree = sewerTreeOf(m, file, lengthScale, places);
    const TreeLevels levels(m, tree, lengthScale);

    ImportedProject out;
    out.notRead = read.notRead;
    out.source = read.source;
    out.notes = read.notes;
    if (tree.outfallNodes.size() > 1)
        out.notes.push_back(fmt::format("the outfall nodes {} stand at one place: one outfall",
                                        fmt::join(outfallNames(tree), ", ")));
    out.fields.assign(importedSewerFields.begin(), importedSewerFields.end());
    bool titleCut = false;
    out.project.title = m.title.empty() ? std::string() : importedTitle(m.title.front(), titleCut);
    if (titleCut)
        out.notes.push_back(fmt::format("the title cut to its first {} bytes (the model's first "
                                        "line of [TITLE] has {})",
                                        out.project.title.size(), m.title.front().size()));
    ElementMaker elements(m, tree, levels, places, file, out);
    elements.make();
    keepCoordinatesOfAllOrNone(tree, places, out);
    if (!elements.unnamed().empty())
        out.notes.push_back(fmt::format("names over zev's length of a name left out (the elements "
                                        "go by their ids): {}",
                                        listedNames(elements.unnamed())));

    out.placeholders.push_back(setPlaceholderSettings(out.project.system));
    setTailwater(m, tree, lengthScale, out);
    out.placeholders.push_back(
        "every element: no catchment yet (caFactor1, caFactor2, overlandCoeff, "
        "overlandLength, overlandSlope, channelLength, channelVelocity): each manhole's "
        "local catchment, or a givenLocalFlow");
    if (!elements.noRim().empty())
        out.placeholders.push_back(fmt::format(
            "groundElev of {}: the highest crown there, since the model gives these junctions "
            "no maximum depth",
            fmt::join(elements.noRim(), ", ")));
    if (lengthScale != 1.0)
        out.notes.push_back(fmt::format("lengths, elevations and sizes converted from m to ft "
                                        "(FLOW_UNITS {})",
                                        m.flowUnits));
    if (m.mapUnits == "METERS")
        out.notes.push_back("map coordinates converted from m to ft");
    return out;
}

ImportedProject importModel(const std::filesystem::path &file)
{
    // The temporary string lives until the whole return expression is done, which is long enough
    // for the Importer that refers to it.
    return projectOfModel(readInpFile(file), file.string());
}

}  // namespace zev::cli::swmm
