// The two walk orders, against their recursive definitions, and networks of a million elements.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/state.hpp"
#include "core/walk.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::core::ElementNode;
using zev::core::state;
using zev::core::walkParentFirst;
using zev::core::walkUpstreamFirst;
using zev::test::LibraryTest;
using zev::test::zeroRecord;

// Collects ids in visiting order. The visitor returns 0 because a nonzero value would end the walk
// early.
std::vector<std::int32_t> parentFirstOrder()
{
    std::vector<std::int32_t> ids;
    walkParentFirst(state().network.root(), [&](ElementNode &n) {
        ids.push_back(n.record.id);
        return 0;
    });
    return ids;
}

std::vector<std::int32_t> upstreamFirstOrder()
{
    std::vector<std::int32_t> ids;
    walkUpstreamFirst(state().network.root(), [&](ElementNode &n) {
        ids.push_back(n.record.id);
        return 0;
    });
    return ids;
}

// The walks as the analyses define them, recursively (fine for a small tree).
void referenceParentFirst(const ElementNode *n, std::vector<std::int32_t> &ids)
{
    // Null marks both an element without children and the end of a sibling chain, so this one test
    // ends both recursions.
    if (n == nullptr)
        return;
    ids.push_back(n->record.id);
    referenceParentFirst(n->nextSibling, ids);
    referenceParentFirst(n->firstChild, ids);
}

// An element comes out after its children and after its later siblings, so siblings appear in
// reverse order of addition.
void referenceUpstreamFirst(const ElementNode *n, std::vector<std::int32_t> &ids)
{
    if (n == nullptr)
        return;
    referenceUpstreamFirst(n->firstChild, ids);
    referenceUpstreamFirst(n->nextSibling, ids);
    ids.push_back(n->record.id);
}

// A failed ASSERT returns from this helper only. The failure is recorded, but the calling test
// goes on.
void add(std::int32_t parentId, std::int32_t id)
{
    const ManholeSewer r = zeroRecord(id);
    ASSERT_EQ(zev_addManholeSewer(parentId, &r), 0) << id;
}

using WalkTest = LibraryTest;

