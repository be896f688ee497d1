// The paths a report's profiles follow and the schematic plan: every sewer on one path, the
// trunk the longest path; the schematic a tree without crossing sewers or overlapping manholes,
// for the shipped examples and generated trees and forests, a deep tree laid out without
// recursion in linear time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "project/network_check.hpp"
#include "drawing/plan_layout.hpp"
#include "drawing/profile_path.hpp"
#include "project/tree_paths.hpp"

namespace {

using namespace zev::cli;

// Elements listed in the order given: (id, parent id; 0 for the outfall, length ft).
Project projectOf(const std::vector<std::tuple<std::int32_t, std::int32_t, double>> &links)
{
    Project p{};
    for (const auto &[id, parent, length] : links) {
        ElementInput e{};
        e.record.id = id;
        e.record.length = length;
        if (parent != 0)
            e.parent = parent;
        p.elements.push_back(e);
    }
    return p;
}

std::vector<std::vector<std::int32_t>> pathIds(const Project &p, const std::vector<TreePath> &paths)
{
    std::vector<std::vector<std::int32_t>> out;
    for (const TreePath &path : paths) {
        out.emplace_back();
        for (std::size_t i : path.elements)
            out.back().push_back(p.elements[i].record.id);
    }
    return out;
}

// A trunk 1 <- 2 <- 3 <- 4 <- 5 with branches: 6 <- 7 into 3, 8 into 3 (listed later), 9 into 2,
// and 10 into 7 (a branch of a branch).
const Project branched = projectOf({{1, 0, 0},
                                    {2, 1, 300},
                                    {3, 2, 250},
                                    {4, 3, 200},
                                    {5, 4, 220},
                                    {6, 3, 150},
                                    {7, 6, 180},
                                    {8, 3, 90},
                                    {9, 2, 120},
                                    {10, 7, 60}});

TEST(CoveringPaths, TrunkFirstThenBranchesToWhereTheyJoin)
{
    const NetworkOrder order = checkNetwork(branched.elements, "test");
    const auto paths = pathIds(branched, coveringPaths(branched, order));
    const std::vector<std::vector<std::int32_t>> expected{
        {5, 4, 3, 2, 1},  // trunk: 970 ft against 880 ft by 10
        {10, 7, 6, 3},    // the branch joining farthest up first, then its own branches
        {8, 3},
        {9, 2},
    };
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(branched.elements[longestPathStart(branched, order)].record.id,
              paths.front().front());
}

TEST(CoveringPaths, EverySewerOnExactlyOnePath)
{
    // A star, a chain and equal lengths (ties go to the element listed first).
    for (const Project &p :
         {branched, projectOf({{1, 0, 0}, {2, 1, 100}, {3, 1, 100}, {4, 1, 100}}),
          projectOf({{3, 2, 100}, {1, 0, 0}, {2, 1, 100}})}) {
        const NetworkOrder order = checkNetwork(p.elements, "test");
        std::map<std::int32_t, int> sewersDrawn;
        for (const TreePath &path : coveringPaths(p, order))
            for (std::size_t k = 0; k + 1 < path.elements.size(); ++k)
                ++sewersDrawn[p.elements[path.elements[k]].record.id];
        EXPECT_EQ(sewersDrawn.size(), p.elements.size() - 1);
        for (const auto &[id, times] : sewersDrawn)
            EXPECT_EQ(times, 1) << "sewer " << id;
    }
}

struct Segment {
    PlanPoint a, b;
    std::size_t sewer;
};

// Proper crossing of two segments (shared end points do not count).
bool cross(const Segment &s, const Segment &t)
{
    const auto side = [](PlanPoint p, PlanPoint q, PlanPoint r) {
        const double d = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return (d > 1e-9) - (d < -1e-9);
    };
    return side(s.a, s.b, t.a) * side(s.a, s.b, t.b) < 0 &&
           side(t.a, t.b, s.a) * side(t.a, t.b, s.b) < 0;
}

double distanceToSegment(PlanPoint p, const Segment &s)
{
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double l2 = dx * dx + dy * dy;
    const double t =
        l2 == 0 ? 0.0 : std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / l2, 0.0, 1.0);
    return std::hypot(p.x - s.a.x - t * dx, p.y - s.a.y - t * dy);
}

