// The tree of a network from its layers: each sewer's two manholes, found by id or by snapping
// the line's ends, its downstream end, the one sewer that leaves each manhole, and the trees that
// drain to each outfall. Every walk is a loop over arrays: a network of 100,000 manholes is as
// deep as it is long, too deep for recursion.
#include "interchange/gis_network.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/errors.hpp"

namespace zev::cli::gis {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);
// A loop, or a list of lone manholes, is named by this many manholes at most.
constexpr std::size_t manholesNamed = 8;

// The manholes' plan points in square cells one tolerance wide, sorted by cell: the manhole
// nearest to a point within the tolerance is in the point's cell or one of the eight around it.
class SnapGrid {
public:
    SnapGrid(const std::vector<PlanPoint> &points, double tolerance)
        : points_(points), tolerance_(tolerance)
    {
        cells_.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto [cx, cy] = cellOf(points[i]);
            cells_.push_back({cx, cy, i});
        }
        std::sort(cells_.begin(), cells_.end());
    }

    // The nearest manhole within the tolerance; of two as near, the first in the layer.
    std::size_t nearest(const PlanPoint &p) const
    {
        const auto [cx, cy] = cellOf(p);
        std::size_t best = none;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const Entry low{cx + dx, cy + dy, 0};
                const Entry high{cx + dx, cy + dy, none};
                for (auto it = std::lower_bound(cells_.begin(), cells_.end(), low);
                     it != cells_.end() && *it < high; ++it) {
                    const double d = distance(points_[it->index], p);
                    if (d <= tolerance_ &&
                        (d < bestDistance || (d == bestDistance && it->index < best))) {
                        best = it->index;
                        bestDistance = d;
                    }
                }
            }
        return best;
    }

private:
    struct Entry {
        std::int64_t cx, cy;
        std::size_t index;
        bool operator<(const Entry &o) const
        {
            return std::tie(cx, cy, index) < std::tie(o.cx, o.cy, o.index);
        }
    };

    std::pair<std::int64_t, std::int64_t> cellOf(const PlanPoint &p) const
    {
        return {static_cast<std::int64_t>(std::floor(p.x / tolerance_)),
                static_cast<std::int64_t>(std::floor(p.y / tolerance_))};
    }
    static double distance(const PlanPoint &a, const PlanPoint &b)
    {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    const std::vector<PlanPoint> &points_;
    double tolerance_;  // ft
    std::vector<Entry> cells_;
};

// Cells are counted in 64-bit integers; a tolerance this small against coordinates this large
// would count past them.
constexpr double mostCells = 1e15;

class TreeBuilder {
public:
    explicit TreeBuilder(NetworkLayers &layers) : l_(layers), m_(layers.manholes), s_(layers.sewers)
    {
    }

