#include "interchange/swmm_import.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "interchange/imported_project.hpp"
#include "interchange/swmm_import_levels.hpp"
#include "interchange/swmm_import_names.hpp"
#include "interchange/swmm_import_tree.hpp"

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
                 const NodePlaces &places, ImportedProject &out)
        : m_(m), t_(t), levels_(levels), places_(places), ids_(elementIds(t)), out_(out)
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

private:
    ElementInput outfallElement()
    {
        ElementInput e{};
        const std::size_t n0 = t_.outfallNodes.front();
        e.record.id = ids_[n0];
        e.name = outfallName(m_, t_, e.record.id);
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
        e.name = junctionName(node, e.record.id);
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

    const Model &m_;
    const SewerTree &t_;
    const TreeLevels &levels_;
    const NodePlaces &places_;
    std::vector<std::int32_t> ids_;  // per node
    ImportedProject &out_;
    std::vector<std::string> noRim_;
};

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
    if (tree.outfallNodes.size() > 1)
        out.notes.push_back(fmt::format("the outfall nodes {} stand at one place: one outfall",
                                        fmt::join(outfallNames(tree), ", ")));
    out.project.title = m.title.empty() ? std::string() : m.title.front();
    ElementMaker elements(m, tree, levels, places, out);
    elements.make();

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
    return projectOfModel(readInpFile(file), file.string());
}

}  // namespace zev::cli::swmm