// The drawn pieces of every sewer: manhole to bend to the manhole it drains to.
std::vector<Segment> sewerPieces(const NetworkOrder &order, const PlanLayout &layout)
{
    std::vector<Segment> pieces;
    for (std::size_t i = 0; i < layout.at.size(); ++i) {
        if (order.parent[i] == noParent)
            continue;
        const PlanPoint down = layout.at[order.parent[i]];
        if (const auto bend = layout.bend[i]) {
            pieces.push_back({layout.at[i], *bend, i});
            pieces.push_back({*bend, down, i});
        } else {
            pieces.push_back({layout.at[i], down, i});
        }
    }
    return pieces;
}

// No two sewers cross, no two manholes stand closer than `apart` ft, and no manhole stands within
// `apart` / 4 of a sewer other than its own and those draining into it.
void expectReadableTree(const NetworkOrder &order, const PlanLayout &layout, double apart,
                        const std::string &what)
{
    ASSERT_FALSE(layout.toScale) << what;
    const std::vector<Segment> pieces = sewerPieces(order, layout);
    int faults = 0;
    for (std::size_t a = 0; a < pieces.size() && faults < 5; ++a)
        for (std::size_t b = a + 1; b < pieces.size() && faults < 5; ++b)
            if (cross(pieces[a], pieces[b])) {
                ADD_FAILURE() << what << ": sewers " << pieces[a].sewer << " and "
                              << pieces[b].sewer << " cross";
                ++faults;
            }
    const std::size_t n = layout.at.size();
    for (std::size_t i = 0; i < n && faults < 5; ++i) {
        for (std::size_t j = i + 1; j < n; ++j)
            if (std::hypot(layout.at[i].x - layout.at[j].x, layout.at[i].y - layout.at[j].y) <
                apart) {
                ADD_FAILURE() << what << ": manholes " << i << " and " << j << " overlap";
                ++faults;
            }
        for (const Segment &s : pieces)
            if (s.sewer != i && order.parent[s.sewer] != i &&
                distanceToSegment(layout.at[i], s) < apart / 4) {
                ADD_FAILURE() << what << ": manhole " << i << " at (" << layout.at[i].x << ", "
                              << layout.at[i].y << ") on sewer " << s.sewer;
                ++faults;
            }
    }
}

// The mean sewer length, ft: the unit the schematic spaces its bands and shortest sewers in.
double meanLength(const Project &p)
{
    double total = 0;
    for (const ElementInput &e : p.elements)
        total += e.parent ? std::max(double{e.record.length}, 0.0) : 0.0;
    return std::max(total / static_cast<double>(p.elements.size() - 1), 4.0);
}

TEST(SchematicLayout, TrunkStraightBranchesOffItWithoutCrossings)
{
    const NetworkOrder order = checkNetwork(branched.elements, "test");
    const PlanLayout layout = planLayout(branched, order);
    // Each manhole at its distance from the outfall along the sewers.
    EXPECT_DOUBLE_EQ(layout.at[4].x, 970.0);  // element 5
    EXPECT_DOUBLE_EQ(layout.at[9].x, 940.0);  // element 10: 300 + 250 + 150 + 180 + 60
    for (std::size_t trunk : {0, 1, 2, 3, 4}) {
        EXPECT_EQ(layout.at[trunk].y, 0.0) << "the trunk on one line";
        EXPECT_FALSE(layout.bend[trunk]);
    }
    // Branches 6 and 8 leave manhole 3 on either side of the trunk; 10 goes straight on from 7.
    EXPECT_LT(layout.at[5].y * layout.at[7].y, 0.0);
    EXPECT_TRUE(layout.bend[5]);
    EXPECT_EQ(layout.at[9].y, layout.at[6].y);
    expectReadableTree(order, layout, 0.2 * meanLength(branched), "branched");
}

TEST(SchematicLayout, ShippedExamplesWithoutTheirCoordinates)
{
    for (const char *name : {"cedar-hollow-plan.json", "harbor-point.json", "subdivision.json"}) {
        Project p = loadProject(std::filesystem::path(ZEV_EXAMPLES) / name);
        for (ElementInput &e : p.elements)
            e.at.reset();
        const NetworkOrder order = checkNetwork(p.elements, name);
        expectReadableTree(order, planLayout(p, order), 0.2 * meanLength(p), name);
    }
}

