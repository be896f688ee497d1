// The paths a report's profiles follow and the schematic plan drawn from them: every sewer on one
// path, the trunk the longest path, no crossing sewers in the schematic, and a deep tree handled
// without recursion in linear time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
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

TEST(SchematicLayout, RowsPerPathWithoutCrossings)
{
    const NetworkOrder order = checkNetwork(branched.elements, "test");
    const PlanLayout layout = planLayout(branched, order);
    ASSERT_FALSE(layout.toScale);
    // Each manhole at its distance from the outfall along the sewers.
    EXPECT_DOUBLE_EQ(layout.at[4].x, 970.0);  // element 5
    EXPECT_DOUBLE_EQ(layout.at[9].x, 940.0);  // element 10: 300 + 250 + 150 + 180 + 60
    EXPECT_EQ(layout.at[4].y, layout.at[0].y) << "the trunk on one row";
    std::vector<Segment> pieces;
    for (std::size_t i = 0; i < branched.elements.size(); ++i) {
        if (order.parent[i] == noParent)
            continue;
        const PlanPoint down = layout.at[order.parent[i]];
        if (const auto bend = layout.bend[i]) {
            pieces.push_back({layout.at[i], *bend});
            pieces.push_back({*bend, down});
        } else {
            pieces.push_back({layout.at[i], down});
        }
    }
    for (std::size_t a = 0; a < pieces.size(); ++a)
        for (std::size_t b = a + 1; b < pieces.size(); ++b)
            EXPECT_FALSE(cross(pieces[a], pieces[b])) << "pieces " << a << " and " << b;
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