    ImportedNetwork run()
    {
        indexIds();
        findEnds();
        findLeaving();
        refuseLoops();
        orderTrees();
        makeElements();
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(const FeatureTable &t, std::size_t row, const std::string &why,
                           std::optional<std::int32_t> element = std::nullopt,
                           std::string field = {}) const
    {
        MessageParts parts;
        parts.file = t.file;
        parts.elementId = element;
        parts.field = std::move(field);
        throw InputError(
            fmt::format("{}: layer {}, feature {}: {}", t.file, t.layer, t.fid[row], why),
            std::move(parts));
    }

    std::string manholeText(std::size_t m) const
    {
        return m_.name[m].empty() ? fmt::format("manhole {}", m_.id[m])
                                  : fmt::format("manhole {} \"{}\"", m_.id[m], m_.name[m]);
    }

    void indexIds()
    {
        byId_.reserve(m_.rows());
        for (std::size_t m = 0; m < m_.rows(); ++m) {
            if (m_.id[m] < 1)
                fail(m_, m, fmt::format("its id {} is not a whole number from 1", m_.id[m]),
                     m_.id[m], "id");
            const auto [it, added] = byId_.emplace(m_.id[m], m);
            if (!added)
                fail(m_, m,
                     fmt::format("its id {} is the id of feature {} too", m_.id[m],
                                 m_.fid[it->second]),
                     m_.id[m], "id");
        }
    }

    std::size_t manholeOfId(std::size_t sewer, std::int32_t id, const char *field) const
    {
        const auto it = byId_.find(id);
        if (it == byId_.end())
            fail(s_, sewer,
                 fmt::format("its {} end meets no manhole: no manhole of layer {} has the id {}",
                             field == std::string_view("from") ? "upstream" : "downstream",
                             m_.layer, id),
                 std::nullopt, field);
        return it->second;
    }

    std::size_t snappedEnd(const SnapGrid &grid, std::size_t sewer, const PlanPoint &p,
                           const char *which) const
    {
        const std::size_t m = grid.nearest(p);
        if (m == none)
            fail(s_, sewer,
                 fmt::format("its {} point ({:.2f}, {:.2f}) meets no manhole of layer {} within "
                             "{} ft",
                             which, p.x, p.y, m_.layer, l_.snapTolerance));
        return m;
    }

    // Of a snapped sewer, the end whose manhole has the lower invert is downstream; where the
    // manholes give no inverts, or the same, the line is taken as drawn in the direction of flow.
    std::optional<std::size_t> manholeInvertColumn() const
    {
        for (std::size_t c = 0; c < m_.field.size(); ++c)
            if (m_.field[c]->name == "upInvert")
                return c;
        return std::nullopt;
    }

    void findEnds()
    {
        const std::size_t n = s_.rows();
        up_.resize(n);
        down_.resize(n);
        rule_.resize(n);
        if (s_.fromTo) {
            for (std::size_t k = 0; k < n; ++k) {
                up_[k] = manholeOfId(k, s_.from[k], "from");
                down_[k] = manholeOfId(k, s_.to[k], "to");
                rule_[k] = DownstreamRule::fromToFields;
                refuseSameEnds(k);
            }
            return;
        }
        refuseTooFineTolerance();
        const SnapGrid grid(m_.at, l_.snapTolerance);
        const std::optional<std::size_t> invert = manholeInvertColumn();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t a = snappedEnd(grid, k, s_.start[k], "first");
            const std::size_t b = snappedEnd(grid, k, s_.end[k], "last");
            up_[k] = a;
            down_[k] = b;
            rule_[k] = DownstreamRule::lineDirection;
            refuseSameEnds(k);
            if (!invert)
                continue;
            const double ia = m_.cell(a, *invert);
            const double ib = m_.cell(b, *invert);
            if (FeatureTable::given(ia) && FeatureTable::given(ib) && ia != ib) {
                rule_[k] = DownstreamRule::lowerInvert;
                if (ia < ib)
                    std::swap(up_[k], down_[k]);
            }
        }
    }

    void refuseTooFineTolerance() const
    {
        for (const PlanPoint &p : m_.at)
            if (std::abs(p.x / l_.snapTolerance) > mostCells ||
                std::abs(p.y / l_.snapTolerance) > mostCells)
                throw InputError(fmt::format(
                    "{}: layer {}: a snapping tolerance of {} ft is too fine for coordinates "
                    "near ({:.0f}, {:.0f}) ft",
                    m_.file, m_.layer, l_.snapTolerance, p.x, p.y));
    }

    void refuseSameEnds(std::size_t k) const
    {
        if (up_[k] == down_[k])
            fail(s_, k,
                 fmt::format("both its ends meet {} of layer {}: a sewer runs between two "
                             "manholes",
                             manholeText(up_[k]), m_.layer));
    }

    void findLeaving()
    {
        leaving_.assign(m_.rows(), none);
        for (std::size_t k = 0; k < s_.rows(); ++k) {
            std::size_t &l = leaving_[up_[k]];
            if (l != none)
                fail(s_, k,
                     fmt::format("it leaves {} of layer {}, and so does feature {}: a zev "
                                 "manhole drains by one sewer, so each sewer's downstream end "
                                 "({}) must be the manhole it flows into",
                                 manholeText(up_[k]), m_.layer, s_.fid[l], ruleName(rule_[k])),
                     m_.id[up_[k]]);
            l = k;
        }
    }

    std::size_t downstreamOf(std::size_t m) const
    {
        return leaving_[m] == none ? none : down_[leaving_[m]];
    }