// A forest of `trees` outfalls, each element draining to a random earlier one of its tree: near
// the last few for deep trees, anywhere for bushy ones; lengths from none to long.
std::pair<Project, NetworkOrder> randomForest(std::uint32_t seed, std::size_t size,
                                              std::size_t trees, bool deep)
{
    std::mt19937 random(seed);
    Project p{};
    NetworkOrder order;
    std::vector<std::vector<std::size_t>> members(trees);
    for (std::size_t i = 0; i < size; ++i) {
        ElementInput e{};
        e.record.id = static_cast<std::int32_t>(i + 1);
        std::vector<std::size_t> &tree = members[i % trees];
        std::size_t parent = noParent;
        if (!tree.empty()) {
            const std::size_t lo = deep && tree.size() > 4 ? tree.size() - 4 : 0;
            parent = tree[std::uniform_int_distribution<std::size_t>(lo, tree.size() - 1)(random)];
            e.parent = static_cast<std::int32_t>(parent + 1);
            const int kind = static_cast<int>(random() % 6);
            e.record.length = kind == 0 ? 0.0 : kind == 1 ? 5.0 : 50.0 + random() % 600;
        }
        tree.push_back(i);
        p.elements.push_back(e);
        order.parent.push_back(parent);
        order.children.emplace_back();
        if (parent != noParent)
            order.children[parent].push_back(i);
        order.addition.push_back(i);  // every element after its parent
    }
    order.outfall = 0;
    return {p, order};
}

TEST(SchematicLayout, GeneratedTreesAndForestsWithoutCrossingsOrOverlaps)
{
    for (const auto &[seed, size, trees, deep] :
         {std::tuple{1u, 300u, 1u, false}, std::tuple{2u, 300u, 1u, true},
          std::tuple{3u, 400u, 3u, false}, std::tuple{4u, 400u, 2u, true},
          std::tuple{5u, 40u, 1u, false}}) {
        const auto [p, order] = randomForest(seed, size, trees, deep);
        const PlanLayout layout = schematicLayout(p, order);
        expectReadableTree(order, layout, 0.2 * meanLength(p), "seed " + std::to_string(seed));
        if (trees > 1) {
            // Each tree keeps to its own strip from west to east.
            std::vector<double> west(trees, INFINITY), east(trees, -INFINITY);
            for (std::size_t i = 0; i < size; ++i) {
                west[i % trees] = std::min(west[i % trees], layout.at[i].x);
                east[i % trees] = std::max(east[i % trees], layout.at[i].x);
            }
            for (std::size_t t = 1; t < trees; ++t)
                EXPECT_GT(west[t], east[t - 1]) << "seed " << seed << ", tree " << t;
        }
    }
}

TEST(SchematicLayout, DeepChainWithoutRecursionInLinearTime)
{
    // 200,000 sewers in one chain would overflow a recursive walk's stack; each element also gets
    // a one-sewer side branch, so that there are as many paths as sewers on the trunk.
    constexpr std::int32_t chain = 100'000;
    Project p{};
    p.elements.reserve(2 * chain + 1);
    std::vector<std::tuple<std::int32_t, std::int32_t, double>> links{{1, 0, 0}};
    for (std::int32_t id = 2; id <= chain + 1; ++id) {
        links.emplace_back(id, id - 1, 100);
        links.emplace_back(id + chain, id - 1, 10);
    }
    p = projectOf(links);
    const NetworkOrder order = checkNetwork(p.elements, "test");
    const auto start = std::chrono::steady_clock::now();
    const PlanLayout layout = schematicLayout(p, order);
    const auto paths = coveringPaths(p, order);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(paths.size(), static_cast<std::size_t>(chain) + 1);
    EXPECT_EQ(paths.front().elements.size(), static_cast<std::size_t>(chain) + 1);
    EXPECT_DOUBLE_EQ(layout.at[p.elements.size() - 2].x, 100.0 * chain);
    EXPECT_LT(seconds, 20.0) << "quadratic work would take minutes here, even under a sanitizer";
}

}  // namespace
