#include "interchange/swmm_import_tree.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "base/units.hpp"

namespace zev::cli::swmm {

std::string nameKey(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

NodePlaces::NodePlaces(const Model &m)
{
    const auto feet = [&](double v) { return m.mapUnits == "METERS" ? metresToFeet(v) : v; };
    for (const Coordinate &c : m.coordinates)
        places_.emplace(nameKey(c.node), PlanPoint{feet(c.x), feet(c.y)});
}

std::optional<PlanPoint> NodePlaces::of(const std::string &node) const
{
    const auto it = places_.find(nameKey(node));
    return it == places_.end() ? std::nullopt : std::optional<PlanPoint>(it->second);
}

namespace {

// Builds the tree one check at a time, in the order a model's faults are reported: the objects
// zev has no element for, the nodes, each conduit in turn, the outfall, then the shape of the
// whole.
class TreeBuilder {
public:
    TreeBuilder(const Model &m, const std::string &file, double lengthScale)
        : m_(m), file_(file), lengthScale_(lengthScale)
    {
    }

    SewerTree build(const NodePlaces &places)
    {
        refuseUnrepresentable();
        collectNodes();
        connectConduits();
        groupOutfalls(places);
        checkEveryJunctionDrains();
        refuseLoops();
        return std::move(t_);
    }

private:
    [[noreturn]] void fail(const std::string &what) const
    {
        throw InputError(fmt::format("{}: {}", file_, what));
    }
    std::string at(std::size_t line) const { return fmt::format("{}:{}", file_, line); }

    void refuseUnrepresentable() const
    {
        if (m_.unrepresentable.empty())
            return;
        std::vector<std::string> items;
        for (const Unrepresentable &u : m_.unrepresentable)
            items.push_back(fmt::format("{} {} (line {})", u.kind, u.name, u.line));
        throw InputError(fmt::format("{}: zev's network holds gravity sewers between manholes "
                                     "only, and this model also has {}; remove them or replace "
                                     "them with conduits",
                                     at(m_.unrepresentable.front().line), listedNames(items)));
    }

    void collectNodes()
    {
        for (std::size_t k = 0; k < m_.junctions.size(); ++k) {
            const Junction &j = m_.junctions[k];
            addNode({j.name, j.invert * lengthScale_, false, k, j.line, j.description, {}});
        }
        for (std::size_t k = 0; k < m_.outfalls.size(); ++k) {
            const Outfall &o = m_.outfalls[k];
            addNode({o.name, o.invert * lengthScale_, true, k, o.line, o.description, {}});
        }
        if (m_.outfalls.empty())
            fail("the model has no outfall: zev's network drains to one outfall");
    }

    void addNode(Node n)
    {
        const auto [it, added] = nodeIndex_.emplace(nameKey(n.name), t_.nodes.size());
        if (!added)
            throw InputError(fmt::format("{}: the node name {} is also used on line {}", at(n.line),
                                         n.name, t_.nodes[it->second].line));
        t_.nodes.push_back(std::move(n));
    }

    std::size_t nodeOf(const std::string &name, const Conduit &c, const char *end) const
    {
        const auto it = nodeIndex_.find(nameKey(name));
        if (it == nodeIndex_.end())
            throw InputError(fmt::format("{}: conduit {} {} node {}, which is not a junction or "
                                         "outfall of the model",
                                         at(c.line), c.name, end, name));
        return it->second;
    }

    void connectConduits()
    {
        std::unordered_map<std::string, std::size_t> sectionOf, lossesOf;
        for (std::size_t k = 0; k < m_.sections.size(); ++k)
            sectionOf[nameKey(m_.sections[k].link)] = k;  // as in SWMM, the last one stands
        for (std::size_t k = 0; k < m_.losses.size(); ++k)
            lossesOf[nameKey(m_.losses[k].link)] = k;
        if (m_.conduits.empty())
            fail("the model has no conduits");
        t_.incoming.resize(t_.nodes.size());
        for (std::size_t k = 0; k < m_.conduits.size(); ++k) {
            const Conduit &c = m_.conduits[k];
            t_.from.push_back(nodeOf(c.from, c, "runs from"));
            t_.to.push_back(nodeOf(c.to, c, "runs to"));
            drainThrough(k);
            t_.incoming[t_.to.back()].push_back(k);
            if (c.length <= 0.0)
                throw InputError(fmt::format("{}: conduit {} has no length", at(c.line), c.name));
            const auto s = sectionOf.find(nameKey(c.name));
            if (s == sectionOf.end())
                throw InputError(fmt::format("{}: conduit {} has no cross section in [XSECTIONS]",
                                             at(c.line), c.name));
            refuseSection(c, m_.sections[s->second]);
            t_.section.push_back(s->second);
            const auto l = lossesOf.find(nameKey(c.name));
            t_.losses.push_back(l == lossesOf.end() ? std::nullopt
                                                    : std::optional<std::size_t>(l->second));
        }
    }

    // Conduit k as the one sewer that drains the node it runs from.
    void drainThrough(std::size_t k)
    {
        const Conduit &c = m_.conduits[k];
        Node &up = t_.nodes[t_.from[k]];
        if (up.outfall)
            throw InputError(fmt::format("{}: conduit {} leaves outfall {}: an outfall takes "
                                         "water in and passes none on",
                                         at(c.line), c.name, up.name));
        if (up.leaving)
            throw InputError(fmt::format(
                "{}: junction {} has two conduits leaving it, {} and {}: in zev's network "
                "every manhole drains through one sewer (a tree that branches upstream only)",
                at(c.line), up.name, m_.conduits[*up.leaving].name, c.name));
        up.leaving = k;
    }

    // A section zev's sewer cannot take: another shape, several barrels, no size.
    void refuseSection(const Conduit &c, const CrossSection &x) const
    {
        if (x.shape == Shape::other)
            throw InputError(fmt::format(
                "{}: conduit {} has a section of shape {}; zev's sewers are {} (circles) and "
                "{} (boxes)",
                at(x.line), c.name, x.shapeName, circularName, rectClosedName));
        if (x.barrels != 1)
            throw InputError(fmt::format("{}: conduit {} has {} barrels; a zev sewer is one "
                                         "conduit: give each barrel a conduit of its own",
                                         at(x.line), c.name, x.barrels));
        if (x.geom1 <= 0.0 || (x.shape == Shape::rectClosed && x.geom2 <= 0.0))
            throw InputError(
                fmt::format("{}: conduit {} has a section without a size", at(x.line), c.name));
    }

    // SWMM's dynamic wave lets an outfall node take one conduit only, so a model whose sewers meet
    // at one outfall has an outfall node for each of them at the same place: those are one outfall.
    void groupOutfalls(const NodePlaces &places)
    {
        std::vector<std::size_t> used;
        for (std::size_t n = 0; n < t_.nodes.size(); ++n)
            if (t_.nodes[n].outfall)
                used.push_back(n);
        const auto place = [&](std::size_t n) { return places.of(t_.nodes[n].name); };
        const auto first = place(used.front());
        bool onePlace = first.has_value();
        for (std::size_t n : used) {
            const auto p = place(n);
            onePlace = onePlace && p && p->x == first->x && p->y == first->y;
        }
        if (used.size() > 1 && !onePlace) {
            std::vector<std::string> names;
            for (std::size_t n : used)
                names.push_back(t_.nodes[n].name);
            fail(fmt::format("the model has several outfalls, {}: zev's network drains to one "
                             "outfall (outfall nodes at one place, one for each sewer, are taken "
                             "as one)",
                             listedNames(names)));
        }
        t_.outfallNodes = used;
    }

    void checkEveryJunctionDrains() const
    {
        for (const Node &n : t_.nodes)
            if (!n.outfall && !n.leaving)
                throw InputError(fmt::format("{}: junction {} has no conduit leaving it: in zev's "
                                             "network every manhole but the outfall drains "
                                             "through one sewer",
                                             at(n.line), n.name));
    }

    // Each junction has one conduit leaving it, so following them from any junction either
    // reaches an outfall or comes round again: a loop. Each node is followed once.
    void refuseLoops() const
    {
        enum : char { unvisited, onPath, done };
        std::vector<char> state(t_.nodes.size(), unvisited);
        for (std::size_t start = 0; start < t_.nodes.size(); ++start) {
            std::vector<std::size_t> path;
            std::size_t n = start;
            while (state[n] == unvisited && !t_.nodes[n].outfall) {
                state[n] = onPath;
                path.push_back(n);
                n = t_.to[*t_.nodes[n].leaving];
            }
            if (state[n] == onPath) {
                std::vector<std::string> loop;
                auto k = std::find(path.begin(), path.end(), n);
                const std::size_t firstLine = m_.conduits[*t_.nodes[*k].leaving].line;
                for (; k != path.end(); ++k)
                    loop.push_back(m_.conduits[*t_.nodes[*k].leaving].name);
                throw InputError(fmt::format("{}: the conduits {} form a loop that never reaches "
                                             "the outfall: zev's network is a tree",
                                             at(firstLine), listedNames(loop)));
            }
            for (std::size_t p : path)
                state[p] = done;
        }
    }

    const Model &m_;
    const std::string &file_;
    double lengthScale_;  // model lengths to ft
    SewerTree t_;
    std::unordered_map<std::string, std::size_t> nodeIndex_;
};

}  // namespace

SewerTree sewerTreeOf(const Model &m, const std::string &file, double lengthScale,
                      const NodePlaces &places)
{
    return TreeBuilder(m, file, lengthScale).build(places);
}

}  // namespace zev::cli::swmm
