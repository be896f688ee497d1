// The trees a project describes, checked before the library sees them: one or more outfalls, each
// the root of its own tree, unique ids, parents that exist, no loops. Also the orders in which the
// host adds the elements and in which the library's analyses will visit them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "project/project.hpp"

namespace zev::cli {

inline constexpr std::size_t noParent = static_cast<std::size_t>(-1);

struct NetworkOrder {
    std::size_t outfall = 0;            // index into the project's elements: the first outfall
    std::vector<std::size_t> outfalls;  // every outfall (element without a parent), project order
    std::vector<std::size_t> tree;      // per element, its tree: an index into `outfalls`
    std::vector<std::size_t> parent;    // per element, its parent's index; noParent for an outfall
    std::vector<std::vector<std::size_t>> children;  // per element, in the project's order
    // Every element after its parent, tree after tree in the order of `outfalls`; within a tree
    // breadth first, siblings in project order.
    std::vector<std::size_t> addition;
    // The library's parent-first walk, as it will run over each tree built in `addition` order:
    // visit(n) = process n, visit(n's next sibling), visit(n's first child); tree after tree. Its
    // reverse is the upstream-first walk of sizing.
    std::vector<std::size_t> parentFirst;

    bool isOutfall(std::size_t i) const { return parent[i] == noParent; }
    bool manyTrees() const { return outfalls.size() > 1; }
    // The outfall the element drains to.
    std::size_t outfallOf(std::size_t i) const { return outfalls[tree[i]]; }
};

// Routing tries the arrival time of each sewer draining into a manhole over all of them, so its
// cost at one manhole grows with the square of their number, as the method is written. From this
// many on, the command says so before the design starts.
inline constexpr std::size_t manyInflows = 5000;

// The element with the most sewers draining into it.
std::size_t widestManhole(const NetworkOrder &order);

// Throws InputError naming the offending elements. `source` names the project for messages that
// concern the network as a whole.
NetworkOrder checkNetwork(const std::vector<ElementInput> &elements, const std::string &source);

}  // namespace zev::cli