    // Each manhole has at most one sewer leaving it, so following them from any manhole ends at
    // an outfall or comes round to a manhole of the same walk: a loop.
    void refuseLoops() const
    {
        enum : std::uint8_t { unseen, onWalk, reachesOutfall };
        std::vector<std::uint8_t> state(m_.rows(), unseen);
        std::vector<std::size_t> walk;
        for (std::size_t start = 0; start < m_.rows(); ++start) {
            walk.clear();
            std::size_t m = start;
            while (m != none && state[m] == unseen) {
                state[m] = onWalk;
                walk.push_back(m);
                m = downstreamOf(m);
            }
            if (m != none && state[m] == onWalk)
                refuseLoop(start, walk, m);
            for (std::size_t w : walk)
                state[w] = reachesOutfall;
        }
    }

    [[noreturn]] void refuseLoop(std::size_t start, const std::vector<std::size_t> &walk,
                                 std::size_t entry) const
    {
        const auto first = std::find(walk.begin(), walk.end(), entry);
        std::vector<std::string> ids;
        for (auto it = first; it != walk.end() && ids.size() < manholesNamed; ++it)
            ids.push_back(std::to_string(m_.id[*it]));
        const std::size_t inLoop = static_cast<std::size_t>(walk.end() - first);
        const std::string loop =
            inLoop > manholesNamed
                ? fmt::format("{} -> ... ({} manholes in all)", fmt::join(ids, " -> "), inLoop)
                : fmt::format("{} -> {}", fmt::join(ids, " -> "), m_.id[entry]);
        const char *how =
            start == entry ? "its sewers run in a loop" : "its sewers lead into a loop";
        fail(m_, start,
             fmt::format("{} has no way to an outfall: {} through the manholes {} (downstream "
                         "ends by {})",
                         manholeText(start), how, loop, ruleName(rule_[leaving_[entry]])),
             m_.id[start]);
    }

    // Upstream lists in one array (each manhole's range in `firstChild`), in the sewers' order.
    void orderTrees()
    {
        const std::size_t n = m_.rows();
        std::vector<std::size_t> firstChild(n + 1, 0);
        for (std::size_t m = 0; m < n; ++m)
            if (const std::size_t d = downstreamOf(m); d != none)
                ++firstChild[d + 1];
        for (std::size_t m = 0; m < n; ++m)
            firstChild[m + 1] += firstChild[m];
        std::vector<std::size_t> children(firstChild[n]);
        std::vector<std::size_t> filled(firstChild.begin(), firstChild.end() - 1);
        for (std::size_t m = 0; m < n; ++m)
            if (const std::size_t d = downstreamOf(m); d != none)
                children[filled[d]++] = m;

        order_.reserve(n);
        for (std::size_t m = 0; m < n; ++m) {
            if (leaving_[m] != none)
                continue;
            const std::size_t treeStart = order_.size();
            out_.outfalls.push_back(treeStart);
            order_.push_back(m);
            // Breadth first: every manhole comes after the one it drains to.
            for (std::size_t next = treeStart; next < order_.size(); ++next) {
                const std::size_t at = order_[next];
                for (std::size_t c = firstChild[at]; c < firstChild[at + 1]; ++c)
                    order_.push_back(children[c]);
            }
        }
    }

    void setField(ManholeSewer &r, const FieldInfo &f, double value) const
    {
        if (f.type == FieldType::integer)
            setInteger(&r, f.offset, static_cast<std::int32_t>(value));
        else
            setReal(&r, f.offset, value);
    }

    void copyRow(ManholeSewer &r, const FeatureTable &t, std::size_t row) const
    {
        for (std::size_t c = 0; c < t.field.size(); ++c)
            if (const double v = t.cell(row, c); FeatureTable::given(v))
                setField(r, *t.field[c], v);
    }

    bool layersGive(std::string_view name) const
    {
        return std::any_of(s_.field.begin(), s_.field.end(),
                           [&](const FieldInfo *f) { return f->name == name; }) ||
               std::any_of(m_.field.begin(), m_.field.end(),
                           [&](const FieldInfo *f) { return f->name == name; });
    }

