// The host predicts the order in which the library's analyses visit the network, to tell which
// element an analysis stopped at; the prediction must be the library's walk exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "project/network_check.hpp"
#include "drawing/profile_path.hpp"

namespace {

using zev::cli::checkNetwork;
using zev::cli::ElementInput;
using zev::cli::NetworkOrder;

// Elements listed in the order given, each (id, parent id; 0 for the outfall).
std::vector<ElementInput> network(const std::vector<std::pair<std::int32_t, std::int32_t>> &links)
{
    std::vector<ElementInput> elements;
    for (const auto &[id, parent] : links) {
        ElementInput e{};
        e.record.id = id;
        e.record.length = 100.0 * id;
        if (parent != 0)
            e.parent = parent;
        elements.push_back(e);
    }
    return elements;
}

std::vector<std::int32_t> ids(const std::vector<ElementInput> &elements,
                              const std::vector<std::size_t> &order)
{
    std::vector<std::int32_t> out;
    for (std::size_t i : order)
        out.push_back(elements[i].record.id);
    return out;
}

// The library's parent-first walk by its definition, over the tree as the host will have added
// it: visit(n) = process n, visit(n's next sibling), visit(n's first child).
std::vector<std::int32_t> referenceWalk(const std::vector<ElementInput> &elements,
                                        const NetworkOrder &order)
{
    std::vector<std::int32_t> out;
    std::function<void(std::size_t, std::size_t)> visit = [&](std::size_t parent, std::size_t k) {
        const std::vector<std::size_t> &chain = parent == zev::cli::noParent
                                                    ? std::vector<std::size_t>{order.outfall}
                                                    : order.children[parent];
        if (k >= chain.size())
            return;
        out.push_back(elements[chain[k]].record.id);
        visit(parent, k + 1);
        visit(chain[k], 0);
    };
    visit(zev::cli::noParent, 0);
    return out;
}

TEST(NetworkOrderTest, PredictsTheLibrarysParentFirstWalk)
{
    // Listed out of order, with siblings on several levels: 2, 3, 4 drain to 1; 5, 6 to 2; 7 to 3;
    // 8, 9 to 4; 10 to 5; 11 to 8.
    const auto elements = network(
        {{11, 8}, {5, 2}, {2, 1}, {3, 1}, {7, 3}, {1, 0}, {6, 2}, {4, 1}, {8, 4}, {9, 4}, {10, 5}});
    const NetworkOrder order = checkNetwork(elements, "test");
    EXPECT_EQ(ids(elements, order.parentFirst), referenceWalk(elements, order));
    EXPECT_EQ(ids(elements, order.parentFirst),
              (std::vector<std::int32_t>{1, 2, 3, 4, 8, 9, 11, 7, 5, 6, 10}))
        << "a sibling chain before its members' children, the last sibling's children first";
    // Added parent first, siblings in the order listed, so that the library's child chains keep it.
    EXPECT_EQ(ids(elements, order.addition),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(NetworkOrderTest, LongestPathStartsFarthestFromTheOutfall)
{
    // Lengths are 100 ft x id: 1 <- 2 <- 3 (500 ft) against 1 <- 4 (400 ft) and 1 <- 5 (500 ft):
    // the tie goes to the element listed first.
    const auto elements = network({{1, 0}, {2, 1}, {4, 1}, {3, 2}, {5, 1}});
    zev::cli::Project project;
    project.elements = elements;
    const NetworkOrder order = checkNetwork(elements, "test");
    EXPECT_EQ(elements[zev::cli::longestPathStart(project, order)].record.id, 3);
}

}  // namespace