TEST_F(WalkTest, SmallTreeOrders)
{
    // R(1) <- A(2), B(3); C(4) -> A.
    add(0, 1);
    add(1, 2);
    add(1, 3);
    add(2, 4);
    EXPECT_EQ(parentFirstOrder(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // From 1 the recursion goes to 2 and its child 4, which comes out first; then 2's sibling 3,
    // then 2 itself, then 1.
    EXPECT_EQ(upstreamFirstOrder(), (std::vector<std::int32_t>{4, 3, 2, 1}));
}

TEST_F(WalkTest, SiblingsOnSeveralLevelsDifferFromTextbookOrders)
{
    // Element: parent. 2, 3, 4: 1. 5, 6: 2. 7: 3. 8, 9: 4. 10: 5. 11: 8.
    add(0, 1);
    // Parents must precede their children here, and the order among siblings is the order of
    // addition. Writing std::pair once fixes the list's element type, so the remaining braces need
    // no type.
    for (auto [parent, id] : {std::pair{1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {3, 7}, {4, 8},
                              {4, 9}, {5, 10}, {8, 11}})
        add(parent, id);

    // Siblings first, then the children of the last sibling before those of earlier ones.
    const std::vector<std::int32_t> parentFirst{1, 2, 3, 4, 8, 9, 11, 7, 5, 6, 10};
    // Pre-order would be 1 2 5 10 6 3 7 4 8 11 9; post-order 10 5 6 2 7 3 11 8 9 4 1.
    const std::vector<std::int32_t> upstreamFirst{10, 6, 5, 7, 11, 9, 8, 4, 3, 2, 1};
    // After 2, 3, 4 the calls unwind from the last sibling: 4's children 8 and 9, then 8's child
    // 11, then 3's child 7, and at last 2's children 5 and 6 with 5's child 10.
    EXPECT_EQ(parentFirstOrder(), parentFirst);
    EXPECT_EQ(upstreamFirstOrder(), upstreamFirst);

    // Checks the recursive references against the same hand-written lists, since the random-tree
    // test relies on them as its standard.
    std::vector<std::int32_t> ref;
    referenceParentFirst(state().network.root(), ref);
    EXPECT_EQ(ref, parentFirst);
    ref.clear();
    referenceUpstreamFirst(state().network.root(), ref);
    EXPECT_EQ(ref, upstreamFirst);
}

TEST_F(WalkTest, RandomTreesMatchTheRecursiveDefinitions)
{
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32, which is well defined, and the fixed seed gives the
    // same trees on each run. The seed carries over between trees, so they are not twenty copies
    // of one.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int tree = 0; tree < 20; ++tree) {
        // Empties the network, without which id 1 could not be added as a root again.
        zev_initialize();
        add(0, 1);
        // The parent is drawn from 1 to id - 1, all present by then. For id 2 the remainder is 0,
        // so the parent is 1.
        for (std::int32_t id = 2; id <= 200; ++id)
            add(static_cast<std::int32_t>(1 + next() % static_cast<std::uint32_t>(id - 1)), id);
        std::vector<std::int32_t> ref;
        referenceParentFirst(state().network.root(), ref);
        EXPECT_EQ(parentFirstOrder(), ref);
        ref.clear();
        referenceUpstreamFirst(state().network.root(), ref);
        EXPECT_EQ(upstreamFirstOrder(), ref);
    }
}

TEST_F(WalkTest, FirstNonzeroCodeEndsTheWalk)
{
    add(0, 1);
    add(1, 2);
    add(1, 3);
    add(2, 4);
    std::vector<std::int32_t> seen;
    const auto stopAt3 = [&](ElementNode &n) {
        seen.push_back(n.record.id);
        return n.record.id == 3 ? 77 : 0;
    };
    EXPECT_EQ(walkParentFirst(state().network.root(), stopAt3), 77);
    // Element 4 follows 3 in this order and must not be visited once 77 is returned.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3}));
    seen.clear();
    EXPECT_EQ(walkUpstreamFirst(state().network.root(), stopAt3), 77);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{4, 3}));
}

// A million elements as one chain (the deepest tree) and as one star (the longest sibling chain):
// built, walked both ways and released without exhausting the stack.
class MillionTest : public LibraryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MillionTest, BuildWalkRelease)
{
    const bool chain = GetParam();
    constexpr std::int32_t n = 1000000;
    ManholeSewer r = zeroRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &r), 0);
    // One record is reused with a new id for each addition, which works because the network stores
    // copies.
    for (std::int32_t id = 2; id <= n; ++id) {
        r.id = id;
        // The chain puts each element under the one before it; the star puts them all under
        // element 1.
        ASSERT_EQ(zev_addManholeSewer(chain ? id - 1 : 1, &r), 0);
    }

    std::int64_t count = 0;
    std::int32_t previous = 0;
    // Order is gathered in one flag, which stays false after the first mismatch, instead of making
    // an assertion per element.
    bool ordered = true;
    walkParentFirst(state().network.root(), [&](ElementNode &node) {
        ++count;
        ordered = ordered && node.record.id == previous + 1;  // both shapes: ids ascending
        previous = node.record.id;
        return 0;
    });
    EXPECT_EQ(count, n);
    EXPECT_TRUE(ordered);

    count = 0;
    // Starting at n + 1 makes n the first id expected. In the chain that is the deepest element,
    // in the star the last sibling; the root comes last in both.
    previous = n + 1;
    ordered = true;
    walkUpstreamFirst(state().network.root(), [&](ElementNode &node) {
        ++count;
        ordered = ordered && node.record.id == previous - 1;
        previous = node.record.id;
        return 0;
    });
    EXPECT_EQ(count, n);
    EXPECT_TRUE(ordered);

    // Runs a real analysis over both shapes as well, so its use of the walks must also cope with
    // this depth and width.
    EXPECT_EQ(zev_calcExcavaton(), 0);
    ManholeSewer last = zeroRecord(0);
    EXPECT_EQ(zev_getManholeSewer(n, &last), 0);
    EXPECT_EQ(zev_finialize(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MillionTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Chain" : "Star"; });

}  // namespace
