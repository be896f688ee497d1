#include "interchange/swmm_import.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"
#include "project/field_tables.hpp"
#include "base/units.hpp"
#include "interchange/imported_project.hpp"

namespace zev::cli::swmm {

namespace {

constexpr std::int32_t circleShape = 0;

// Conduit sizes come back to a thousandth of an inch: a size written in ft to six decimals, such
// as 1.333333 ft, is 16 in again.
double sizeInches(double feet)
{
    constexpr double steps = 1000.0;
    return std::round(feetToInches(feet) * steps) / steps;
}

// A slope from two inverts carries the rounding of their difference: 1.44 ft over 320 ft comes
// out 0.004499999999999993. To twelve decimals it is the slope the inverts were set from.
double roundedSlope(double slope)
{
    constexpr double steps = 1e12;
    return std::round(slope * steps) / steps;
}

bool metricFlowUnits(const std::string &units)
{
    return units == "CMS" || units == "LPS" || units == "MLD";
}

std::optional<std::int32_t> wholeNumber(const std::string &text)
{
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// SWMM finds objects by name whatever the letter case.
std::string key(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// One node of the model: a junction, or an outfall node.
struct Node {
    std::string name;
    double invert;  // ft
    bool outfall;
    std::size_t junction;  // index into the model's junctions or outfalls
    std::size_t line;
    std::string description;
    std::optional<std::size_t> leaving;  // index of the conduit that drains it
};

class Importer {
public:
    Importer(const ReadModel &read, const std::string &file)
        : m_(read.model),
          file_(file),
          lengthScale_(metricFlowUnits(m_.flowUnits) ? 1.0 / metresPerFoot : 1.0)
    {
        out_.notRead = read.notRead;
        out_.source = read.source;
    }

    ImportedProject run()
    {
        refuseUnrepresentable();
        collectNodes();
        connectConduits();
        groupOutfalls();
        checkEveryJunctionDrains();
        refuseLoops();
        assignIds();
        makeElements();
        makeSystem();
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(const std::string &what) const
    {
        throw InputError(fmt::format("{}: {}", file_, what));
    }
    std::string at(std::size_t line) const { return fmt::format("{}, line {}", file_, line); }

    void refuseUnrepresentable() const
    {
        if (m_.unrepresentable.empty())
            return;
        std::vector<std::string> items;
        for (const Unrepresentable &u : m_.unrepresentable)
            items.push_back(fmt::format("{} {} (line {})", u.kind, u.name, u.line));
        fail(fmt::format("zev's network holds gravity sewers between manholes only, and this model "
                         "also has {}; remove them or replace them with conduits",
                         fmt::join(items, ", ")));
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
        const auto [it, added] = nodeIndex_.emplace(key(n.name), nodes_.size());
        if (!added)
            fail(fmt::format("line {}: the node name {} is also used on line {}", n.line, n.name,
                             nodes_[it->second].line));
        nodes_.push_back(std::move(n));
    }

    std::size_t nodeOf(const std::string &name, const Conduit &c, const char *end) const
    {
        const auto it = nodeIndex_.find(key(name));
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
            sectionOf[key(m_.sections[k].link)] = k;  // as in SWMM, the last one stands
        for (std::size_t k = 0; k < m_.losses.size(); ++k)
            lossesOf[key(m_.losses[k].link)] = k;
        if (m_.conduits.empty())
            fail("the model has no conduits");
        incoming_.resize(nodes_.size());
        for (std::size_t k = 0; k < m_.conduits.size(); ++k) {
            const Conduit &c = m_.conduits[k];
            from_.push_back(nodeOf(c.from, c, "runs from"));
            to_.push_back(nodeOf(c.to, c, "runs to"));
            Node &up = nodes_[from_.back()];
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
            incoming_[to_.back()].push_back(k);
            if (c.length <= 0.0)
                throw InputError(fmt::format("{}: conduit {} has no length", at(c.line), c.name));
            const auto s = sectionOf.find(key(c.name));
            if (s == sectionOf.end())
                throw InputError(fmt::format("{}: conduit {} has no cross section in [XSECTIONS]",
                                             at(c.line), c.name));
            const CrossSection &x = m_.sections[s->second];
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
            section_.push_back(s->second);
            const auto l = lossesOf.find(key(c.name));
            losses_.push_back(l == lossesOf.end() ? std::nullopt
                                                  : std::optional<std::size_t>(l->second));
        }
    }

    // SWMM's dynamic wave lets an outfall node take one conduit only, so a model whose sewers meet
    // at one outfall has an outfall node for each of them at the same place: those are one outfall.
    void groupOutfalls()
    {
        for (const Coordinate &c : m_.coordinates)
            placeOf_.emplace(key(c.node), PlanPoint{scaleCoordinate(c.x), scaleCoordinate(c.y)});
        std::vector<std::size_t> used;
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            if (nodes_[n].outfall)
                used.push_back(n);
        const auto place = [&](std::size_t n) { return placeOf(nodes_[n].name); };
        const auto first = place(used.front());
        bool onePlace = first.has_value();
        for (std::size_t n : used) {
            const auto p = place(n);
            onePlace = onePlace && p && p->x == first->x && p->y == first->y;
        }
        if (used.size() > 1 && !onePlace) {
            std::vector<std::string> names;
            for (std::size_t n : used)
                names.push_back(nodes_[n].name);
            fail(fmt::format("the model has several outfalls, {}: zev's network drains to one "
                             "outfall (outfall nodes at one place, one for each sewer, are taken "
                             "as one)",
                             fmt::join(names, ", ")));
        }
        outfallNodes_ = used;
        if (used.size() > 1)
            out_.notes.push_back(fmt::format("the outfall nodes {} stand at one place: one outfall",
                                             fmt::join(outfallNames(), ", ")));
    }

    std::vector<std::string> outfallNames() const
    {
        std::vector<std::string> names;
        for (std::size_t n : outfallNodes_)
            names.push_back(nodes_[n].name);
        return names;
    }

    void checkEveryJunctionDrains() const
    {
        for (const Node &n : nodes_)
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
        std::vector<char> state(nodes_.size(), unvisited);
        for (std::size_t start = 0; start < nodes_.size(); ++start) {
            std::vector<std::size_t> path;
            std::size_t n = start;
            while (state[n] == unvisited && !nodes_[n].outfall) {
                state[n] = onPath;
                path.push_back(n);
                n = to_[*nodes_[n].leaving];
            }
            if (state[n] == onPath) {
                std::vector<std::string> loop;
                auto k = std::find(path.begin(), path.end(), n);
                for (; k != path.end(); ++k)
                    loop.push_back(m_.conduits[*nodes_[*k].leaving].name);
                fail(fmt::format("the conduits {} form a loop that never reaches the outfall: "
                                 "zev's network is a tree",
                                 fmt::join(loop, ", ")));
            }
            for (std::size_t p : path)
                state[p] = done;
        }
    }

    // Ids: what zev wrote in the description, else a name that is a whole number, else the next
    // free number; the outfall takes one id for all its nodes.
    void assignIds()
    {
        ids_.assign(nodes_.size(), std::nullopt);
        std::unordered_set<std::int32_t> taken;
        const auto claim = [&](std::size_t n, std::int32_t id) {
            if (taken.insert(id).second)
                ids_[n] = id;
        };
        std::optional<std::int32_t> outfallId;
        for (std::size_t n : outfallNodes_)
            if (const auto d = describedElement(nodes_[n].description); d.id && !outfallId)
                outfallId = d.id;
        if (!outfallId && outfallNodes_.size() == 1)
            outfallId = wholeNumber(nodes_[outfallNodes_.front()].name);
        if (outfallId)
            claim(outfallNodes_.front(), *outfallId);
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            if (!nodes_[n].outfall) {
                if (const auto d = describedElement(nodes_[n].description); d.id)
                    claim(n, *d.id);
                else if (const auto w = wholeNumber(nodes_[n].name))
                    claim(n, *w);
            }
        std::int32_t next = 1;
        for (std::int32_t id : taken)
            next = std::max(next, id + 1);
        const auto give = [&](std::size_t n) {
            if (!ids_[n])
                ids_[n] = next++;
        };
        give(outfallNodes_.front());
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            if (!nodes_[n].outfall)
                give(n);
        for (std::size_t n : outfallNodes_)
            ids_[n] = ids_[outfallNodes_.front()];
    }

    double offsetElevation(double offset, const Node &node) const
    {
        return m_.linkOffsets == "ELEVATION" ? offset * lengthScale_
                                             : node.invert + offset * lengthScale_;
    }

    // The highest crown of the conduits ending at node n, ft; its invert when none does.
    double highestIncomingCrown(std::size_t n) const
    {
        double crown = nodes_[n].invert;
        for (std::size_t k : incoming_[n])
            crown =
                std::max(crown, crownOf(k, offsetElevation(m_.conduits[k].outOffset, nodes_[n])));
        return crown;
    }

    double crownOf(std::size_t conduit, double invert) const
    {
        return invert + m_.sections[section_[conduit]].geom1 * lengthScale_;
    }

    std::optional<PlanPoint> placeOf(const std::string &name) const
    {
        const auto it = placeOf_.find(key(name));
        return it == placeOf_.end() ? std::nullopt : std::optional<PlanPoint>(it->second);
    }
    double scaleCoordinate(double v) const { return m_.mapUnits == "METERS" ? metresToFeet(v) : v; }

    // A junction's name: as zev wrote it in the description, when the node still bears it, else
    // the node's own name unless that is just the id.
    static std::string elementName(const Node &node, std::int32_t id)
    {
        const DescribedElement d = describedElement(node.description);
        if (!d.name.empty() && swmmName(d.name) == node.name)
            return d.name;
        return node.name == std::to_string(id) ? std::string() : node.name;
    }

    // The outfall's name: as zev described it, else its node's, or for several nodes
    // "<outfall>-<sewer>" as zev writes them, the part they share.
    std::string outfallName() const
    {
        for (std::size_t n : outfallNodes_)
            if (const auto d = describedElement(nodes_[n].description); !d.name.empty())
                return d.name;
        if (outfallNodes_.size() == 1)
            return nodes_[outfallNodes_.front()].name;
        std::optional<std::string> shared;
        for (std::size_t n : outfallNodes_) {
            const std::string &name = nodes_[n].name;
            std::optional<std::string> prefix;
            for (std::size_t k : incoming_[n]) {
                const std::string suffix = "-" + m_.conduits[k].name;
                if (name.size() > suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    prefix = name.substr(0, name.size() - suffix.size());
            }
            if (!prefix || (shared && *shared != *prefix))
                return {};
            shared = prefix;
        }
        return shared.value_or(std::string());
    }

    void makeElements()
    {
        Project &p = out_.project;
        p.title = m_.title.empty() ? std::string() : m_.title.front();
        std::unordered_map<std::size_t, std::size_t> elementOfNode;
        // The outfall first, then the junctions in the order the model lists them.
        {
            ElementInput e{};
            const std::size_t n0 = outfallNodes_.front();
            e.record.id = *ids_[n0];
            e.name = outfallName();
            if (e.name == std::to_string(e.record.id))
                e.name.clear();
            e.at = placeOf(nodes_[n0].name);
            std::optional<double> ground;
            for (std::size_t n : outfallNodes_)
                if (const auto d = describedElement(nodes_[n].description); d.groundElev)
                    ground = d.groundElev;
            if (ground)
                e.record.groundElev = *ground;
            else {
                double highestCrown = nodes_[n0].invert;
                for (std::size_t n : outfallNodes_)
                    highestCrown = std::max(highestCrown, highestIncomingCrown(n));
                e.record.groundElev = highestCrown;
                out_.placeholders.push_back(fmt::format(
                    "element {} (the outfall): groundElev {:.2f} ft, the highest crown there: "
                    "SWMM gives an outfall no ground; it sets the cover of the sewers into it",
                    std::int32_t{e.record.id}, highestCrown));
            }
            for (std::size_t n : outfallNodes_)
                elementOfNode[n] = 0;
            p.elements.push_back(std::move(e));
        }
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            if (!nodes_[n].outfall) {
                elementOfNode[n] = p.elements.size();
                p.elements.push_back(junctionElement(n));
            }
        for (std::size_t i = 1; i < p.elements.size(); ++i) {
            const std::size_t conduit = *nodes_[nodeOfElement_[i - 1]].leaving;
            p.elements[i].parent = p.elements[elementOfNode.at(to_[conduit])].record.id;
        }
    }

    ElementInput junctionElement(std::size_t n)
    {
        nodeOfElement_.push_back(n);
        const Node &node = nodes_[n];
        const Junction &j = m_.junctions[node.junction];
        const std::size_t k = *node.leaving;
        const Conduit &c = m_.conduits[k];
        const CrossSection &x = m_.sections[section_[k]];
        ElementInput e{};
        ManholeSewer &r = e.record;
        r.id = *ids_[n];
        e.name = elementName(node, r.id);
        e.at = placeOf(node.name);

        const double up = offsetElevation(c.inOffset, node);
        const double down = offsetElevation(c.outOffset, nodes_[to_[k]]);
        r.length = c.length * lengthScale_;
        r.upInvert = up;
        r.invertGiven = 1;
        r.slope = roundedSlope((up - down) / r.length);
        r.manningN = c.roughness;
        r.shape = x.shape == Shape::rectClosed ? ZEV_SHAPE_BOX : circleShape;
        r.givenRise = sizeInches(x.geom1 * lengthScale_);
        r.givenSpan =
            x.shape == Shape::rectClosed ? sizeInches(x.geom2 * lengthScale_) : r.givenRise;
        if (losses_[k])
            r.lossCoeff = m_.losses[*losses_[k]].exit;

        if (j.maxDepth > 0.0)
            r.groundElev = node.invert + j.maxDepth * lengthScale_;
        else {
            // SWMM takes a maximum depth of 0 as reaching the highest crown at the junction.
            r.groundElev = std::max(crownOf(k, up), highestIncomingCrown(n));
            noRim_.push_back(node.name);
        }
        return e;
    }

    void makeSystem()
    {
        SystemParam &s = out_.project.system;
        s = placeholderSystem();
        out_.placeholders.push_back(placeholderSystemText());

        const Outfall &first = m_.outfalls[nodes_[outfallNodes_.front()].junction];
        std::optional<double> stage;
        bool sameStage = true;
        for (std::size_t n : outfallNodes_) {
            const Outfall &o = m_.outfalls[nodes_[n].junction];
            if (o.fixedStage && stage && *stage != *o.fixedStage)
                sameStage = false;
            if (o.fixedStage && !stage)
                stage = o.fixedStage;
        }
        if (stage && sameStage)
            s.tailwaterElev = *stage * lengthScale_;
        else {
            double lowest = nodes_[outfallNodes_.front()].invert;
            for (std::size_t n : outfallNodes_)
                lowest = std::min(lowest, nodes_[n].invert);
            s.tailwaterElev = stage ? *stage * lengthScale_ : lowest;
            out_.placeholders.push_back(fmt::format(
                "system: tailwaterElev {:.2f} ft, {} (the outfall is {} in SWMM)",
                double{s.tailwaterElev},
                stage ? "the highest of its fixed stages" : "the outfall's invert", first.type));
        }
        out_.placeholders.push_back(
            "every element: no catchment yet (caFactor1, caFactor2, overlandCoeff, "
            "overlandLength, overlandSlope, channelLength, channelVelocity): each manhole's "
            "local catchment, or a givenLocalFlow");
        if (!noRim_.empty())
            out_.placeholders.push_back(fmt::format(
                "groundElev of {}: the highest crown there, since the model gives these junctions "
                "no maximum depth",
                fmt::join(noRim_, ", ")));
        if (lengthScale_ != 1.0)
            out_.notes.push_back(fmt::format("lengths, elevations and sizes converted from m to ft "
                                             "(FLOW_UNITS {})",
                                             m_.flowUnits));
        if (m_.mapUnits == "METERS")
            out_.notes.push_back("map coordinates converted from m to ft");
    }

    const Model &m_;
    const std::string &file_;
    double lengthScale_;  // model lengths to ft
    ImportedProject out_;
    std::vector<Node> nodes_;
    std::unordered_map<std::string, std::size_t> nodeIndex_;
    std::vector<std::size_t> from_, to_, section_;  // per conduit
    std::vector<std::optional<std::size_t>> losses_;
    std::vector<std::vector<std::size_t>> incoming_;      // per node, the conduits ending there
    std::unordered_map<std::string, PlanPoint> placeOf_;  // ft
    std::vector<std::size_t> outfallNodes_;
    std::vector<std::optional<std::int32_t>> ids_;
    std::vector<std::size_t> nodeOfElement_;  // per junction element, its node
    std::vector<std::string> noRim_;
};

}  // namespace

ImportedProject projectOfModel(const ReadModel &read, const std::string &file)
{
    return Importer(read, file).run();
}

ImportedProject importModel(const std::filesystem::path &file)
{
    return projectOfModel(readInpFile(file), file.string());
}

namespace {

// The record fields an import sets: the manhole's ground and the sewer's geometry, roughness and
// loss; the catchment fields stay for the user to add.
constexpr std::array<std::string_view, 10> importedSewerFields{
    "shape",       "givenRise", "givenSpan", "length",   "slope",
    "invertGiven", "upInvert",  "lossCoeff", "manningN", "groundElev"};

}  // namespace

void writeImportedProject(const std::filesystem::path &file, const ImportedProject &imported)
{
    writeProjectFile(file, imported.project, importedSewerFields);
}

std::string importSummary(const std::string &model, const std::string &project,
                          const ImportedProject &imported)
{
    const std::size_t sewers = imported.project.elements.size() - 1;
    std::string s = fmt::format("{} -> {}: {} manholes and the outfall, {} sewers\n", model,
                                project, sewers, sewers);
    for (const std::string &n : imported.notes)
        s += fmt::format("  {}\n", n);
    std::vector<std::string> sections;
    for (const auto &[name, count] : imported.notRead)
        if (count > 0)
            sections.push_back(
                fmt::format("[{}] ({} {})", name, count, count == 1 ? "item" : "items"));
    if (!sections.empty())
        s += fmt::format("  left out, since a zev project holds none of them: {}\n",
                         fmt::join(sections, ", "));
    s += "Placeholders to replace before `zev design`:\n";
    for (const std::string &p : imported.placeholders)
        s += fmt::format("  {}\n", p);
    return s;
}

}  // namespace zev::cli::swmm
