// The tree a project describes, checked before the library sees it: one outfall, unique ids,
// parents that exist, no loops. Also the orders in which the host adds the elements and in which
// the library's analyses will visit them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "project/project.hpp"

namespace zev::cli {

inline constexpr std::size_t noParent = static_cast<std::size_t>(-1);

struct NetworkOrder {
    std::size_t outfall = 0;          // index into the project's elements
    std::vector<std::size_t> parent;  // per element, its parent's index; noParent for the outfall
    std::vector<std::vector<std::size_t>> children;  // per element, in the project's order
    std::vector<std::size_t> addition;  // every element after its parent; siblings in project order
    // The library's parent-first walk, as it will run over the tree built in `addition` order:
    // visit(n) = process n, visit(n's next sibling), visit(n's first child). Its reverse is the
    // upstream-first walk of sizing.
    std::vector<std::size_t> parentFirst;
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