    void makeElements()
    {
        Project &p = out_.project;
        p.info.crs = l_.crs;
        p.elements.reserve(order_.size());
        out_.downstreamRule.reserve(order_.size());
        const bool lengthFromLines = !layersGive("length");
        for (std::size_t m : order_) {
            ElementInput e{};
            e.record.id = m_.id[m];
            e.name = m_.name[m];
            e.at = m_.at[m];
            copyRow(e.record, m_, m);
            if (const std::size_t k = leaving_[m]; k != none) {
                e.parent = m_.id[down_[k]];
                copyRow(e.record, s_, k);
                if (lengthFromLines)
                    e.record.length = s_.length[k];
                out_.downstreamRule.push_back(rule_[k]);
            } else {
                out_.downstreamRule.push_back(std::nullopt);
            }
            p.elements.push_back(std::move(e));
        }
        for (const FeatureTable *t :
             {static_cast<const FeatureTable *>(&m_), static_cast<const FeatureTable *>(&s_)})
            for (const FieldInfo *f : t->field)
                if (std::find(out_.fieldsGiven.begin(), out_.fieldsGiven.end(), f->name) ==
                    out_.fieldsGiven.end())
                    out_.fieldsGiven.push_back(f->name);
        if (lengthFromLines && s_.rows() > 0) {
            out_.fieldsGiven.push_back("length");
            out_.notes.push_back(
                "length: no field gives it, so each sewer's is its line's length in plan (ft)");
        }
        out_.notes.insert(out_.notes.begin(), l_.notes.begin(), l_.notes.end());
        noteRules();
        noteLoneManholes();
    }

    void noteRules()
    {
        std::array<std::size_t, 3> count{};
        for (DownstreamRule r : rule_)
            ++count[static_cast<std::size_t>(r)];
        for (std::size_t r = 0; r < count.size(); ++r)
            if (count[r] > 0)
                out_.notes.push_back(fmt::format("downstream ends of {} {} by {}", count[r],
                                                 count[r] == 1 ? "sewer" : "sewers",
                                                 ruleName(static_cast<DownstreamRule>(r))));
    }

    // A manhole no sewer meets is an outfall with a tree of its own: often a feature left over.
    void noteLoneManholes()
    {
        std::vector<std::string> lone;
        for (std::size_t k = 0; k < out_.outfalls.size(); ++k) {
            const std::size_t end =
                k + 1 < out_.outfalls.size() ? out_.outfalls[k + 1] : order_.size();
            if (end - out_.outfalls[k] == 1)
                lone.push_back(std::to_string(m_.id[order_[out_.outfalls[k]]]));
        }
        if (lone.empty())
            return;
        const std::size_t named = std::min(lone.size(), manholesNamed);
        out_.notes.push_back(fmt::format(
            "{} {} no sewer meets, {} of its own: {}{}", lone.size(),
            lone.size() == 1 ? "manhole" : "manholes",
            lone.size() == 1 ? "an outfall" : "each an outfall",
            fmt::join(lone.begin(), lone.begin() + static_cast<std::ptrdiff_t>(named), ", "),
            lone.size() > named ? ", ..." : ""));
    }

    const NetworkLayers &l_;
    const ManholeTable &m_;
    const SewerTable &s_;
    ImportedNetwork out_;
    std::unordered_map<std::int32_t, std::size_t> byId_;
    std::vector<std::size_t> up_, down_;  // per sewer, its manholes
    std::vector<DownstreamRule> rule_;    // per sewer
    std::vector<std::size_t> leaving_;    // per manhole, the sewer that leaves it, or none
    std::vector<std::size_t> order_;      // manholes, tree by tree, each after its downstream one
};

}  // namespace

std::string_view ruleName(DownstreamRule rule)
{
    switch (rule) {
    case DownstreamRule::fromToFields: return "the from and to fields";
    case DownstreamRule::lowerInvert: return "the lower invert";
    case DownstreamRule::lineDirection: return "the line's direction";
    }
    return "";
}

ImportedNetwork networkOfLayers(NetworkLayers layers) { return TreeBuilder(layers).run(); }

}  // namespace zev::cli::gis
